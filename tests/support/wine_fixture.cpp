/*
 * Runs a Windows program under Wine in a throwaway folder that holds its copy, settings, pictures
 * and Wine prefix. The constructor fills the folder; every start of a program then goes through
 * Spawn, which sets the environment and sends the output to files named after a stem, and the
 * output methods read those files back. The programs of one prefix share a Wine server, so Kill
 * ends them together through it. The base prefix is only copied from, so what one test changes
 * does not reach the next.
 */
#include "tests/support/wine_fixture.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace lumivel::e2e {

namespace {

namespace fs = std::filesystem;

// Asks for no Mono and no Gecko, so that no installer dialog opens, and keeps
// Wine's own diagnostics out of the program's standard error.
const std::vector<std::string> kQuietWine = {"WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml="};

// The tool's exit code, or -1 when it has not ended in time.
int RunWineTool(const std::vector<std::string>& command, const std::string& prefix,
                double seconds) {
  std::vector<std::string> environment = kQuietWine;
  environment.push_back("WINEPREFIX=" + prefix);
  ChildProcess tool(command, environment);
  return tool.Wait(seconds).value_or(-1);
}

// Wine keeps a prefix's registry in system.reg, so a folder without that file is not taken for a
// prefix.
bool IsPrefix(const std::string& folder) { return fs::exists(folder + "/system.reg"); }

std::string ReadIfThere(const std::string& file) {
  return fs::exists(file) ? test::ReadAll(file) : "";
}

}  // namespace

void MakeWinePrefix(const std::string& folder) {
  ChildProcess maker({"bash", LUMIVEL_WINE_PREFIX_SCRIPT, folder}, {});
  // No code after 300 seconds also compares unequal to 0, so a script that hangs is reported like
  // one that fails.
  const std::optional<int> code = maker.Wait(300);
  if (code != 0 || !IsPrefix(folder))
    throw std::runtime_error(std::string(LUMIVEL_WINE_PREFIX_SCRIPT) + " made no Wine prefix in " +
                             folder + " (exit code " + (code ? std::to_string(*code) : "none") +
                             ")");
}

const std::string& BaseWinePrefix() {
  // Worked out once per process, on the first call; if that throws, the next call tries again. A
  // named folder that holds no prefix is passed over.
  static const std::string prefix = [] {
    const char* named = std::getenv("LUMIVEL_WINE_PREFIX");
    if (named && IsPrefix(named)) return std::string(named);
    // Static, since the returned path points into this folder for the rest of the process.
    static test::TempDir own;
    MakeWinePrefix(own.File("prefix"));
    return own.File("prefix");
  }();
  return prefix;
}

// prefix_ is built from dir_, so dir_ must stay declared before it.
WineProgram::WineProgram(const std::string& program, const std::string& file_name,
                         const Display& display)
    : display_(display),
      file_name_(file_name.empty() ? fs::path(program).filename().string() : file_name),
      prefix_(dir_.File("prefix")) {
  if (program.empty() || !fs::is_regular_file(program))
    throw std::runtime_error("no Windows program at \"" + program +
                             "\": scripts/windows.sh builds it and names it to the Linux build");
  fs::copy_file(program, ProgramPath());
  fs::create_directories(PictureFolder());
  // -a copies links as links. The prefix's drives are links in dosdevices, and following Z: would
  // copy the whole root.
  ChildProcess copy({"cp", "-a", BaseWinePrefix(), prefix_}, {});
  if (copy.Wait(120) != 0 || !IsPrefix(prefix_))
    throw std::runtime_error("cannot copy the Wine prefix " + BaseWinePrefix() + " to " + prefix_);
}

// Runs before the members are destroyed, so the prefix's processes end while dir_ still exists.
WineProgram::~WineProgram() { Kill(); }

std::string WineProgram::WindowsPath(const std::string& host_path) {
  return Program::WindowsPath(host_path, 'Z');
}

std::string WineProgram::HostPath(const std::string& windows_path) const {
  if (windows_path.size() < 2 || windows_path[1] != ':')
    throw std::runtime_error("not a path with a drive: \"" + windows_path + "\"");
  const char drive = char(std::tolower(static_cast<unsigned char>(windows_path[0])));
  std::string host = fs::canonical(prefix_ + "/dosdevices/" + drive + ":").string();
  // Without this, "Z:\tmp\a" would give "//tmp/a".
  if (host == "/") host.clear();  // the root's drive, Z:
  for (std::size_t i = 2; i < windows_path.size(); ++i)
    host += windows_path[i] == '\\' ? '/' : windows_path[i];
  return host;
}

void WineProgram::WriteSettings(int interval, const std::string& windows_folder, int transition,
                                int delay) {
  dir_.Write("Lumivel.par", SettingsFileText(interval, windows_folder, transition, delay));
}

