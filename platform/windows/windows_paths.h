#pragma once
// Host paths on Windows are the portable layer's: "C:/Photos/a.jpg", forward
// slashes, the drive letter in capitals, a folder ending in "/". The Win32
// calls get them in their long form, "\\?\C:\Photos\a.jpg", so that paths
// beyond MAX_PATH work; these two turn one form into the other.

#include <string>
#include <string_view>

namespace lumivel::windows {

// The path as a Win32 call takes it: "\\?\C:\..." for a drive path, its "."
// and ".." resolved,
// "\\?\UNC\server\share\..." for "//server/share/...", other paths with
// backslashes alone.
std::wstring Win32Path(std::string_view host_path);
// A path a Win32 call gave back ("\\?\C:\x", "c:\x", "\\server\share") in the
// host form; a folder keeps the final separator it came with.
std::string HostPath(std::wstring_view win32_path);
// "C:/Photos/" from "C:/Photos" and from "C:/Photos/".
std::string AsFolder(std::string host_path);

}  // namespace lumivel::windows
