// A picture its reader may not read, by permission bits: Linux's.
// naming the file as the user knows it, found from the header before any pixel
// memory is taken.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/errors.h"
#include "tests/support/picture_fixture.h"

namespace lumivel::test {
namespace {

std::string SmallBmp() {
  return MakeBmp({2, 2, 8, 0, false, {0x000000, 0xFFFFFF}, {}, PackBmpRows({{0, 1}, {1, 0}}, 8)});
}

TEST(BadPicture, FileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  PictureFolder folder;
  const std::string path = folder.Put("prive.bmp", SmallBmp());
  ASSERT_EQ(chmod(folder.HostPath("prive.bmp").c_str(), 0), 0);
  try {
    folder.Load(path);
    ADD_FAILURE() << "loaded";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "Fichier illisible : " + path);
  }
}

}  // namespace
}  // namespace lumivel::test
