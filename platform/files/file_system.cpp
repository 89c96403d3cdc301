/*
 * Turns drive-letter paths into host paths and back, and filters, matches and sorts what the host
 * lists under Windows naming rules. DirectorySearch, ListFolders and FolderExists go through
 * ToHostPath before they ask the host's tree; ListFiles and Subfolders build on them, and
 * ToWindowsPath serves ProgramFolder. Matching, sorting and folder lookup share UpperChar, so they
 * agree on which letters are the same. The constructor puts the drive table in the form the later
 * lookups rely on.
 */
#include "platform/files/file_system.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/base/errors.h"
#include "platform/files/path_parts.h"
#include "platform/base/utf8.h"

namespace lumivel {

namespace {

// Letter pairs of the alphabets a French user's file names are likely to hold.
char32_t UpperChar(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c == 0x131) return c;  // dotless i has no pair of its own
  // Capitals have even codes here, so clearing the low bit gives the pair: œ (0x153) becomes Œ
  // (0x152). The dotless i has to return before this, or it would become 0x130.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};
  // In these two runs the capitals are odd instead: ž (0x17E) becomes Ž (0x17D).
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  // The final sigma 0x3C2 joins the ordinary one, 0x3C3, at 0x3A3; the plain shift would give
  // 0x3A2, which is no letter.
  if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return c & ~char32_t{1};
  if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return c & ~char32_t{1};
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

// The letter an accented capital is sorted with, as a French reader expects
// "Été" between "beta" and "Gamma".
char32_t BaseLetter(char32_t c) {
  // The star only fills the multiplication sign's place, so that the letters after it keep their
  // index.
  static constexpr char kLatin1[] = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUY";  // U+00C0 to U+00DD
  if (c >= 0xC0 && c <= 0xDD && c != 0xD7) return static_cast<unsigned char>(kLatin1[c - 0xC0]);
  if (c == 0x152) return 'O';
  if (c == 0x160) return 'S';
  if (c == 0x178) return 'Y';
  if (c == 0x17D) return 'Z';
  return c;
}

// Each character of the text as `map` gives it; bytes that are not UTF-8 stay as they are.
template <typename Map>
std::string EachChar(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = utf8::Next(text, pos);
    if (c == utf8::kInvalid) {
      // One byte is copied for each failed decoding, so Next must move by one byte there for none
      // to be lost. FoldedChars counts on the same.
      out += text[start];
    } else {
      utf8::Append(out, map(c));
    }
  }
  return out;
}

// UpperChar has to run first, since BaseLetter knows only capitals: é (0xE9) becomes É (0xC9),
// index 9 of kLatin1, an E.
std::string SortKey(std::string_view name) {
  return EachChar(name, [](char32_t c) { return BaseLetter(UpperChar(c)); });
}

// Bytes that are not UTF-8 get values of their own beyond Unicode, so that
// they match only themselves.
std::vector<char32_t> FoldedChars(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = utf8::Next(text, pos);
    // Unicode ends at 0x10FFFF, so a stray byte 0xE9 becomes 0x1100E9 and cannot equal a real é.
    // The wildcards still take it as one character.
    out.push_back(c == utf8::kInvalid ? 0x110000 + static_cast<unsigned char>(text[start])
                                      : UpperChar(c));
  }
  return out;
}

constexpr std::string_view kWindowsSeparators = "\\/";

bool IsSeparator(char c) { return kWindowsSeparators.find(c) != std::string_view::npos; }

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

