// The Exif orientation as cameras write it, and as damaged or odd files hold
// it: each gives the picture a clean tag of the orientation it stands for
// gives, and anything unreadable is orientation 1, the picture as stored.

#include <gtest/gtest.h>

#include "tests/platform/decode/decode_fixture.h"

namespace lumivel::test {
namespace {

struct Entry {
  int tag;
  int type;  // 3 SHORT, 4 LONG, 2 ASCII
  std::uint32_t count;
  std::uint32_t value;
};

struct Tiff {
  bool big_endian = true;
  std::vector<Entry> entries;
  std::uint32_t directory = 8;  // where the first directory starts
  int claimed_entries = -1;     // -1: as many as there are
  int magic = 42;
  std::string order = "";  // "MM" or "II" as big_endian says
};

std::string Bytes(const Tiff& t) {
  std::string s = t.order.empty() ? (t.big_endian ? "MM" : "II") : t.order;
  auto u16 = [&](std::uint32_t v) {
    const char hi = char(v >> 8), lo = char(v & 0xFF);
    s += t.big_endian ? hi : lo;
    s += t.big_endian ? lo : hi;
  };
  auto u32 = [&](std::uint32_t v) {
    u16(t.big_endian ? v >> 16 : v & 0xFFFF);
    u16(t.big_endian ? v & 0xFFFF : v >> 16);
  };
  u16(std::uint32_t(t.magic));
  u32(t.directory);
  u16(std::uint32_t(t.claimed_entries >= 0 ? t.claimed_entries : int(t.entries.size())));
  for (const Entry& e : t.entries) {
    u16(std::uint32_t(e.tag));
    u16(std::uint32_t(e.type));
    u32(e.count);
    if (e.type == 3) {
      u16(e.value);  // a SHORT sits in the first half of the value field
      u16(0);
    } else {
      u32(e.value);
    }
  }
  u32(0);
  return s;
}

std::string Marker(int code, const std::string& body) {
  std::string m = "\xFF";
  m += char(code);
  m += char((body.size() + 2) >> 8);
  m += char((body.size() + 2) & 0xFF);
  return m + body;
}

std::string App1(const Tiff& t) { return Marker(0xE1, std::string("Exif\0\0", 6) + Bytes(t)); }

const Entry kMake{0x010F, 2, 6, 0x1A};
Entry Orientation(std::uint32_t value) { return {0x0112, 3, 1, value}; }

struct ExifCase {
  std::string what;
  std::string markers;  // put right after the start of image
  int orientation;      // the one they stand for
};

std::vector<ExifCase> Cases() {
  Tiff cut{true, {Orientation(6)}};
  std::string cut_block =
      Marker(0xE1, std::string("Exif\0\0", 6) + Bytes(cut).substr(0, 8 + 2 + 7));
  return {
      {"big-endian, 6", App1({true, {Orientation(6)}}), 6},
      {"little-endian, 8", App1({false, {Orientation(8)}}), 8},
      {"after other tags", App1({false, {kMake, {0x0110, 2, 8, 0x30}, Orientation(3)}}), 3},
      {"a LONG, not a SHORT", App1({true, {{0x0112, 4, 1, 6}}}), 1},
      {"no value", App1({true, {{0x0112, 3, 0, 6}}}), 1},
      {"value 9", App1({true, {Orientation(9)}}), 1},
      {"value 0", App1({true, {Orientation(0)}}), 1},
      {"the directory past the block", App1({true, {Orientation(6)}, 4000}), 1},
      {"the directory at 0xFFFFFFFF", App1({true, {Orientation(6)}, 0xFFFFFFFF}), 1},
      {"more entries claimed than held: those held count", App1({true, {Orientation(7)}, 8, 500}),
       7},
      {"the block ends inside the entry", cut_block, 1},
      {"TIFF magic 43", App1({true, {Orientation(6)}, 8, -1, 43}), 1},
      {"byte order XX", App1({true, {Orientation(6)}, 8, -1, 42, "XX"}), 1},
      {"Exif without its two zero bytes", Marker(0xE1, "Exif" + Bytes({true, {Orientation(6)}})),
       1},
      {"Exif alone", Marker(0xE1, std::string("Exif\0\0", 6)), 1},
      {"in an APP2 marker",
       Marker(0xE2, std::string("Exif\0\0", 6) + Bytes({true, {Orientation(6)}})), 1},
      {"after an XMP block",
       Marker(0xE1, "http://ns.adobe.com/xap/1.0/") + App1({true, {Orientation(6)}}), 6},
      {"two Exif blocks: the first",
       App1({true, {Orientation(5)}}) + App1({true, {Orientation(7)}}), 5},
  };
}

TEST(ExifOrientation, EachTagGivesThePictureItStandsFor) {
  FlatJpeg layout;
  layout.width = 24;
  layout.height = 16;
  layout.levels = {{10}, {60}, {110}, {160}, {210}, {250}};
  const std::string stored = MakeFlatJpeg(layout);
  for (const ExifCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const Outcome got = DecodeBytes(WithMarker(stored, c.markers), "photo.jpg");
    const Outcome clean = DecodeBytes(
        c.orientation == 1 ? stored : WithMarker(stored, ExifMarker(c.orientation)), "photo.jpg");
    ASSERT_TRUE(clean.error.empty()) << clean.error;
    EXPECT_EQ(got, clean);
    const std::string tagged = WithMarker(stored, c.markers);
    MemoryByteReader in(tagged);
    EXPECT_EQ(ReadPictureHeader(in, "photo.jpg").width, c.orientation >= 5 ? 16 : 24);
  }
}

}  // namespace
}  // namespace lumivel::test
