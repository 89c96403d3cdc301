/*
 * Gathers the Posix classes into one HostSystem and one FileOpener, and hands them out under the
 * names the rest of the program calls. Each object is built on first use, so initialization order
 * between units does not matter.
 */
#include "platform/posix/posix_system.h"
#include "platform/real_system.h"

namespace lumivel::posix {

const HostSystem& System() {
  static const PosixFileTree tree;
  static const PosixFileReader reader;
  static const PosixFileReplacer replacer;
  static const PosixFileIdentity identity;
  static const PosixUserFolders folders;
  // Built from the five objects above, so it comes after them and is destroyed before them.
  static const HostSystem system{tree, reader, replacer, identity, folders};
  return system;
}

const FileOpener& Opener() {
  static const PosixFileOpener opener;
  return opener;
}

}  // namespace lumivel::posix

namespace lumivel {

const HostSystem& RealHostSystem() { return posix::System(); }
const FileOpener& RealFileOpener() { return posix::Opener(); }
DriveTable RealDriveTable() { return DriveTable::Default(); }

}  // namespace lumivel
