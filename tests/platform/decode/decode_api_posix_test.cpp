// Memory that cannot be had is said so, found under a limit of the address
// space (setrlimit, /proc/self/status): Linux's.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/platform/decode/decode_fixture.h"

namespace lumivel::test {
namespace {

long long VirtualBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoll(line.substr(7)) * 1024;
  return 0;
}

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// In a child with `headroom` bytes of address space left: does decoding give
// "Mémoire insuffisante" (exit 0)?
void DecodeWithHeadroom(const std::string& bytes, long long headroom) {
  const rlimit limit{rlim_t(VirtualBytes() + headroom), rlim_t(VirtualBytes() + headroom)};
  setrlimit(RLIMIT_AS, &limit);
  const Outcome o = DecodeBytes(bytes, "immense.jpg");
  std::exit(o.error == "Mémoire insuffisante pour l'image : immense.jpg" ? 0 : 1);
}

// Where the pixels fit but libjpeg's own buffers do not, and where the
// pixels do not fit at all.
TEST(DecodePictureDeathTest, MemoryThatCannotBeHadIsSaidSo) {
  if (Sanitized()) GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 8192 x 8192: 256 MB of pixels; a progressive frame of 3 full-size
  // components keeps 384 MB of coefficients besides.
  FlatJpeg layout;
  layout.width = layout.height = 8192;
  layout.components = 3;
  layout.levels = {{128, 128, 128}};
  layout.progressive = true;
  layout.coded_blocks = 4;
  const std::string jpeg = MakeFlatJpeg(layout);
  EXPECT_EXIT(DecodeWithHeadroom(jpeg, 400LL << 20), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(DecodeWithHeadroom(jpeg, 100LL << 20), ::testing::ExitedWithCode(0), "");
  const std::string bmp = MakeBmp({8192, 8192, 24, 0, false, {}, {}, std::string(64, '\0')});
  EXPECT_EXIT(DecodeWithHeadroom(bmp, 100LL << 20), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lumivel::test
