#pragma once
// The host system's calls that the portable file layer rests on, one small
// interface per concern. A backend fills it in (posix/ on Linux).

#include "platform/files/file_identity.h"
#include "platform/files/file_reader.h"
#include "platform/files/file_replacer.h"
#include "platform/files/file_tree.h"
#include "platform/files/user_folders.h"

namespace lumivel {

struct HostSystem {
  const FileTree& tree;
  const FileReader& reader;
  const FileReplacer& replacer;
  const FileIdentity& identity;
  const UserFolders& folders;
};

}  // namespace lumivel
