#pragma once
// Files seen the way the show's own system names them: a drive letter, a colon
// and backslashes ("D:\Photos\"). Only this layer turns such a path into a host
// path, through a drive table; the host itself is reached through HostSystem.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/host_system.h"

namespace lumivel {

// Drive letters (upper case) to host folders (absolute, ending in "/").
struct DriveTable {
  std::map<char, std::string> drives;
  // One drive, C:, for the host's root folder.
  static DriveTable Default();
};

// Drive letters are ASCII letters, held in capitals; "D:" names the drive.
bool IsDriveLetter(char c);
char UpperDriveLetter(char c);
std::string DriveText(char letter);

// A folder as the settings dialog's folder list holds it: its drive, and the
// names from the drive's root down, each as its folder stores it.
struct FolderLocation {
  char drive = 0;
  std::vector<std::string> names;
  bool readable = true;  // false for a drive chosen without its medium
  // The drive's root and the first depth names: "D:\Photos\Été".
  std::string Path(std::size_t depth) const;
  std::string Path() const { return Path(names.size()); }
  // The path with a final backslash.
  std::string Folder() const;
};

// "*.bmp;*.jpg" as its patterns, in order; empty ones left out.
std::vector<std::string> SplitPatternList(std::string_view patterns);

// A name matches a pattern of * (any run) and ? (any one character), letter
// case ignored.
bool WildcardMatch(std::string_view pattern, std::string_view name);
// The text in capitals, by the same letter pairs that WildcardMatch ignores
// (ASCII, the accented Latin letters, Greek, Cyrillic); bytes that are not
// UTF-8 stay as they are.
std::string UpperCase(std::string_view text);

class FileSystem {
 public:
  FileSystem(DriveTable drives, const HostSystem& host);

  const DriveTable& Drives() const { return drives_; }
  const HostSystem& Host() const { return host_; }

  // "D:\Photos\a.jpg" as a host path. ".." never climbs above the drive's root.
  // A drive that is not in the table is not ready: a run-time error.
  std::string ToHostPath(std::string_view windows_path) const;
  // The Windows form of a host path, through the drive whose folder is the
  // longest prefix of it; nothing when no drive holds it.
  std::optional<std::string> ToWindowsPath(std::string_view host_path) const;
  bool DriveReady(char letter) const;

  // The names (no folder) of the ordinary files that match the last component
  // of the path, in the order the folder lists them: regular files and links
  // to them; no hidden files (FolderEntry::Hidden), no folders, no names
  // that cannot be Windows file names. A folder that is missing or unreadable
  // gives nothing; a drive that is not ready is a run-time error. At most
  // max_names names.
  std::vector<std::string> DirectorySearch(std::string_view windows_path_with_pattern,
                                           std::size_t max_names = SIZE_MAX) const;
  // The subfolders of a folder (names only, hidden ones left out), sorted.
  std::vector<std::string> ListFolders(std::string_view windows_folder) const;
  bool FolderExists(std::string_view windows_folder) const;

  // The folder a path names, each name as its folder stores it: the same
  // letters first, then the same letters in another case; a hidden folder by
  // its exact name only. ".." goes up from the folder reached so far. A drive
  // without its medium can be chosen alone ("E:"), not a folder on it. Errors
  // are run-time errors: "chemin introuvable", "lecteur introuvable", "le
  // lecteur E: n'est pas prêt".
  FolderLocation ResolveFolder(std::string_view path) const;
  // ListFolders of the location; nothing when it cannot be read.
  std::vector<std::string> Subfolders(const FolderLocation& at) const;
  // The files of the folder that match any of the patterns, sorted ignoring
  // letter case, then by their bytes, each name once. No folder, no names; a
  // drive that is not ready is a run-time error.
  std::vector<std::string> ListFiles(std::string_view windows_folder,
                                     const std::vector<std::string>& patterns) const;

  // The program's own folder in Windows form, always ending in "\".
  std::string ProgramFolder() const;
  void SetProgramFolder(std::string windows_folder) { program_folder_ = std::move(windows_folder); }

 private:
  DriveTable drives_;
  HostSystem host_;
  std::optional<std::string> program_folder_;
};

// Text files: Windows-1252 with CR LF on disk, UTF-8 in memory.
// The bytes of a file, at most max_bytes of them; a file that cannot be opened
// or read is a run-time error naming it.
std::string ReadFileBytes(const FileReader& reader, const std::string& host_path,
                          std::size_t max_bytes, const std::string& shown_name);
// One line of the file as UTF-8: taken as UTF-8 when it is valid UTF-8,
// otherwise as Windows-1252.
std::string DecodeTextLine(std::string_view bytes);
// Windows-1252 where every character has a place in it, otherwise UTF-8. The
// rare line whose Windows-1252 bytes would themselves read as UTF-8 ("Ã©") is
// kept in UTF-8 too, so that DecodeTextLine always gives the line back.
std::string EncodeTextLine(std::string_view utf8);
// Replaces the file atomically with the lines (UTF-8, each written through
// EncodeTextLine and ended by CR LF), see FileReplacer. A failure leaves the
// earlier file as it was and is a run-time error naming the file.
void WriteTextFileAtomically(const FileReplacer& replacer, const std::string& host_path,
                             const std::vector<std::string>& lines, const std::string& shown_name);

}  // namespace lumivel
