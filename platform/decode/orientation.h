#pragma once
// Exif orientations: how a stored picture is turned or mirrored to be shown
// upright. 1 is as stored; 5 to 8 swap width and height.

#include <cstddef>
#include <cstdint>

namespace lumivel::decode {

// The orientation an APP1 marker's data gives: 1 to 8 for an Exif block (1
// where its tag is missing or damaged), 0 for data that is no Exif block.
int ExifOrientation(const unsigned char* data, std::size_t size);

inline bool SwapsSides(int orientation) { return orientation >= 5; }

// For orientations 1 to 4 every stored row is one upright row: this one,
// reversed where MirrorsRows.
inline std::uint32_t* UprightRow(int orientation, int y, int width, int height,
                                 std::uint32_t* upright) {
  const bool flipped = orientation == 3 || orientation == 4;
  return upright + std::size_t(flipped ? height - 1 - y : y) * std::size_t(width);
}
inline bool MirrorsRows(int orientation) { return orientation == 2 || orientation == 3; }

// Places stored rows y0 .. y0 + count - 1 (`rows`, `width` pixels each) of a
// width x height picture where the orientation puts them in `upright`.
void PlaceRows(int orientation, const std::uint32_t* rows, int count, int y0, int width, int height,
               std::uint32_t* upright);

}  // namespace lumivel::decode