// A name that can stand in a Windows path: joined to its folder it names this
// file and no other.
bool IsWindowsName(std::string_view name) {
  if (name.empty()) return false;
  std::size_t pos = 0;
  while (pos < name.size()) {
    const char32_t c = utf8::Next(name, pos);
    if (c == utf8::kInvalid || c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    switch (c) {
      // A Linux file may be called "a\b.jpg"; ToHostPath would read that as b.jpg in a folder a.
      case '\\':
      case '/':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        return false;
      default:
        break;
    }
  }
  return true;
}

// Whole components are compared, so "/home/al" is no prefix of "/home/alice". The size test comes
// first because std::equal reads as many parts as the prefix has.
bool IsPrefix(const std::vector<std::string_view>& prefix,
              const std::vector<std::string_view>& parts) {
  return prefix.size() <= parts.size() && std::equal(prefix.begin(), prefix.end(), parts.begin());
}

// Calls take(entry) for every visible entry with a Windows name, until it
// returns false. A folder that cannot be opened or read further just ends.
template <class Take>
void ForEachEntry(const FileTree& tree, const std::string& host_folder, Take&& take) {
  tree.List(host_folder, [&](const FolderEntry& entry) {
    const std::string_view name = entry.Name();
    // A skipped entry returns true, since false would end the whole listing.
    if (entry.Hidden() || !IsWindowsName(name)) return true;
    return take(entry);
  });
}

// The name as the parent folder stores it, see ResolveFolder.
std::string StoredName(const FileSystem& files, const FolderLocation& parent, std::string_view part,
                       std::string_view path) {
  const std::vector<std::string> names = files.Subfolders(parent);
  if (std::find(names.begin(), names.end(), part) != names.end()) return std::string(part);
  const std::string upper = UpperCase(part);
  // Of several spellings the first in ListFolders' order wins: "photos" finds "PHOTOS" before
  // "Photos".
  for (const std::string& name : names) {
    if (UpperCase(name) == upper) return name;
  }
  // A hidden folder by its exact name: where the file system ignores letter
  // case, it would open the folder by any of its spellings.
  bool stored = false;
  // Asks the tree itself, since ForEachEntry would pass over hidden entries.
  files.Host().tree.List(files.ToHostPath(parent.Folder()), [&](const FolderEntry& entry) {
    stored = entry.Name() == part && entry.Kind() == EntryKind::Folder;
    return !stored;
  });
  if (stored) return std::string(part);
  throw RuntimeError("chemin introuvable : " + std::string(path));
}

// A drive whose folder is missing (a medium taken out) is in the table but
// holds nothing.
bool MediumPresent(const FileSystem& files, char drive) {
  return files.DriveReady(drive) && files.FolderExists(DriveText(drive) + "\\");
}

}  // namespace

DriveTable DriveTable::Default() { return DriveTable{{{'C', "/"}}}; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperDriveLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

std::string DriveText(char letter) { return std::string(1, letter) + ":"; }

std::string FolderLocation::Path(std::size_t depth) const {
  std::string path = DriveText(drive) + "\\";
  for (std::size_t i = 0; i < depth; ++i) path += (i ? "\\" : "") + names[i];
  return path;
}

std::string FolderLocation::Folder() const {
  std::string folder = Path();
  // A drive's root already ends in a backslash, "D:\", and must not get a second one.
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

std::vector<std::string> SplitPatternList(std::string_view patterns) {
  std::vector<std::string> split;
  std::size_t start = 0;
  while (start <= patterns.size()) {
    const std::size_t end = std::min(patterns.find(';', start), patterns.size());
    if (end > start) split.emplace_back(patterns.substr(start, end - start));
    // After the last piece this is size + 1, which ends the loop. "*.bmp;;*.jpg" has ends 5, 6 and
    // 12; the piece from 6 to 6 is empty and dropped.
    start = end + 1;
  }
  return split;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  const std::vector<char32_t> p = FoldedChars(pattern);
  const std::vector<char32_t> n = FoldedChars(name);
  std::size_t pi = 0, ni = 0;
  // The last * met, and where in the name the text after its run is being tried; SIZE_MAX while
  // there has been none.
  std::size_t star = SIZE_MAX, resume = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = ni;
    } else if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (star != SIZE_MAX) {
      // On a mismatch the last * takes one more character and the rest of the pattern starts
      // again. For "*.jpg" and "a.b.jpg", the dot at 1 fails on the b, so resume moves on to 2,
      // then 3, where ".jpg" fits. Earlier stars need no second try, and resume only grows, so the
      // loop ends.
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // The name is used up, so only stars may be left over. "*.*" therefore needs a dot in the name,
  // and an empty pattern matches only an empty name.
  return pi == p.size();
}

std::string UpperCase(std::string_view text) { return EachChar(text, UpperChar); }

// host_ copies a struct of references, not the objects behind them, so those must outlive this
// FileSystem.
FileSystem::FileSystem(DriveTable drives, const HostSystem& host) : host_(host) {
  for (auto& [letter, folder] : drives.drives) {
    std::string host = folder;
    if (host.empty() || host.back() != '/') host += '/';
    // If the table has both 'C' and 'c', the small letter comes later in the map and its folder
    // wins.
    drives_.drives[UpperDriveLetter(letter)] = std::move(host);
  }
}

bool FileSystem::DriveReady(char letter) const {
  return drives_.drives.count(UpperDriveLetter(letter)) != 0;
}

std::string FileSystem::ToHostPath(std::string_view windows_path) const {
  // A host call that takes a C string would stop at the zero byte and reach another file.
  if (windows_path.find('\0') != std::string_view::npos) {
    throw RuntimeError("Nom de fichier incorrect : " +
                       std::string(windows_path.substr(0, windows_path.find('\0'))));
  }
  std::string_view rest = windows_path;
  char letter = 'C';  // a path without a drive lies on the current drive
  if (HasDrive(rest)) {
    letter = UpperDriveLetter(rest[0]);
    rest.remove_prefix(2);
  } else if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
    throw RuntimeError("Chemin réseau non disponible : " + std::string(windows_path));
  }
  const auto drive = drives_.drives.find(letter);
  if (drive == drives_.drives.end()) {
    throw RuntimeError(std::string("Périphérique non prêt : ") + letter + ":");
  }

  // ".." is settled here on the text, so none reaches the host. With D: at "/media/d/",
  // "D:\a\..\..\b.jpg" gives "/media/d/b.jpg". "D:b.jpg" gives the same, as a drive has no current
  // folder here.
  const std::vector<std::string_view> parts = LexicalComponents(rest, kWindowsSeparators);
  std::string host = drive->second;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) host += '/';
    host += parts[i];
  }
  if (!parts.empty() && !rest.empty() && IsSeparator(rest.back())) host += '/';
  return host;
}

