// Makes the test pictures of the system measurements once and keeps them:
// photo-like 6000 x 4000 and 1920 x 1080 JPEGs, 6000 x 4000 BMPs and a 64 x 64 BMP.

#include <cstdio>
#include <exception>

#include "bench/system/system_support.h"

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : LUMIVEL_BENCH_PICTURES;
  try {
    for (const lumivel::bench::PictureSet& set : lumivel::bench::kPictureSets) {
      for (int i = 0; i < set.count; ++i) {
        lumivel::bench::MakePhoto(lumivel::bench::PicturePath(root, set, i), set.w, set.h,
                                  set.seed + std::uint32_t(i));
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "system_pictures: %s\n", e.what());
    return 1;
  }
  std::printf("%s\n", root.c_str());
  return 0;
}
