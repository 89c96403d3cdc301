#pragma once
// The host system's calls that the portable file layer rests on, one small
// interface per concern. A backend fills it in (posix/ on Linux).

#include "platform/file_identity.h"
#include "platform/file_reader.h"
#include "platform/file_replacer.h"
#include "platform/file_tree.h"
#include "platform/user_folders.h"

namespace lumivel {

struct HostSystem {
  const FileTree& tree;
  const FileReader& reader;
  const FileReplacer& replacer;
  const FileIdentity& identity;
  const UserFolders& folders;
};

}  // namespace lumivel
