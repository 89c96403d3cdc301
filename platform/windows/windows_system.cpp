/*
 * Holds the one set of Windows system objects the program shares, and hands it to the portable
 * code through the Real... functions.
 */
#include "platform/windows/windows_system.h"

#include "platform/real_system.h"

namespace lumivel::windows {

const HostSystem& System() {
  // Built on the first call. The parts come before system, which is made from them, and are
  // destroyed after it.
  static const WindowsFileTree tree;
  static const WindowsFileReader reader;
  static const WindowsFileReplacer replacer;
  static const WindowsFileIdentity identity;
  static const WindowsUserFolders folders;
  static const HostSystem system{tree, reader, replacer, identity, folders};
  return system;
}

const FileOpener& Opener() {
  static const WindowsFileOpener opener;
  return opener;
}

}  // namespace lumivel::windows

namespace lumivel {

const HostSystem& RealHostSystem() { return windows::System(); }
const FileOpener& RealFileOpener() { return windows::Opener(); }
DriveTable RealDriveTable() { return windows::Drives(); }

}  // namespace lumivel
