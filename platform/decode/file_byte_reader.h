#pragma once
// A host file as a ByteReader, for MakePictureDecoder: the decoder's one use
// of the system, through platform/posix, to move there.

#include <memory>
#include <string>

#include "platform/byte_reader.h"

namespace lumivel::decode {

// Opened by its bytes and without waiting (see posix::OpenRegularFile); only
// a regular file. A missing one is "Fichier introuvable : <shown_name>", one
// that cannot be opened or read "Fichier illisible : <shown_name>".
std::unique_ptr<ByteReader> OpenFileByteReader(const std::string& host_path,
                                               const std::string& shown_name);

}  // namespace lumivel::decode
