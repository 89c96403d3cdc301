/*
 * Resolves the Windows path to a host path and decodes that, errors naming the former.
 */
#include "platform/pictures/picture_file.h"

namespace lumivel {

PicturePtr LoadPictureFile(const FileSystem& files, PictureDecoder& decoder,
                           const std::string& windows_path) {
  return decoder.Decode(files.ToHostPath(windows_path), windows_path);
}

}  // namespace lumivel
