#pragma once
// This process's own system: the one system backend the program links defines
// these (posix/ on Linux, windows/ on Windows), so that code above the
// backends, the headless one included, names no system.

#include "platform/files/file_opener.h"
#include "platform/files/file_system.h"
#include "platform/files/host_system.h"

namespace lumivel {

// The calls keep no state, so one serves everyone.
const HostSystem& RealHostSystem();
// The picture decoder's files, the same way.
const FileOpener& RealFileOpener();
// The drives as the show names them: Linux has one, C:, for its root folder;
// Windows has its own.
DriveTable RealDriveTable();

}  // namespace lumivel
