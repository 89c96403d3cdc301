// Every kind of file the decoder meets, written into a folder by the picture
// fixtures, and what each gives: its pixels to the unit (within a stated
// tolerance for JPEGs of the compressor) or its error. The same file read
// whole, from memory, or in short reads gives the same outcome, and the
// headers alone give the same size or the same error.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/real_system.h"
#include "tests/platform/decode/decode_fixture.h"
#include "tests/support/file_fixture.h"

namespace lumivel::test {
namespace {

// What a cut file is expected to show where its data gave nothing: pixels with full alpha and no
// colour, never zero alpha. Both sizes are cast to unsigned, so a negative one would ask for an
// enormous picture.
PixelRows Black(int w, int h) {
  return PixelRows(std::size_t(h), std::vector<std::uint32_t>(std::size_t(w), kOpaque));
}

// Joins two bands of one picture, and nothing checks that their widths agree. A bottom-up BMP that
// is cut lacks its upper rows, so black goes on top; a cut JPEG lacks its lower rows, so black
// goes below.
PixelRows Stacked(PixelRows top, const PixelRows& bottom) {
  top.insert(top.end(), bottom.begin(), bottom.end());
  return top;
}

// One file and its single outcome. An empty `error` is what marks a case as loading, so `pixels`
// and `error` are never both filled. The error is kept without the file's name, because each test
// reads the bytes under a name of its own and adds " : name" when it compares.
struct FileCase {
  std::string what;
  std::string bytes;
  PixelRows pixels;          // when it loads
  std::string error;         // when it does not: "Image incorrecte", "Image trop grande"
  bool found_later = false;  // the headers alone are fine
  int tolerance = 0;         // per channel
};

// The tolerance stays 0, an exact match, unless a case passes one, as the JPEGs with
// compressor-made ink quarters do.
FileCase Loads(std::string what, std::string bytes, PixelRows pixels, int tolerance = 0) {
  return {std::move(what), std::move(bytes), std::move(pixels), {}, false, tolerance};
}

// Pass `found_later` as true only where the damage lies beyond what the headers tell; otherwise
// the header test demands the same error from the headers alone.
FileCase Fails(std::string what, std::string bytes, std::string error, bool found_later = false) {
  return {std::move(what), std::move(bytes), {}, std::move(error), found_later, 0};
}

// Three pixels of 24 bits take 9 bytes, padded to 12, so these two rows make 24 bytes of data. The
// cut cases below count on that.
const PixelRows kRgb = {{0x123456, 0xFF0000, 0x00FF00}, {0x0000FF, 0xFEDCBA, 0x808080}};

// The layouts are filled by position: width, height, bits, compression, top-down, palette, masks,
// data, header size. A field added in the middle of BmpLayout would shift them all.
std::vector<FileCase> BmpCases() {
  const auto P16 = Palette(16);
  const auto P256 = Palette(256);
  // Nine pixels need one bit more than a byte, so the last pixel of a row comes from the top bit
  // of a second byte.
  const PixelRows bits1 = {{0, 1, 0, 1, 1, 0, 0, 1, 1}, {1, 1, 1, 0, 0, 0, 1, 0, 0}};
  const PixelRows idx8 = {{0, 17, 34, 255}, {200, 3, 4, 5}};
  const std::string rgb24 = PackBmpRows(kRgb, 24);
  BmpLayout old1{9, 2, 1, 0, false, {0x102030, 0xF0E0D0}, {}, PackBmpRows(bits1, 1), 12};
  BmpLayout old8{4, 2, 8, 0, false, P256, {}, PackBmpRows(idx8, 8), 12};
  BmpLayout old24{3, 2, 24, 0, false, {}, {}, rgb24, 12};
  BmpLayout os2v2{3, 2, 24, 0, false, {}, {}, rgb24, 64};
  // No byte value occurs twice in a row, so a channel taken from a neighbouring pixel shows. Seven
  // pixels make one group of four and three left over.
  const PixelRows wide_rgb = {
      {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112, 0x131415},
      {0xFFFEFD, 0xFCFBFA, 0xF9F8F7, 0xF6F5F4, 0xF3F2F1, 0xF0EFEE, 0xEDECEB}};
  BmpLayout wide{7, 2, 24, 0, false, {}, {}, PackBmpRows(wide_rgb, 24)};
  const std::string nibbles = PackBmpRows({{0, 1, 2, 15}, {3, 4, 5, 6}}, 4);
  // Four bits reach only colours 0 to 15; the last four entries must still be stepped over to find
  // the pixels.
  BmpLayout twenty{4, 2, 4, 0, false, Palette(20), {}, nibbles};
  // The valid indexes are 0 to 5, so both 200 and 6 fall past the table. The cases that cut a
  // colour table also start from this layout.
  BmpLayout six{4, 2, 8, 0, false, Palette(6), {}, PackBmpRows({{0, 1, 2, 200}, {3, 4, 5, 6}}, 8)};
  BmpLayout one{9, 2, 1, 0, false, {0x112233}, {}, PackBmpRows(bits1, 1)};
  // The second row tests the small steps. 0x0841 holds red 1, green 2 and blue 1, giving 1 x 8, 2
  // x 4 and 1 x 8, so 0x080808. Full red is 31 x 8 = 0xF8 and not 0xFF, since the low bits stay
  // zero.
  const PixelRows w565 = {{0xF800, 0x07E0, 0x001F, 0xFFFF}, {0x0841, 0x8410, 0x0020, 0x0001}};
  BmpLayout f565{4, 2, 16, 3, false, {}, {0xF800, 0x07E0, 0x001F}, PackBmpRows(w565, 16), 40};
  // The fourth mask covers alpha, which must not reach the picture: pixel 0xF000 has only alpha
  // bits and shows as opaque black. Four bits are widened by 16, so 0x0123 becomes 0x102030.
  BmpLayout f444{
      4,
      2,
      16,
      3,
      false,
      {},
      {0x0F00, 0x00F0, 0x000F, 0xF000},
      PackBmpRows({{0x0F00, 0x00F0, 0x000F, 0x0FFF}, {0x0111, 0x0888, 0xF000, 0x0123}}, 16)};
  // Red is the low byte here, so 0x00123456 has red 0x56, green 0x34 and blue 0x12 and shows as
  // 0x563412. The stored alphas, 0x80 and 0, are both replaced by full opacity.
  BmpLayout swapped{2,
                    1,
                    32,
                    3,
                    false,
                    {},
                    {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
                    PackBmpRows({{0x80FF0000, 0x00123456}}, 32),
                    108};
  // The last pixel, 0x20080200, holds 0x200 in each channel; dropping the two low bits gives 0x80.
  // Taking the low 8 bits instead would give 0.
  BmpLayout ten{4,
                1,
                32,
                3,
                false,
                {},
                {0x3FF00000, 0x000FFC00, 0x000003FF},
                PackBmpRows({{0x3FF00000, 0x000FFC00, 0x000003FF, 0x20080200}}, 32)};
  // The filler is 0xAA so that a decoder ignoring the offset would start with grey 0xAAAAAA
  // pixels.
  BmpLayout gap{3, 2, 24, 0, false, {}, {}, std::string(6, '\xAA') + rgb24};
  // 14 bytes of file header, 40 of picture header, then the six filler bytes: the pixels start at
  // byte 60.
  gap.offset = 14 + 40 + 6;
  BmpLayout early{3, 2, 24, 0, false, {}, {}, rgb24};
  early.offset = 0;
  BmpLayout top8{4, 2, 8, 0, true, P256, {}, PackBmpRows(idx8, 8, true)};
  // The bits follow from the compression: 1 goes with 8 bits a pixel, 2 with 4. The mismatched
  // pairs are built separately, among the cases that fail.
  auto rle = [&](int w, int h, int compression, std::string codes, bool top_down = false) {
    return MakeBmp(
        {w, h, compression == 1 ? 8 : 4, compression, top_down, P16, {}, std::move(codes)});
  };
  // Cut at 54 + 11, the bottom row has its 9 pixel bytes and 2 of its 3 padding bytes, and shows.
  // Cut at 54 + 20, the upper row has 8 of its 9 pixel bytes, and all of it is expected black: a
  // row held in part is not shown in part.
  BmpLayout cut24{3, 2, 24, 0, false, {}, {}, rgb24};
  // Five bytes are the whole bottom row, 5 6 7 8, and the first index of the top one. That lone
  // index 1 is not shown; the row is colour 0 throughout.
  BmpLayout cut8{4,     2,   8,  0,
                 false, P16, {}, PackBmpRows({{1, 2, 3, 4}, {5, 6, 7, 8}}, 8).substr(0, 5)};

  // The run codes build rows from the bottom up. In the jump case, one pixel of colour 1 leaves
  // the position at x = 1; the jump of 2 across and 1 up leads to x = 3 in the second row, where
  // only one of the two pixels of colour 2 fits. In the RLE4 case, five pixels fill 12 34 50, and
  // a fourth byte pads them to an even count before the next code is read.
  std::vector<FileCase> cases = {
      Loads("1 bit, old 12-byte header", MakeBmp(old1), Coloured({0x102030, 0xF0E0D0}, bits1)),
      Loads("8 bit, old header, 3-byte colours", MakeBmp(old8), Coloured(P256, idx8)),
      Loads("24 bit, old header", MakeBmp(old24), Opaque(kRgb)),
      Loads("24 bit, rows of 7: four pixels at a time, then the rest", MakeBmp(wide),
            Opaque(wide_rgb)),
      Loads("24 bit, 64-byte header", MakeBmp(os2v2), Opaque(kRgb)),
      Loads("4 bit with 20 colours listed", MakeBmp(twenty),
            Coloured(Palette(20), {{0, 1, 2, 15}, {3, 4, 5, 6}})),
      Loads("8 bit, 6 colours: an index past them is black", MakeBmp(six),
            Coloured(Palette(6), {{0, 1, 2, 200}, {3, 4, 5, 6}})),
      Loads("1 bit with one colour listed", MakeBmp(one), Coloured({0x112233}, bits1)),
      // Narrow channels are widened as the system's own drawing does: 5 bits x 8, 6 bits x 4.
      Loads("16 bit, 5-6-5 masks after a 40-byte header", MakeBmp(f565),
            {{0xFFF80000, 0xFF00FC00, 0xFF0000F8, 0xFFF8FCF8},
             {0xFF080808, 0xFF808080, 0xFF000400, 0xFF000008}}),
      Loads("16 bit, 4-4-4 and alpha, version 5 header", MakeBmp(f444),
            {{0xFFF00000, 0xFF00F000, 0xFF0000F0, 0xFFF0F0F0},
             {0xFF101010, 0xFF808080, 0xFF000000, 0xFF102030}}),
      Loads("32 bit, red and blue swapped, version 4 header", MakeBmp(swapped),
            {{0xFF0000FF, 0xFF563412}}),
      Loads("32 bit, 10 bits a channel: their top 8 bits", MakeBmp(ten),
            {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080}}),
      Loads("pixels further on than the headers", MakeBmp(gap), Opaque(kRgb)),
      Loads("an offset into the headers: the pixels follow them", MakeBmp(early), Opaque(kRgb)),
      Loads("8 bit, top-down", MakeBmp(top8), Coloured(P256, idx8)),
      Loads("RLE8, top-down",
            rle(4, 2, 1, std::string("\x04\x01\x00\x00\x04\x02\x00\x01", 8), true),
            Coloured(P16, {{1, 1, 1, 1}, {2, 2, 2, 2}})),
      Loads("RLE8, a run past the row's end stays in its row",
            rle(4, 3, 1, std::string("\x02\x01\x00\x00\x06\x02\x00\x00\x03\x03\x00\x01", 12)),
            Coloured(P16, {{3, 3, 3, 0}, {2, 2, 2, 2}, {1, 1, 0, 0}})),
      // The two pixels past the row look like an end mark; they are pixels all the same.
      Loads(
          "RLE8, an absolute run past the row's end: its bytes are skipped",
          rle(4, 2, 1, std::string("\x00\x06\x01\x02\x03\x04\x00\x01\x00\x00\x02\x05\x00\x01", 14)),
          Coloured(P16, {{5, 5, 0, 0}, {1, 2, 3, 4}})),
      Loads("RLE8, a jump leaves colour 0 behind",
            rle(4, 3, 1, std::string("\x01\x01\x00\x02\x02\x01\x02\x02\x00\x01", 10)),
            Coloured(P16, {{0, 0, 0, 0}, {0, 0, 0, 2}, {1, 0, 0, 0}})),
      Loads("RLE8, a jump past the top ends the picture",
            rle(4, 3, 1, std::string("\x01\x01\x00\x02\x01\x07\x02\x02\x00\x01", 10)),
            Coloured(P16, {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}})),
      Loads(
          "RLE4, odd absolute run and its padding",
          rle(6, 2, 2, std::string("\x00\x05\x12\x34\x50\x00\x01\x07\x00\x00\x06\xAB\x00\x01", 14)),
          Coloured(P16, {{10, 11, 10, 11, 10, 11}, {1, 2, 3, 4, 5, 0}})),
      Loads("RLE8 cut inside an absolute run shows what it holds",
            rle(4, 2, 1, std::string("\x04\x01\x00\x00\x00\x04\x03", 7)),
            Coloured(P16, {{3, 0, 0, 0}, {1, 1, 1, 1}})),
      Loads("RLE8 without an end mark", rle(4, 2, 1, std::string("\x04\x01\x00\x00\x02\x02", 6)),
            Coloured(P16, {{2, 2, 0, 0}, {1, 1, 1, 1}})),
      Loads("24 bit cut in a row's padding: the row shows", MakeBmp(cut24).substr(0, 54 + 11),
            Stacked(Black(3, 1), Opaque({kRgb[1]}))),
      Loads("24 bit cut in a row's pixels: black from there", MakeBmp(cut24).substr(0, 54 + 20),
            Stacked(Black(3, 1), Opaque({kRgb[1]}))),
      Loads("8 bit cut in a row: colour 0 from there", MakeBmp(cut8),
            Coloured(P16, {{0, 0, 0, 0}, {5, 6, 7, 8}})),
  };