std::optional<std::string> FileSystem::ToWindowsPath(std::string_view host_path) const {
  // Absolute: "/home/..." on Linux, "C:/Users/..." on Windows.
  const bool absolute =
      !host_path.empty() &&
      (host_path[0] == '/' || (HasDrive(host_path) && host_path.size() > 2 && host_path[2] == '/'));
  if (!absolute) return std::nullopt;
  const std::vector<std::string_view> parts = LexicalComponents(host_path, "/");

  // Lexically first; a drive folder reached through a link also by its real place.
  char best_letter = 0;
  std::size_t best_length = 0;
  // The second pass, which asks the host for real paths, runs only when the first found no drive.
  // A drive at "/" holds every absolute path, so with one it never runs.
  for (int pass = 0; pass < 2 && best_letter == 0; ++pass) {
    for (const auto& [letter, folder] : drives_.drives) {
      std::string candidate = folder;
      if (pass == 1) {
        std::optional<std::string> real = host_.tree.RealPath(folder);
        if (!real) continue;
        candidate = std::move(*real);
      }
      const std::vector<std::string_view> prefix = LexicalComponents(candidate, "/");
      // A drive at "/" has an empty prefix, and 0 > 0 would never choose it, hence the test of
      // best_letter. With C: at "/" and D: at "/media/d", "/media/d/a.jpg" has prefixes of 0 and 2
      // parts and becomes "D:\a.jpg".
      if (IsPrefix(prefix, parts) && (best_letter == 0 || prefix.size() > best_length)) {
        best_letter = letter;
        best_length = prefix.size();
      }
    }
  }
  if (best_letter == 0) return std::nullopt;

  std::string windows = std::string(1, best_letter) + ":\\";
  for (std::size_t i = best_length; i < parts.size(); ++i) {
    // Such a name would not lead back to the same file through ToHostPath.
    if (!IsWindowsName(parts[i])) return std::nullopt;
    if (i > best_length) windows += '\\';
    windows += parts[i];
  }
  if (parts.size() > best_length && host_path.back() == '/') windows += '\\';
  return windows;
}

std::vector<std::string> FileSystem::DirectorySearch(std::string_view windows_path_with_pattern,
                                                     std::size_t max_names) const {
  const PathSplit split = SplitAtLastSeparator(windows_path_with_pattern, kWindowsSeparators);
  std::string_view folder = split.folder;
  std::string_view pattern = split.name;
  // "D:*.jpg" has no separator, so the split left the drive in the name; it is moved over to the
  // folder.
  if (folder.empty() && HasDrive(pattern)) {
    folder = pattern.substr(0, 2);
    pattern.remove_prefix(2);
  }

  std::vector<std::string> names;
  // Such a folder cannot exist; its drive is still checked.
  if (folder.find('\0') != std::string_view::npos) {
    // Called only for the error it throws when the drive is not ready; the result is not used.
    ToHostPath(HasDrive(folder) ? folder.substr(0, 2) : std::string_view());
    return names;
  }
  const std::string host_folder = ToHostPath(folder);
  // This comes after ToHostPath, so that a drive that is not ready is an error even here. Zero has
  // to stop here, since the visit below compares the count only after adding a name.
  if (pattern.empty() || max_names == 0) return names;
  ForEachEntry(host_.tree, host_folder, [&](const FolderEntry& entry) {
    // The name is tested first, so that the host looks up the kind of matching entries only.
    if (WildcardMatch(pattern, entry.Name()) && entry.Kind() == EntryKind::File)
      names.emplace_back(entry.Name());
    return names.size() < max_names;
  });
  return names;
}

