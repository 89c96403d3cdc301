#pragma once
// A tiny bitmap font of the tools' own, 5 x 8 glyphs (7 rows above the
// baseline, one below for the descenders): the digits and the letters of the
// transitions' French names, accents included.

#include <cstdint>
#include <string_view>

#include "tests/support/rgb_image_fixture.h"

namespace lumivel::tools {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 8;
inline constexpr int kGlyphAdvance = 6;  // one blank column between letters

bool HasGlyph(char32_t c);

// Width and height of the UTF-8 text at `scale` pixels per dot, the blank
// column after the last letter left out. Throws std::invalid_argument for a
// character the font lacks or text that is not UTF-8.
int TextWidth(std::string_view text, int scale);
inline int TextHeight(int scale) { return kGlyphHeight * scale; }

// Draws the text with its top-left corner at (x, y), clipped to the image.
void DrawText(test::RgbImage& image, int x, int y, std::string_view text, int scale,
              std::uint32_t colour);

}  // namespace lumivel::tools
