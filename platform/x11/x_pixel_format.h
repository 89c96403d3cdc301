#pragma once
// What a window's pixels are: the canvas's own, another TrueColor format that
// a put converts to, or one the program cannot fill.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>

namespace lumivel::x11 {

// How a window's pixels hold a colour, where its visual is TrueColor in 16 or
// 32 bits a pixel: the canvas's own (0xFFRRGGBB, least significant byte
// first) or one that each put converts to.
struct WindowPixelFormat {
  int bits_per_pixel = 32;
  int scanline_pad = 32;
  std::uint32_t red_mask = 0xFF0000, green_mask = 0xFF00, blue_mask = 0xFF;
  bool most_significant_first = false;

  bool IsCanvasFormat() const;
  // A canvas pixel in this format: each channel's top bits where it has fewer
  // than 8, widened where it has more.
  std::uint32_t Convert(std::uint32_t canvas_pixel) const;
  bool operator==(const WindowPixelFormat&) const = default;
};

// The format of a window of that visual and depth; nothing where it is not
// TrueColor in 16 or 32 bits a pixel (a palette, or 24-bit pixels packed in 3 bytes).
std::optional<WindowPixelFormat> FormatOfVisual(xcb_connection_t* connection, xcb_window_t root,
                                                xcb_visualid_t visual, int depth);

// Whether a window of that visual and depth takes the canvas's pixels as they
// are: TrueColor, 24 or 32 bits deep in 32-bit pixels, masks 0xFF0000 /
// 0xFF00 / 0xFF, least significant byte first. Else what it has instead, in a
// few words.
std::optional<std::string> UnfitVisual(xcb_connection_t* connection, xcb_window_t root,
                                       xcb_visualid_t visual, int depth);

}  // namespace lumivel::x11