std::vector<std::string> FileSystem::ListFolders(std::string_view windows_folder) const {
  struct Keyed {
    std::string base, capitals, name;
    bool operator<(const Keyed& o) const {
      // Accents and case count only between names of equal base letters: "Ete", "ete" and "Été"
      // all have the base ETE and come in that order. The name itself settles the rest, so the
      // host's order never shows.
      return std::tie(base, capitals, name) < std::tie(o.base, o.capitals, o.name);
    }
  };
  std::vector<Keyed> keyed;
  ForEachEntry(host_.tree, ToHostPath(windows_folder), [&](const FolderEntry& entry) {
    const std::string_view name = entry.Name();
    if (entry.Kind() == EntryKind::Folder)
      keyed.push_back({SortKey(name), UpperCase(name), std::string(name)});
    return true;
  });
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> names;
  names.reserve(keyed.size());
  for (Keyed& k : keyed) names.push_back(std::move(k.name));
  return names;
}

bool FileSystem::FolderExists(std::string_view windows_folder) const {
  // ToHostPath would take an empty path as the root of C:, which usually exists.
  if (windows_folder.empty()) return false;
  std::string host;
  try {
    host = ToHostPath(windows_folder);
  } catch (const RuntimeError&) {
    return false;
  }
  return host_.tree.KindOf(host) == EntryKind::Folder;
}

FolderLocation FileSystem::ResolveFolder(std::string_view path) const {
  if (!HasDrive(path)) throw RuntimeError("chemin introuvable : " + std::string(path));
  FolderLocation at;
  at.drive = UpperDriveLetter(path[0]);
  if (!DriveReady(at.drive)) throw RuntimeError("lecteur introuvable : " + DriveText(at.drive));
  if (!MediumPresent(*this, at.drive)) {
    // The drive alone can be chosen without a medium; nothing on it can.
    if (path.size() == 2) {
      at.readable = false;
      return at;
    }
    throw RuntimeError("le lecteur " + DriveText(at.drive) + " n'est pas prêt");
  }
  // PathComponents keeps "..", so each name is looked up before a later ".." removes it:
  // "D:\Nowhere\.." fails when Nowhere is missing, though ToHostPath would accept it.
  for (const std::string_view part : PathComponents(path.substr(2), kWindowsSeparators)) {
    if (part != "..") {
      at.names.push_back(StoredName(*this, at, part, path));
    } else if (!at.names.empty()) {
      at.names.pop_back();
    }
  }
  return at;
}

std::vector<std::string> FileSystem::Subfolders(const FolderLocation& at) const {
  try {
    return ListFolders(at.Folder());
  } catch (const RuntimeError&) {
    return {};
  }
}

std::vector<std::string> FileSystem::ListFiles(std::string_view windows_folder,
                                               const std::vector<std::string>& patterns) const {
  if (windows_folder.empty()) return {};
  std::string folder(windows_folder);
  // Without it, "D:\Photos" and "*.jpg" would join to "D:\Photos*.jpg" and search the root.
  if (folder.back() != '\\') folder += '\\';
  std::vector<std::pair<std::string, std::string>> keyed;  // capitals, name
  for (const std::string& pattern : patterns) {
    for (std::string& name : DirectorySearch(folder + pattern)) {
      // std::move is only a cast here: UpperCase has read the name before the pair takes it over,
      // whichever argument is evaluated first.
      keyed.emplace_back(UpperCase(name), std::move(name));
    }
  }
  std::sort(keyed.begin(), keyed.end());
  // Needs the sort, as unique drops only neighbours. A file found by two patterns gives equal
  // pairs and stays once; "A.jpg" and "a.jpg" differ in the name and both stay.
  keyed.erase(std::unique(keyed.begin(), keyed.end()), keyed.end());
  std::vector<std::string> names;
  names.reserve(keyed.size());
  for (auto& [capitals, name] : keyed) names.push_back(std::move(name));
  return names;
}

std::string FileSystem::ProgramFolder() const {
  std::string folder;
  // A folder set by SetProgramFolder goes before the host's and is not checked for existence.
  if (program_folder_) {
    folder = *program_folder_;
  } else {
    const std::optional<std::string> host_folder = host_.folders.ProgramFolder();
    if (!host_folder) throw RuntimeError("Dossier du programme introuvable");
    const std::optional<std::string> windows = ToWindowsPath(*host_folder);
    if (!windows) throw RuntimeError("Dossier du programme introuvable : " + *host_folder);
    folder = *windows;
  }
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace lumivel
