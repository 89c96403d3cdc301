/*
 * Lets a folder on disk play drive C:, so that tests load pictures by Windows path through the
 * program's own FileSystem and decoder.
 */
#include "platform/decode/picture_decoder.h"
#include "platform/real_system.h"
#include "tests/support/picture_fixture.h"

namespace lumivel::test {

// files_ is built from dir_'s path, so dir_ must stay declared before it.
PictureFolder::PictureFolder()
    : files_(DriveTable{{{'C', dir_.path() + "/"}}}, RealHostSystem()),
      decoder_(MakePictureDecoder(RealFileOpener())) {}

std::string PictureFolder::Put(const std::string& name, const std::string& bytes) const {
  dir_.Write("photos/" + name, bytes);
  return "C:\\photos\\" + name;
}

PicturePtr PictureFolder::Load(const std::string& windows_path) const {
  return LoadPictureFile(files_, *decoder_, windows_path);
}

}  // namespace lumivel::test
