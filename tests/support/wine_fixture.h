#pragma once
// A Windows program under Wine as a person would try it: a copy of it in a test
// folder of its own under /tmp, beside its settings file, with a Wine prefix of
// its own (a copy of one made once per run, since the instance mutex is per
// prefix), started on the test's X server with its output kept.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/x_session_fixture.h"
#include "tests/support/file_fixture.h"

namespace lumivel::e2e {

// The prefix every test of a run starts from: the one LUMIVEL_WINE_PREFIX names
// (ctest makes it once per run), else one made on first use for this process.
// Throws, saying why, when Wine cannot make one.
const std::string& BaseWinePrefix();

// Makes a new prefix in `folder` with scripts/wine_prefix.sh: nothing asked,
// nothing shown, no Mono or Gecko; throws when Wine fails.
void MakeWinePrefix(const std::string& folder);

// What a run of the program left: its exit code (nothing when it had not ended
// in time and was killed), its standard output and error.
struct WineRun {
  std::optional<int> exit_code;
  std::string out;
  std::string error;
};

class WineProgram {
 public:
  // `program` is the host path of the Windows program, copied as `file_name`
  // (its own name when empty). Throws when there is no such program.
  explicit WineProgram(const std::string& program, const std::string& file_name = "",
                       const Display& display = XServer::Get().screen());
  ~WineProgram();
  WineProgram(const WineProgram&) = delete;
  WineProgram& operator=(const WineProgram&) = delete;

  // Host paths: the test folder, the program's copy, its picture folder.
  const std::string& folder() const { return dir_.path(); }
  std::string ProgramPath() const { return dir_.File(file_name_); }
  std::string PictureFolder() const { return dir_.File("pictures"); }
  std::string SettingsPath() const { return dir_.File("Lumivel.par"); }
  const std::string& prefix() const { return prefix_; }
  const Display& screen() const { return display_; }
  // A host path as the program sees it, through Wine's drive Z: for the root.
  static std::string WindowsPath(const std::string& host_path);
  // The picture folder in that form, ending in "\", as the settings name it.
  std::string WindowsPictureFolder() const { return WindowsPath(PictureFolder()) + "\\"; }
  // The host path of a path as the program sees it, through its prefix's
  // drives ("C:\users\..." lies in the prefix, "Z:\tmp\..." is /tmp/...).
  std::string HostPath(const std::string& windows_path) const;
  // "Lumivel.par" beside the program.
  void WriteSettings(int interval, const std::string& windows_folder, int transition, int delay);

  // Starts `wine64 <copy> <arguments>` on the display; its output goes to files.
  void Start(const std::vector<std::string>& arguments);
  // Waits up to `seconds` for it to end; its exit code, nothing when it still runs.
  std::optional<int> Wait(double seconds);
  bool Running() { return process_ && !Wait(0); }
  // Starts it, waits up to `seconds` for it to end (killing it when it does
  // not), and gives back what it left.
  WineRun Run(const std::vector<std::string>& arguments, double seconds);
  // Runs another copy in the same prefix while this one runs, as a host
  // starting the program twice; what it left, as Run. Its output goes to
  // files of its own.
  WineRun RunAgain(const std::vector<std::string>& arguments, double seconds);
  // Starts another Windows program (a host path) in the same prefix, beside
  // this one, as the host that owns its dialog; its output goes to files
  // named after `output_stem`, which OutputOf reads.
  std::unique_ptr<ChildProcess> StartOther(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           const std::string& output_stem) const;
  std::string OutputOf(const std::string& output_stem) const;
  // The folder of a copy installed where its user cannot write, and that copy.
  std::string ReadOnlyFolder() const { return dir_.File("installed"); }
  std::string ReadOnlyProgramPath() const { return ReadOnlyFolder() + "/" + file_name_; }
  // Starts that copy, its folder a read-only bind mount in a mount namespace
  // of its own (root writes through permission bits), the Wine server (which
  // opens the files for its programs) ended first and started there with it. False when this machine cannot: the tests need root here,
  // since a user namespace would give Wine another user and another server.
  bool StartInReadOnlyFolder(const std::vector<std::string>& arguments);
  // What it wrote since it was last started.
  std::string Output() const;
  std::string ErrorOutput() const;
  // Ends every process of its prefix, the Wine server included.
  void Kill();

 private:
  std::unique_ptr<ChildProcess> Spawn(const std::vector<std::string>& command,
                                      const std::string& output_stem) const;

  const Display& display_;
  test::TempDir dir_;
  std::string file_name_;
  std::string prefix_;
  std::unique_ptr<ChildProcess> process_;
};

// Screenshots of the display until one is `ready` (Wine paints a window some
// time after it maps it); that one, nothing when none was in `seconds`.
std::optional<Shot> WaitForScreen(const Display& display,
                                  const std::function<bool(const Shot&)>& ready, double seconds);

}  // namespace lumivel::e2e