namespace {

std::vector<std::string> WineCommand(const std::string& program,
                                     const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {LUMIVEL_WINE64, program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace

// The stem goes straight before "out" and "err": "std" gives "stdout" and "stderr", "again-std"
// gives "again-stdout" and "again-stderr".
std::unique_ptr<ChildProcess> WineProgram::Spawn(const std::vector<std::string>& command,
                                                 const std::string& output_stem) const {
  std::vector<std::string> environment = kQuietWine;
  environment.insert(environment.end(), {"WINEPREFIX=" + prefix_, "DISPLAY=" + display_.name(),
                                         "LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
  return std::make_unique<ChildProcess>(
      command, environment, -1,
      ChildOutput{dir_.File(output_stem + "out"), dir_.File(output_stem + "err")});
}

void WineProgram::Start(const std::vector<std::string>& arguments) {
  // Lets go of the earlier process before the new one takes over the same output files.
  process_.reset();
  process_ = Spawn(WineCommand(ProgramPath(), arguments), "std");
}

std::unique_ptr<ChildProcess> WineProgram::StartOther(const std::string& program,
                                                      const std::vector<std::string>& arguments,
                                                      const std::string& output_stem) const {
  return Spawn(WineCommand(program, arguments), output_stem);
}

std::string WineProgram::OutputOf(const std::string& output_stem) const {
  return ReadIfThere(dir_.File(output_stem + "out"));
}

bool WineProgram::StartInReadOnlyFolder(const std::vector<std::string>& arguments) {
  if (geteuid() != 0) return false;
  if (!fs::exists(ReadOnlyProgramPath())) {
    fs::create_directories(ReadOnlyFolder());
    fs::copy_file(ProgramPath(), ReadOnlyProgramPath());
  }
  // Run by sh -c, where "$0" is the first argument after the script, here the folder. The folder
  // is first bound onto itself, because only a mount point can be remounted read-only.
  const std::string read_only = "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\"";
  const std::vector<std::string> in_namespace = {"unshare", "--mount", "--propagation",
                                                 "private", "sh",      "-c"};
  std::vector<std::string> probe = in_namespace;
  // Tries the same mounts beforehand and succeeds only if touch fails, which shows both that the
  // machine allows them and that the folder really refuses writes.
  probe.insert(probe.end(), {read_only + " && ! touch \"$0/probe\" 2>/dev/null", ReadOnlyFolder()});
  if (ChildProcess(probe, {}).Wait(30) != 0) return false;
  // The Wine server opens the files for its programs: it must start in there too.
  Kill();
  std::vector<std::string> command = in_namespace;
  // "$@" is the Wine command added below. With exec it replaces the shell, so the exit code waited
  // for is its own.
  command.insert(command.end(), {read_only + " && exec \"$@\"", ReadOnlyFolder()});
  const std::vector<std::string> wine = WineCommand(ReadOnlyProgramPath(), arguments);
  command.insert(command.end(), wine.begin(), wine.end());
  process_.reset();
  process_ = Spawn(command, "std");
  return true;
}

// Nothing also when no program was started.
std::optional<int> WineProgram::Wait(double seconds) {
  if (!process_) return std::nullopt;
  return process_->Wait(seconds);
}

WineRun WineProgram::Run(const std::vector<std::string>& arguments, double seconds) {
  Start(arguments);
  const std::optional<int> code = Wait(seconds);
  // The output is read after this, once the program can write no more; the exit code stays empty.
  if (!code) Kill();
  return {code, Output(), ErrorOutput()};
}

WineRun WineProgram::RunAgain(const std::vector<std::string>& arguments, double seconds) {
  std::unique_ptr<ChildProcess> again = Spawn(WineCommand(ProgramPath(), arguments), "again-std");
  const std::optional<int> code = again->Wait(seconds);
  // Ends this process alone: Kill would stop the shared server and take the first program down
  // too. process_ is left untouched throughout.
  if (!code) kill(again->pid(), SIGKILL);
  return {code, ReadIfThere(dir_.File("again-stdout")), ReadIfThere(dir_.File("again-stderr"))};
}

std::string WineProgram::Output() const { return ReadIfThere(dir_.File("stdout")); }

std::string WineProgram::ErrorOutput() const { return ReadIfThere(dir_.File("stderr")); }

// -k ends the server with its programs, and -w waits until it is gone, so that a new start or the
// removal of the folder does not meet the old one. The tools' exit codes are ignored, since there
// may be no server to end.
void WineProgram::Kill() {
  RunWineTool({LUMIVEL_WINESERVER, "-k"}, prefix_, 30);
  RunWineTool({LUMIVEL_WINESERVER, "-w"}, prefix_, 30);
  if (process_) process_->Wait(10);
}

std::optional<Shot> WaitForScreen(const Display& display,
                                  const std::function<bool(const Shot&)>& ready, double seconds) {
  // Only the pauses are counted, not the time that screenshots take. With 0.25 seconds it looks
  // three times, at 0, 0.1 and 0.2; with 0 it does not look at all.
  for (double t = 0; t < seconds; t += 0.1) {
    Shot shot = display.Screenshot();
    if (ready(shot)) return shot;
    Sleep(0.1);
  }
  return std::nullopt;
}

}  // namespace lumivel::e2e