  // Headers that are no picture, or too large a one.
  auto with = [&](auto change) {
    // A layout that would load, rebuilt for each call, so that the error comes from what the
    // change did and nothing carries over to the next case.
    BmpLayout layout{3, 2, 24, 0, false, {}, {}, rgb24};
    change(layout);
    return MakeBmp(layout);
  };
  const std::string incorrect = "Image incorrecte";
  const std::string too_large = "Image trop grande";
  // Three masks of 4 bytes should follow the 40-byte header; only 6 of those 12 bytes are kept.
  std::string masks_cut = MakeBmp(f565).substr(0, 14 + 40 + 6);
  // Six colours take 24 bytes, and this keeps 23. A sibling case keeps all 24 and still fails,
  // because no pixel byte follows.
  std::string colours_cut = MakeBmp(six).substr(0, 14 + 40 + 4 * 6 - 1);
  // The size cases fix an order of checks. Width -3 is incorrect but -40000 is too large, so the
  // magnitude is judged before the sign, and INT_MIN has no positive counterpart in an int. 32768
  // x 1 has few pixels, so a side has a limit of its own, while 16384 x 16385 is one row over the
  // pixel limit.
  const std::vector<FileCase> bad = {
      Fails("BM and 24 bytes", with([](BmpLayout&) {}).substr(0, 25), incorrect),
      Fails("header cut", with([](BmpLayout&) {}).substr(0, 40), incorrect),
      Fails("headers and nothing more", with([](BmpLayout& l) { l.data.clear(); }), incorrect),
      Fails("colour table cut", colours_cut, incorrect),
      Fails("colour table, then the end", MakeBmp(six).substr(0, 14 + 40 + 4 * 6), incorrect),
      Fails("bit-field masks cut", masks_cut, incorrect),
      Fails("16-byte header", with([](BmpLayout& l) { l.header_size = 16; }), incorrect),
      Fails("52-byte header", with([](BmpLayout& l) { l.header_size = 52; }), incorrect),
      Fails("200-byte header", with([](BmpLayout& l) { l.header_size = 200; }), incorrect),
      Fails("2 bits a pixel", with([](BmpLayout& l) { l.bits = 2; }), incorrect),
      Fails("64 bits a pixel", with([](BmpLayout& l) { l.bits = 64; }), incorrect),
      Fails("2 planes", with([](BmpLayout& l) { l.planes = 2; }), incorrect),
      Fails("JPEG inside", with([](BmpLayout& l) { l.compression = 4; }), incorrect),
      Fails("PNG inside", with([](BmpLayout& l) { l.compression = 5; }), incorrect),
      Fails("RLE8 at 4 bits",
            with([](BmpLayout& l) { l.bits = 4, l.compression = 1, l.palette = Palette(16); }),
            incorrect),
      Fails("RLE4 at 8 bits",
            with([](BmpLayout& l) { l.bits = 8, l.compression = 2, l.palette = Palette(16); }),
            incorrect),
      Fails("bit fields at 24 bits", with([](BmpLayout& l) {
              // These are ordinary masks for 8-bit channels, which leaves the 24 bits a pixel as
              // the only reason to refuse.
              l.compression = 3, l.masks = {0xFF0000, 0xFF00, 0xFF};
            }),
            incorrect),
      Fails("257 colours",
            with([](BmpLayout& l) { l.bits = 8, l.palette = Palette(256), l.colours_used = 257; }),
            incorrect),
      Fails("2^31 colours", with([](BmpLayout& l) {
              // At 4 bytes a colour this count gives a table size beyond 32 bits. The count has to
              // be refused before it is multiplied or used to reserve memory; the file itself
              // holds six colours.
              l.bits = 8, l.palette = Palette(6), l.colours_used = 0x7FFFFFFF;
            }),
            incorrect),
      Fails("width 0", with([](BmpLayout& l) { l.width = 0; }), incorrect),
      Fails("width -3", with([](BmpLayout& l) { l.width = -3; }), incorrect),
      Fails("height 0", with([](BmpLayout& l) { l.height = 0; }), incorrect),
      Fails("width -40000", with([](BmpLayout& l) { l.width = -40000; }), too_large),
      Fails("height INT_MIN", with([](BmpLayout& l) { l.height = INT_MIN; }), too_large),
      Fails("32768 x 1", with([](BmpLayout& l) { l.width = 32768, l.height = 1; }), too_large),
      Fails("16384 x 16385", with([](BmpLayout& l) { l.width = 16384, l.height = 16385; }),
            too_large),
      Fails("old header 65535 rows high",
            with([](BmpLayout& l) { l.header_size = 12, l.height = 65535; }), too_large),
      // The size is read first: too large whatever else is wrong.
      Fails("7 bits a pixel at 40000 x 40000",
            with([](BmpLayout& l) { l.bits = 7, l.width = l.height = 40000; }), too_large),
  };
  cases.insert(cases.end(), bad.begin(), bad.end());
  return cases;
}

// The copy is changed and the caller's bytes stay as they were. `at` is not checked and must lie
// inside the string.
std::string Patched(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// Gives the position of the 0xFF byte, so the code is at +1, the segment's length at +2 and its
// body at +4. In a frame header +4 is therefore the sample precision. The search starts past byte
// 0 and then past each match. Ask only for a marker the file holds, since callers use the position
// unchecked.
std::size_t MarkerAt(const std::string& jpeg, char code, int nth = 1) {
  std::size_t at = 0;
  for (int i = 0; i < nth; ++i) at = jpeg.find(std::string("\xFF") + code, at + 1);
  return at;
}

// Levels go block by block, left to right and then down, with one value per component. Blocks past
// the end of the list repeat its last entry, so a single entry makes a uniform picture.
FlatJpeg Flat(int w, int h, int components, std::vector<std::vector<int>> levels) {
  FlatJpeg layout;
  layout.width = w;
  layout.height = h;
  layout.components = components;
  layout.levels = std::move(levels);
  return layout;
}

// 32 x 32 flat quarters, as CMYK bytes (inverted: 255 is no ink), and the
// colours they show.
const std::uint32_t kInkQuarters[4] = {0x00FFFFFF, 0xFF00FFC0, 0xFFFF0080, 0xFFFFFF40};
// Each channel is its ink byte times K / 255, with K in the low byte. For 0xFF00FFC0, K is 0xC0:
// red 255 x 192 / 255 = 0xC0, green 0, blue 0xC0.
const std::uint32_t kShownQuarters[4] = {0x00FFFF, 0xC000C0, 0x808000, 0x404040};

// Pass false for what goes into the compressor: in the ink colours the top byte is cyan, and
// setting it to 0xFF would wipe that out. Pass true for the pixels expected back.
PixelRows Quarters(const std::uint32_t (&q)[4], bool opaque) {
  PixelRows rows(64, std::vector<std::uint32_t>(64));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) rows[y][x] = (opaque ? kOpaque : 0) | q[(y / 32) * 2 + x / 32];
  return rows;
}

std::vector<FileCase> JpegCases() {
  using Model = JpegOptions::Model;
  FlatJpeg rgb = Flat(24, 8, 3, {{255, 0, 0}, {0, 128, 255}, {12, 34, 56}});
  // With the marker and no transform, the three components are taken as red, green and blue as
  // they stand. Read as YCbCr, {255, 0, 0} would not come out as pure red.
  rgb.adobe_marker = true;
  FlatJpeg cmyk = Flat(
      32, 8, 4, {{0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 128}});
  cmyk.adobe_marker = true;
  // Same samples and same expected colours as the file with the marker, so the inversion cannot
  // depend on the marker being there.
  FlatJpeg cmyk_plain = cmyk;
  cmyk_plain.adobe_marker = false;
  // YCCK: C, M and Y are 255 - Y where Cb and Cr are neutral; shown as K * (255 - Y) / 255.
  FlatJpeg ycck = Flat(24, 8, 4, {{55, 128, 128, 255}, {0, 128, 128, 128}, {255, 128, 128, 255}});
  ycck.adobe_marker = true;
  // In the Adobe marker, 2 says YCCK; without it, four components would be shown as CMYK. The
  // first block gives 255 x (255 - 55) / 255 = 200, the second 128 x 255 / 255 = 128, the third 0.
  ycck.adobe_transform = 2;
  FlatJpeg progressive = Flat(16, 16, 1, {{10}, {80}, {150}, {220}});
  progressive.progressive = true;
  FlatJpeg progressive_ycc = Flat(16, 8, 3, {{40, 128, 128}, {200, 128, 128}});
  progressive_ycc.progressive = true;
  FlatJpeg cut = Flat(64, 16, 1, {{10}, {60}, {110}, {160}, {210}});
  // A row of this picture is eight blocks, so the data stops inside the first of two block rows
  // and the second is never reached.
  cut.coded_blocks = 5;
  // A DC scan alone is smoothed across its blocks; flat 128 stays flat.
  FlatJpeg progressive_cut = Flat(16, 24, 1, {{128}});
  progressive_cut.progressive = true;
  // Only the first of three block rows is coded. The second is still expected at 128, which is
  // also what a block with no coefficients decodes to; black starts at the third.
  progressive_cut.coded_blocks = 2;
  // Many scans: the DC scan over and over, as a crafted file may hold it.
  std::string scans = MakeFlatJpeg(progressive);
  // Takes off the two-byte end-of-image marker, so that further scans can follow.
  scans.resize(scans.size() - 2);
  // Everything from the first scan header to the end, header included, so that each copy is a
  // complete scan.
  const std::string scan = scans.substr(MarkerAt(scans, '\xDA'));
  // With what the file already holds, 500 copies bring the total past the limit of 500 scans.
  for (int i = 0; i < 500; ++i) scans += scan;
  // The end marker is put back so that the file is complete, and the number of scans is all there
  // is to refuse.
  scans += "\xFF\xD9";
  // Exif orientations where rows go through a strip: CMYK, and turned pictures.
  enum : int {
    a = 10,
    b = 40,
    c = 70,
    d = 100,
    e = 130,
    f = 160,
    g = 190,
    h = 220,
    i = 235,
    j = 250
  };
  // Two blocks across and five down, in a picture of 16 x 40: rows ab, cd, ef, gh, ij. Orientation
  // 6 turns it clockwise, so the left column read upwards becomes the top row, i g e c a, and the
  // picture becomes 40 x 16.
  const std::vector<std::vector<int>> tall = {{a}, {b}, {c}, {d}, {e}, {f}, {g}, {h}, {i}, {j}};
  // Turns grey levels into inverted CMYK: 255 is no cyan, magenta or yellow ink, and K carries the
  // level. The result is 255 x K / 255, the level itself, so these cases can expect plain grey
  // blocks.
  auto inks = [](const std::vector<std::vector<int>>& k) {
    std::vector<std::vector<int>> out;
    for (const auto& level : k) out.push_back({255, 255, 255, level[0]});
    return out;
  };
  FlatJpeg cmyk_square = Flat(16, 16, 4, inks({{a}, {b}, {c}, {d}}));
  cmyk_square.adobe_marker = true;
  FlatJpeg cmyk_tall = Flat(16, 40, 4, inks(tall));
  cmyk_tall.adobe_marker = true;
  FlatJpeg progressive_tall = Flat(16, 40, 3, {});
  // Chroma of 128 is neutral, so the first component alone sets the grey shown.
  for (const auto& level : tall) progressive_tall.levels.push_back({level[0], 128, 128});
  progressive_tall.progressive = true;
  // Top quality and full-resolution chroma keep the compressor's rounding small enough for the
  // tolerance of 2 these cases are given.
  const JpegOptions exact_ink{
      .model = Model::Cmyk, .quality = 100, .progressive = true, .luma_h = 1, .luma_v = 1};
  JpegOptions exact_ycck = exact_ink;
  exact_ycck.model = Model::Ycck;
  // Turned off so that the two compressor-written four-component files cover one progressive and
  // one sequential decode.
  exact_ycck.progressive = false;
  // Needs a file with more than one scan, because the cut falls in the header of the second, after
  // its marker, length and component count. The headers before the first scan remain complete, so
  // only a full decode fails.
  const std::string later_scans = JpegBytes(Quarters(kShownQuarters, false), {.progressive = true});

  const std::string incorrect = "Image incorrecte";
  // A file that would load, which the damaged cases then patch or cut. Its first table is cut 10
  // bytes after its marker starts, before the table ends.
  const std::string base = MakeFlatJpeg(Flat(16, 8, 3, {{128, 128, 128}}));
  // In the 65500 x 8 case the side fits JPEG's 16-bit size field and the picture has only 524,000
  // pixels, so it is refused for the length of its side. The two failures marked as found later
  // are those whose headers read normally.
  return {
      Loads("greyscale", MakeFlatJpeg(Flat(32, 8, 1, {{0}, {100}, {200}, {255}})),
            GreyBlocks({{0, 100, 200, 255}})),
      Loads("YCbCr", MakeFlatJpeg(Flat(16, 8, 3, {{30, 128, 128}, {220, 128, 128}})),
            GreyBlocks({{30, 220}})),
      Loads("RGB, Adobe marker without transform", MakeFlatJpeg(rgb),
            ColourBlocks({{0xFF0000, 0x0080FF, 0x0C2238}})),
      Loads("CMYK, inverted, Adobe marker", MakeFlatJpeg(cmyk),
            ColourBlocks({{0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808080}})),
      Loads("CMYK without an Adobe marker: inverted all the same", MakeFlatJpeg(cmyk_plain),
            ColourBlocks({{0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808080}})),
      Loads("YCCK", MakeFlatJpeg(ycck), GreyBlocks({{200, 128, 0}})),
      Loads("progressive greyscale", MakeFlatJpeg(progressive), GreyBlocks({{10, 80}, {150, 220}})),
      Loads("progressive YCbCr", MakeFlatJpeg(progressive_ycc), GreyBlocks({{40, 200}})),
      // The rest of the row band the data ran out in is libjpeg's: the block
      // the fill bits gave, then flat grey.
      Loads("cut inside its scan: black where the data never reached", MakeFlatJpeg(cut),
            Stacked(GreyBlocks({{10, 60, 110, 160, 210, 210, 128, 128}}), Black(64, 8))),
      Loads("progressive, cut inside its first scan", MakeFlatJpeg(progressive_cut),
            Stacked(GreyBlocks({{128, 128}, {128, 128}}), Black(16, 8))),
      Loads("CMYK turned half round (orientation 3)",
            WithMarker(MakeFlatJpeg(cmyk_square), ExifMarker(3)), GreyBlocks({{d, c}, {b, a}})),
      Loads("CMYK over several strips, orientation 7",
            WithMarker(MakeFlatJpeg(cmyk_tall), ExifMarker(7, false)),
            GreyBlocks({{j, h, f, d, b}, {i, g, e, c, a}})),
      Loads("greyscale over several strips, orientation 6",
            WithMarker(MakeFlatJpeg(Flat(16, 40, 1, tall)), ExifMarker(6)),
            GreyBlocks({{i, g, e, c, a}, {j, h, f, d, b}})),
      Loads("progressive over several strips, orientation 8",
            WithMarker(MakeFlatJpeg(progressive_tall), ExifMarker(8)),
            GreyBlocks({{b, d, f, h, j}, {a, c, e, g, i}})),
      Loads("CMYK, progressive, by the compressor",
            JpegBytes(Quarters(kInkQuarters, false), exact_ink), Quarters(kShownQuarters, true), 2),
      Loads("YCCK by the compressor", JpegBytes(Quarters(kInkQuarters, false), exact_ycck),
            Quarters(kShownQuarters, true), 2),

      Fails("no marker after the start of image",
            std::string("\xFF\xD8\x00\x00", 4) + base.substr(2), incorrect),
      Fails("the start of image alone", "\xFF\xD8\xFF", incorrect),
      Fails("12-bit samples", Patched(base, MarkerAt(base, '\xC0') + 4, 12), incorrect),
      Fails("lossless", Patched(base, MarkerAt(base, '\xC0') + 1, '\xC3'), incorrect),
      Fails("two components", MakeFlatJpeg(Flat(16, 8, 2, {{50, 100}})), incorrect),
      Fails("width 0", MakeFlatJpeg(Flat(0, 8, 1, {{50}})), incorrect),
      Fails("cut inside a table", base.substr(0, MarkerAt(base, '\xC4') + 10), incorrect),
      Fails("65500 x 8", MakeFlatJpeg(Flat(65500, 8, 1, {{50}})), "Image trop grande"),
      Fails("more than 500 scans", scans, incorrect, true),
      Fails("progressive, cut inside the header of a later scan",
            later_scans.substr(0, MarkerAt(later_scans, '\xDA', 2) + 5), incorrect, true),
  };
}

// Files that start as neither BMP nor JPEG. The empty one and the single "B" are shorter than a
// signature, so they must give the usual error and not be judged by bytes that were never read.
std::vector<FileCase> OtherCases() {
  const std::string incorrect = "Image incorrecte";
  return {
      Fails("empty", "", incorrect),
      Fails("text", "Liste des courses\r\npain, lait\r\n", incorrect),
      Fails("PNG", MakePng(4, 4, 0x336699), incorrect),
      Fails("GIF", std::string("GIF89a\x04\x00\x04\x00\x80\x00\x00", 13), incorrect),
      Fails("B alone", "B", incorrect),
  };
}

// Both tests go through this one list, so a case added to any of the three groups is checked by a
// full decode and by its headers alone.
std::vector<FileCase> AllCases() {
  std::vector<FileCase> all = BmpCases();
  for (auto more : {JpegCases(), OtherCases()}) all.insert(all.end(), more.begin(), more.end());
  return all;
}

::testing::AssertionResult Matches(const Outcome& got, const FileCase& c, const std::string& name) {
  // A tolerance matters only when the case should load and did. An error on either side goes to
  // the exact comparison, so an unexpected error is reported with its text.
  if (!c.error.empty() || !got.error.empty() || c.tolerance == 0) {
    // The decoder ends its message with the file's name, so the wanted text becomes, for instance,
    // "Image incorrecte : f12".
    const Outcome want{c.pixels, c.error.empty() ? "" : c.error + " : " + name};
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << "\nwanted " << want;
  }
  // The row counts are compared first: once they match, the picture has a first row and
  // `pixels[0]` can be read.
  if (got.pixels.size() != c.pixels.size() || got.pixels[0].size() != c.pixels[0].size())
    return ::testing::AssertionFailure() << "got " << got;
  for (std::size_t y = 0; y < c.pixels.size(); ++y)
    for (std::size_t x = 0; x < c.pixels[y].size(); ++x)
      for (const int shift : {24, 16, 8, 0}) {
        // Both channels become int before the subtraction; as unsigned values, 3 - 5 would wrap to
        // a huge number instead of -2.
        const int diff =
            int((got.pixels[y][x] >> shift) & 0xFF) - int((c.pixels[y][x] >> shift) & 0xFF);
        if (std::abs(diff) > c.tolerance)
          return ::testing::AssertionFailure() << "at " << x << ", " << y << ": " << std::hex
                                               << got.pixels[y][x] << " for " << c.pixels[y][x];
      }
  return ::testing::AssertionSuccess();
}

// Reads of 1 to 13 bytes.
class ShortReads final : public ByteReader {
 public:
  // Keeps a reference and not a copy, so the string must outlive the reader.
  explicit ShortReads(const std::string& bytes) : bytes_(bytes) {}
  // Returns fewer bytes than asked for long before the end, which a ByteReader may do; a decoder
  // that takes one short read for the end of the file would fail here. With a non-zero request, 0
  // is returned only at the end.
  std::size_t Read(void* into, std::size_t max_bytes) override {
    // Runs 1, 2, up to 13, then 1 again, so the breaks fall at shifting places in headers, tables
    // and rows.
    step_ = step_ % 13 + 1;
    // `at_` grows only by what was available, so it never passes the size and the subtraction
    // cannot wrap.
    const std::size_t n = std::min({max_bytes, bytes_.size() - at_, step_});
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
  std::size_t step_ = 0;
};

TEST(PictureFiles, EachGivesItsPixelsOrItsError) {
  const std::vector<FileCase> cases = AllCases();
  TempDir folder;
  for (std::size_t i = 0; i < cases.size(); ++i)
    folder.Write("f" + std::to_string(i), cases[i].bytes);
  // One decoder reads all the files in turn, so anything a failed file left behind in it would
  // show in a later case.
  const auto decoder = MakePictureDecoder(RealFileOpener());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const FileCase& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::string name = "f" + std::to_string(i);
    Outcome from_file;
    try {
      // If this throws, the assignment does not happen: the pixels stay empty and only the error
      // is set, as a failing case expects.
      from_file.pixels = RowsOf(*decoder->Decode(folder.File(name), name));
    } catch (const RuntimeError& e) {
      from_file.error = e.what();
    }
    EXPECT_TRUE(Matches(from_file, c, name));
    // The other two ways of reading are compared exactly with the file's outcome, even where the
    // case has a tolerance: the same bytes must decode to the same pixels. They get the same name
    // because it is part of the error.
    EXPECT_EQ(DecodeBytes(c.bytes, name), from_file);
    ShortReads trickle(c.bytes);
    EXPECT_EQ(Decode(trickle, name), from_file) << "read in short pieces";
  }
}

TEST(PictureFiles, HeadersAloneGiveTheSizeOrTheSameError) {
  for (const FileCase& c : AllCases()) {
    SCOPED_TRACE(c.what);
    MemoryByteReader in(c.bytes);
    try {
      const PictureHeader header = ReadPictureHeader(in, "x");
      // Headers may read without error in two kinds of case: the picture loads, or its damage lies
      // further on.
      EXPECT_TRUE(c.error.empty() || c.found_later) << "no error from the headers";
      if (c.error.empty()) {
        // The pixels are upright, so for a turned JPEG stored as 16 x 40 the header must already
        // say 40 x 16. A top-down BMP must likewise give a positive height.
        EXPECT_EQ(header.width, int(c.pixels[0].size()));
        EXPECT_EQ(header.height, int(c.pixels.size()));
        // One byte is enough to tell the formats apart, since only cases that load get here and
        // they start with "BM" or 0xFF.
        EXPECT_EQ(header.format, c.bytes[0] == 'B' ? PictureFormat::Bmp : PictureFormat::Jpeg);
      }
    } catch (const RuntimeError& e) {
      EXPECT_FALSE(c.found_later);
      // This also catches a case that should load but threw: its error is empty, so the text
      // wanted is just " : x", which the decoder's message would not match.
      EXPECT_EQ(std::string(e.what()), c.error + " : x");
    }
  }
}

}  // namespace
}  // namespace lumivel::test
