#pragma once
// Where the picture decoder's files come from: a backend opens host files for
// it (posix/ on Linux), so that the decoder itself makes no system call.

#include <memory>
#include <string>

#include "platform/files/byte_reader.h"

namespace lumivel {

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // A regular file's bytes, opened without waiting. A missing one is "Fichier
  // introuvable : <shown_name>", one that cannot be opened or read, or no
  // regular file, "Fichier illisible : <shown_name>": a RuntimeError, from here
  // or from a later Read.
  virtual std::unique_ptr<ByteReader> Open(const std::string& host_path,
                                           const std::string& shown_name) const = 0;
};

}  // namespace lumivel
