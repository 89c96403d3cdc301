/*
 * Works out how a visual lays out its pixels, from the setup data the server sent on connecting,
 * and turns canvas colours into that layout. FormatOfVisual yields a format that can be filled,
 * converted or not; Convert then runs a pixel through Channel once for each mask. UnfitVisual
 * applies the stricter test of the canvas's own layout and, where it fails, words what it found.
 */
#include "platform/x11/x_pixel_format.h"

#include <cstdio>

namespace lumivel::x11 {

namespace {

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

const xcb_screen_t* ScreenOfRoot(xcb_connection_t* c, xcb_window_t root) {
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
    if (it.data->root == root) return it.data;
  return nullptr;
}

// Searches every depth of the screen and does not tell under which one the visual was found.
const xcb_visualtype_t* FindVisual(const xcb_screen_t& screen, xcb_visualid_t id) {
  for (auto d = xcb_screen_allowed_depths_iterator(&screen); d.rem; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == id) return v.data;
  return nullptr;
}

// Bits per pixel come from here, not from the depth: pixels of depth 24 usually take 32 bits.
const xcb_format_t* PixmapFormat(xcb_connection_t* c, std::uint8_t depth) {
  for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth) return f.data;
  return nullptr;
}

// One channel of a canvas pixel (8 bits at `from`) into a mask's place.
std::uint32_t Channel(std::uint32_t pixel, int from, std::uint32_t mask) {
  // __builtin_ctz is undefined for 0.
  if (mask == 0) return 0;
  const std::uint32_t value = (pixel >> from) & 0xFF;
  const int shift = __builtin_ctz(mask);
  const int bits = __builtin_popcount(mask);
  // Mask 0x7E0 has 6 bits from bit 5, so 0x80 becomes 0x80 >> 2 = 0x20 and lands as 0x400. A
  // 10-bit mask scales instead, taking 255 to 1023, so full intensity stays full.
  const std::uint32_t wide =
      bits <= 8 ? value >> (8 - bits) : value * ((std::uint32_t(1) << bits) - 1) / 255;
  return (wide << shift) & mask;
}

bool ThirtyTwoBitPixels(xcb_connection_t* c, std::uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth) return f.data->bits_per_pixel == 32;
  return false;
}

}  // namespace

bool WindowPixelFormat::IsCanvasFormat() const {
  // The scanline pad is not compared: rows of 32-bit pixels end on a pad of 8, 16 or 32 bits
  // anyway.
  return bits_per_pixel == 32 && red_mask == 0xFF0000 && green_mask == 0xFF00 &&
         blue_mask == 0xFF && !most_significant_first;
}

std::uint32_t WindowPixelFormat::Convert(std::uint32_t canvas_pixel) const {
  return Channel(canvas_pixel, 16, red_mask) | Channel(canvas_pixel, 8, green_mask) |
         Channel(canvas_pixel, 0, blue_mask);
}

std::optional<WindowPixelFormat> FormatOfVisual(xcb_connection_t* connection, xcb_window_t root,
                                                xcb_visualid_t visual, int depth) {
  const xcb_screen_t* screen = ScreenOfRoot(connection, root);
  const xcb_visualtype_t* type = screen ? FindVisual(*screen, visual) : nullptr;
  // The depth only picks the pixmap format and is not checked against the visual, so the caller
  // must pass a pair that belongs together.
  const xcb_format_t* format = PixmapFormat(connection, std::uint8_t(depth));
  if (!type || !format || type->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return std::nullopt;
  if (format->bits_per_pixel != 16 && format->bits_per_pixel != 32) return std::nullopt;
  return WindowPixelFormat{
      format->bits_per_pixel,
      format->scanline_pad,
      type->red_mask,
      type->green_mask,
      type->blue_mask,
      xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST};
}

std::optional<std::string> UnfitVisual(xcb_connection_t* connection, xcb_window_t root,
                                       xcb_visualid_t visual, int depth) {
  const xcb_screen_t* screen = ScreenOfRoot(connection, root);
  const xcb_visualtype_t* type = screen ? FindVisual(*screen, visual) : nullptr;
  const bool fits = type && (depth == 24 || depth == 32) &&
                    type->_class == XCB_VISUAL_CLASS_TRUE_COLOR && type->red_mask == 0xFF0000 &&
                    type->green_mask == 0xFF00 && type->blue_mask == 0xFF &&
                    ThirtyTwoBitPixels(connection, std::uint8_t(depth));
  if (fits) return std::nullopt;
  // A 16-bit 565 screen reads "profondeur 16, TrueColor, masques 0xf800 0x7e0 0x1f"; a visual not
  // found leaves the depth alone.
  std::string what = "profondeur " + std::to_string(depth);
  if (type) {
    what += type->_class == XCB_VISUAL_CLASS_TRUE_COLOR ? ", TrueColor" : ", pas TrueColor";
    what += ", masques " + Hex(type->red_mask) + " " + Hex(type->green_mask) + " " +
            Hex(type->blue_mask);
  }
  return what;
}

}  // namespace lumivel::x11
