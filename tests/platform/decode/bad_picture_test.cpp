// Files that are no picture, or too large a one: each is a run-time error
// naming the file as the user knows it, found from the header before any pixel
// memory is taken.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "platform/base/errors.h"
#include "tests/support/picture_fixture.h"

namespace lumivel::test {
namespace {

// The smallest valid picture the cases need: two colours, two rows, 8 bits a pixel. Other cases
// cut it short or put it where a folder is expected.
std::string SmallBmp() {
  return MakeBmp({2, 2, 8, 0, false, {0x000000, 0xFFFFFF}, {}, PackBmpRows({{0, 1}, {1, 0}}, 8)});
}

// A header only: the size it claims, no pixels at all.
std::string BmpHeader(int width, int height) {
  return MakeBmp({width, height, 24, 0, false, {}, {}, {}});
}

// The claimed size goes into the layout alone, while coded_blocks stays at 4 however large the
// claim is.
FlatJpeg Claiming(int width, int height) {
  FlatJpeg layout;
  layout.width = width;
  layout.height = height;
  layout.components = 3;
  layout.levels = {{128, 128, 128}};
  layout.coded_blocks = 4;
  return layout;
}

struct BadCase {
  std::string name;
  std::function<std::string(const PictureFolder&)> make;  // the Windows path
  std::string message;
};

// Captures the name and bytes by value, because the function outlives this call. Nothing is
// written to disk until the test calls it with its folder.
std::function<std::string(const PictureFolder&)> File(std::string name, std::string bytes) {
  return [name, bytes](const PictureFolder& folder) { return folder.Put(name, bytes); };
}

// Builds each case with the message its load must give, without the path, which the test appends.
// The frame-header string is given its length, 23, because it holds zero bytes, and a string made
// from the pointer alone would end at the first of them.
std::vector<BadCase> BadCases() {
  FlatJpeg headers = Claiming(64, 64);
  headers.headers_only = true;
  std::string before_scan = MakeFlatJpeg(headers);
  before_scan.resize(before_scan.size() - 14);  // into the scan header
  // The frame header alone, as a crafted file may hold it: no scan follows.
  const std::string sof_only(
      "\xFF\xD8"
      "\xFF\xC0\x00\x11\x08\xFF\xDC\xFF\xDC\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00"
      "\xFF\xD9",
      23);
  std::string colour_table_cut = SmallBmp();
  // 14 and 40 are the two BMP headers. Three more bytes end the file inside the first colour,
  // which takes four.
  colour_table_cut.resize(14 + 40 + 3);

  // The size cases part the two limits. 40000 x 2 is only 80000 pixels, so its width alone refuses
  // it. 16384 x 16385 has sides well under 32768, so it is refused for its pixel count, 16384 over
  // 2^28.
  std::vector<BadCase> cases = {
      {"text named .jpg", File("notes.jpg", "Liste des courses\r\npain, lait\r\n"),
       "Image incorrecte"},
      {"empty .jpg", File("vide.jpg", ""), "Image incorrecte"},
      {"empty .bmp", File("vide.bmp", ""), "Image incorrecte"},
      {"BMP cut in its header", File("entete.bmp", SmallBmp().substr(0, 30)), "Image incorrecte"},
      {"BMP cut in its colours", File("palette.bmp", colour_table_cut), "Image incorrecte"},
      {"JPEG cut before its scan", File("debut.jpg", before_scan), "Image incorrecte"},
      {"JPEG of a frame header alone, 65500 x 65500", File("cadre.jpg", sof_only),
       "Image incorrecte"},
      {"PNG named .jpg", File("autre.jpg", MakePng(8, 8, 0x336699)), "Image incorrecte"},
      {"JPEG claiming 65500 x 65500", File("geante.jpg", MakeFlatJpeg(Claiming(65500, 65500))),
       "Image trop grande"},
      {"BMP claiming 40000 x 40000", File("geante.bmp", BmpHeader(40000, 40000)),
       "Image trop grande"},
      {"BMP claiming 40000 x 2, bottom-up", File("large.bmp", BmpHeader(40000, 2)),
       "Image trop grande"},
      {"JPEG one pixel wider than allowed", File("bande.jpg", MakeFlatJpeg(Claiming(32768, 8))),
       "Image trop grande"},
      {"JPEG one row over the pixel count", File("bombe.jpg", MakeFlatJpeg(Claiming(16384, 16385))),
       "Image trop grande"},
      {"missing file", [](const PictureFolder&) { return std::string("C:\\photos\\partie.jpg"); },
       "Fichier introuvable"},
      {"file standing where a folder should",
       [](const PictureFolder& folder) {
         // The path then goes on through this file as if it were a folder, and the error expected
         // is the one for a missing file, not for an unreadable one.
         folder.Put("plein.bmp", SmallBmp());
         return std::string("C:\\photos\\plein.bmp\\x.jpg");
       },
       "Fichier introuvable"},
      {"folder named x.jpg",
       [](const PictureFolder& folder) {
         std::filesystem::create_directories(folder.HostPath("dossier.jpg"));
         return std::string("C:\\photos\\dossier.jpg");
       },
       "Fichier illisible"},
  };
  // Windows keeps its pipes apart from its files, in \\.\pipe\.
  if (kFilesHoldFifos) {
    // Nobody writes to this pipe. An open that waits for a writer, as a plain blocking one does,
    // would hang the test instead of giving the error.
    cases.push_back({"pipe named x.jpg",
                     [](const PictureFolder& folder) {
                       folder.Put("tube.jpg", "");
                       // Put leaves an ordinary file under the name, which has to go before the
                       // pipe can take its place.
                       std::filesystem::remove(FsPath(folder.HostPath("tube.jpg")));
                       EXPECT_TRUE(MakeFifo(folder.HostPath("tube.jpg")));
                       return std::string("C:\\photos\\tube.jpg");
                     },
                     "Fichier illisible"});
  }
  return cases;
}

TEST(BadPicture, EachIsARunTimeErrorNamingTheFile) {
  PictureFolder folder;
  for (const BadCase& c : BadCases()) {
    SCOPED_TRACE(c.name);
    // The file is made before memory is measured, so building its bytes does not count as the
    // load's.
    const std::string path = c.make(folder);
    ResetPeakResident();
    const long long before = ResidentBytes();
    try {
      folder.Load(path);
      ADD_FAILURE() << "loaded";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(std::string(e.what()), c.message + " : " + path);
    }
    // The size is refused from the header: no pixel buffer was ever taken.
    EXPECT_LT(PeakResidentBytes() - before, 50LL << 20);
  }
}

// Small files that unpack to large pictures: within the limits they load.
TEST(PictureLimits, LargestAllowedShapesLoad) {
  PictureFolder folder;
  struct Allowed {
    int width, height;
  };
  // 32767 is the longest side allowed, one less than the refused 32768, and it is tried as a width
  // and as a height. 8192 x 8192 is large in both directions, with 67 million pixels.
  for (const Allowed& a : {Allowed{32767, 8}, Allowed{8, 32767}, Allowed{8192, 8192}}) {
    SCOPED_TRACE(std::to_string(a.width) + " x " + std::to_string(a.height));
    FlatJpeg layout;
    layout.width = a.width;
    layout.height = a.height;
    layout.levels = {{40}, {200}};
    const std::string bytes = MakeFlatJpeg(layout);
    // Makes sure the file really is small, so that the load is tested on a picture far larger than
    // its bytes.
    ASSERT_LT(bytes.size(), 600u * 1024);
    const PicturePtr picture = folder.PutAndLoad("grande.jpg", bytes);
    ASSERT_EQ(picture->WidthPixels(), a.width);
    ASSERT_EQ(picture->HeightPixels(), a.height);
    // The two grey levels show at opposite corners: 40 is 0x28 in each channel and 200 is 0xC8. A
    // decode that stopped early would miss the second.
    EXPECT_EQ(picture->Pixel(0, 0), 0xFF282828u);
    EXPECT_EQ(picture->Pixel(a.width - 1, a.height - 1), 0xFFC8C8C8u);
  }
}

// Decoding keeps no state between calls: one decoder serves several threads.
TEST(PictureThreads, OneDecoderManyThreads) {
  PictureFolder folder;
  FlatJpeg layout;
  layout.width = 256;
  layout.height = 128;
  layout.components = 3;
  layout.levels = {{90, 100, 200}, {200, 60, 128}};
  const std::string jpeg = folder.Put("a.jpg", MakeFlatJpeg(layout));
  const std::string bmp = folder.Put("b.bmp", SmallBmp());
  // The reference rows are decoded before any thread starts, and the threads only read them.
  const PixelRows jpeg_rows = RowsOf(*folder.Load(jpeg));
  const PixelRows bmp_rows = RowsOf(*folder.Load(bmp));
  std::vector<std::thread> threads;
  // Each thread counts in its own element and the vector never changes size, so no lock is needed.
  // The counts are read only after all threads have been joined.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run. Everything else is
    // shared by reference and outlives the joins below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        if (RowsOf(*folder.Load(jpeg)) != jpeg_rows) ++mismatches[t];
        if (RowsOf(*folder.Load(bmp)) != bmp_rows) ++mismatches[t];
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace lumivel::test
