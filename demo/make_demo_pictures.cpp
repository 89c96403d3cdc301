// Writes a set of demonstration pictures into a folder: landscapes and
// portraits, BMP and JPEG, smaller than, as large as and larger than a
// 1920 x 1080 screen. Each shows a large number, its name and its size, so
// that one can tell them apart on the screen at a glance.
//
//   make_demo_pictures <folder>
//
// Everything is drawn here, in plain C++: gradients, discs, ridges and a
// small dot-matrix font whose dots are joined into strokes.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/picture_writer_fixture.h"

namespace {

using lumivel::test::RgbImage;

// Channels run on a 0 to 255 scale but stay fractional and unclamped while drawing, so repeated
// soft blends do not accumulate rounding. Only Canvas::ToImage rounds them and limits them to a
// byte.
struct Colour {
  double r = 0, g = 0, b = 0;
};

// Linear, with t = 0 giving a and t = 1 giving b. It does not clamp t; each caller keeps it within
// 0 to 1.
Colour Mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour Scaled(Colour c, double f) { return {c.r * f, c.g * f, c.b * f}; }

// A picture being drawn, one colour per pixel; alpha is given with each draw.
class Canvas {
 public:
  // The width is widened before the multiplication so that the product is computed in std::size_t.
  // Every pixel starts black.
  Canvas(int width, int height) : w_(width), h_(height), pixels_(std::size_t(width) * height) {}
  int width() const { return w_; }
  int height() const { return h_; }

  // No bounds check, unlike Blend: x and y must lie inside the canvas. The sky loop, which covers
  // exactly the picture, is its one user.
  void Set(int x, int y, Colour c) { pixels_[std::size_t(y) * w_ + x] = c; }
  // Pixels outside the canvas are skipped, so shapes may hang over an edge. An alpha above 1
  // counts as 1, which keeps Mix from overshooting the colour.
  void Blend(int x, int y, Colour c, double alpha) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || alpha <= 0) return;
    Colour& p = pixels_[std::size_t(y) * w_ + x];
    p = Mix(p, c, std::min(alpha, 1.0));
  }

  RgbImage ToImage() const {
    RgbImage image(w_, h_);
    // The limits are long because std::lround returns long and std::clamp needs one type for all
    // its arguments.
    auto byte = [](double v) { return std::uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      const Colour& c = pixels_[i];
      // Packed as 0xAARRGGBB with the alpha byte full: {255, 0, 16} becomes 0xFFFF0010.
      image.pixels[i] = 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
    return image;
  }

 private:
  int w_, h_;
  std::vector<Colour> pixels_;
};

// Turns a distance to an edge in pixels, negative inside, into the covered share of a pixel. On
// the edge it gives 0.5, from half a pixel inside 1, from half a pixel outside 0; hence the
// one-pixel soft edges of discs, letters and frame.
double Coverage(double signed_distance) { return std::clamp(0.5 - signed_distance, 0.0, 1.0); }

// A disc with a soft edge one pixel wide; tiny discs are sampled 4 x 4 per
// pixel so that their brightness follows their area. `alpha_at` gives the
// alpha at a distance from the centre.
template <class AlphaAt>
void FillDisc(Canvas& canvas, double cx, double cy, double radius, Colour c, AlphaAt alpha_at) {
  // One pixel of margin on each side leaves room for the soft edge; the loops then cut the box to
  // the canvas.
  const int x0 = int(std::floor(cx - radius - 1)), x1 = int(std::ceil(cx + radius + 1));
  const int y0 = int(std::floor(cy - radius - 1)), y1 = int(std::ceil(cy + radius + 1));
  for (int y = std::max(y0, 0); y <= std::min(y1, canvas.height() - 1); ++y) {
    for (int x = std::max(x0, 0); x <= std::min(x1, canvas.width() - 1); ++x) {
      double cover = 0;
      if (radius < 2) {
        // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in both directions. A disc
        // of radius 0.4 centred on a pixel holds 12 of the 16, a cover of 0.75, where Coverage
        // would give 0.9.
        for (int s = 0; s < 16; ++s) {
          const double dx = x + (s % 4 + 0.5) / 4 - cx, dy = y + (s / 4 + 0.5) / 4 - cy;
          cover += dx * dx + dy * dy <= radius * radius ? 1.0 / 16 : 0;
        }
      } else {
        cover = Coverage(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius);
      }
      // The alpha is taken at the pixel's centre, also for the sampled tiny discs, and multiplied
      // by the cover.
      if (cover > 0)
        canvas.Blend(x, y, c, cover * alpha_at(std::hypot(x + 0.5 - cx, y + 0.5 - cy)));
    }
  }
}

// Constant alpha. For a double argument overload resolution prefers this function to the template;
// an int would match the template better and fail to compile, since it cannot be called. The
// lambda passed on selects the template, so this does not recurse.
void FillDisc(Canvas& canvas, double cx, double cy, double radius, Colour c, double alpha) {
  FillDisc(canvas, cx, cy, radius, c, [alpha](double) { return alpha; });
}

// --- the font: 5 dots wide, 7 to the cap height and 2 below the baseline.
// '#' is a dot; '+' a dot of an accent, joined only to other accent dots and
// drawn half a dot higher, clear of the letter below it.
struct Glyph {
  // Top to bottom: rows 0 to 6 reach from cap height to baseline, rows 7 and 8 hold descenders.
  // Each string needs five characters, because Layout indexes columns 0 to 4 without looking at
  // the length.
  std::array<const char*, 9> rows;
};

// Built on the first call and kept for the program's life. Keys are single code points, so an
// accented letter must be one precomposed character, not a letter followed by a combining accent.
// Text using a letter absent here makes Layout throw.
const std::map<char32_t, Glyph>& Font() {
  static const std::map<char32_t, Glyph> font = {
      {U'0', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
      {U'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
      {U'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####", ".....", "....."}},
      {U'3', {".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###.", ".....", "....."}},
      {U'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#.", ".....", "....."}},
      {U'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###.", ".....", "....."}},
      {U'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###.", ".....", "....."}},
      {U'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#...", ".....", "....."}},
      {U'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###.", ".....", "....."}},
      {U'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##..", ".....", "....."}},
      {U'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", ".....", "....."}},
      {U'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####.", ".....", "....."}},
      {U'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#....", ".....", "....."}},
      {U'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###.", ".....", "....."}},
      {U'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####", ".....", "....."}},
      {U'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#", ".....", "....."}},
      {U'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
      {U'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....."}},
      {U'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####.", ".....", "....."}},
      {U'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###.", ".....", "....."}},
      {U'd', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####", ".....", "....."}},
      {U'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....."}},
      {U'é', {"...+.", "..+..", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....."}},
      {U'ê', {"..+..", ".+.+.", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....."}},
      {U'f', {"..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#...", ".....", "....."}},
      {U'g', {".....", ".....", ".####", "#...#", "#...#", ".####", "....#", "#...#", ".###."}},
      {U'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
      {U'j', {"...#.", ".....", "..##.", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
      {U'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", "...##", ".....", "....."}},
      {U'm', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#...#", "#...#", ".....", "....."}},
      {U'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."}},
      {U'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
      {U'p', {".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
      {U'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#....", ".....", "....."}},
      {U's', {".....", ".....", ".###.", "#....", ".###.", "....#", "####.", ".....", "....."}},
      {U't', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##.", ".....", "....."}},
      {U'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", ".....", "....."}},
      {U'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#..", ".....", "....."}},
      {U'-', {".....", ".....", ".....", ".###.", ".....", ".....", ".....", ".....", "....."}},
      {U'.', {".....", ".....", ".....", ".....", ".....", ".....", ".#...", ".....", "....."}},
      {U'×', {".....", ".....", ".....", ".#.#.", "..#..", ".#.#.", ".....", ".....", "....."}},
      {U'·', {".....", ".....", ".....", ".....", "..#..", ".....", ".....", ".....", "....."}},
      {U' ', {".....", ".....", ".....", ".....", ".....", ".....", ".....", ".....", "....."}},
  };
  return font;
}

// Expects well-formed UTF-8 and does not validate it. The lead byte gives the number of
// continuation bytes, each of which adds six bits.
std::u32string Decode(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The mask keeps the lead byte's payload bits. For é, bytes C3 A9, extra is 1 and the mask
    // 0x1F, leaving 3; then 3 << 6 | 0x29 is 0xE9.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    // The size check stops a sequence cut off at the end of the string from reading past it.
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) c = c << 6 | (utf8[i + k] & 0x3F);
    out += c;
    i += std::size_t(extra) + 1;
  }
  return out;
}

// A stroke between two dot centres (the same point for a dot alone), in dots.
struct Segment {
  double x0, y0, x1, y1;
};

// Projects the point on the segment's line and clamps the projection to the ends, which gives
// strokes round caps.
double DistanceToSegment(double px, double py, const Segment& s) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double length2 = dx * dx + dy * dy;
  // A lone dot is a segment of length zero; testing for it avoids dividing zero by zero and leaves
  // the distance to the point.
  const double t =
      length2 == 0 ? 0 : std::clamp(((px - s.x0) * dx + (py - s.y0) * dy) / length2, 0.0, 1.0);
  return std::hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
}

// A laid-out line of text, independent of its size in pixels; y grows downwards from the top row.
// The strokes reach beyond this extent by their radius, which DrawText adds.
struct Shape {
  std::vector<Segment> segments;
  double left, right, top, bottom;  // the dots' centres' extent, in dots
};

// Neighbouring dots of one kind are joined; two dots touching only at a
// corner are joined when no side neighbour already joins them.
Shape Layout(const std::u32string& text) {
  // The bounds start inverted so that the first dot replaces all four. Text without a single dot
  // leaves them inverted, so callers should pass at least one visible letter.
  Shape shape{{}, 1e9, -1e9, 1e9, -1e9};
  // Where the leftmost used column of the next letter goes, in dots.
  double pen = 0;
  for (char32_t c : text) {
    const auto found = Font().find(c);
    if (found == Font().end()) throw std::runtime_error("a letter the font lacks");
    const Glyph& g = found->second;
    // Positions outside the glyph read as empty, so the neighbour tests below need no bounds
    // checks of their own.
    auto at = [&](int r, int col) {
      return r >= 0 && r < 9 && col >= 0 && col < 5 ? g.rows[std::size_t(r)][col] : '.';
    };
    // The used columns give proportional spacing: '1' occupies columns 1 to 3 and is shifted left
    // by one so that it starts at the pen.
    int first = 5, last = -1;
    for (int r = 0; r < 9; ++r)
      for (int col = 0; col < 5; ++col)
        if (at(r, col) != '.') first = std::min(first, col), last = std::max(last, col);
    if (last < 0) {  // a space
      // Spaces only move the pen and do not touch the extent, so leading or trailing ones do not
      // shift the centring.
      pen += 3;
      continue;
    }
    for (int r = 0; r < 9; ++r) {
      for (int col = 0; col < 5; ++col) {
        const char kind = at(r, col);
        if (kind == '.') continue;
        const double lift = kind == '+' ? 0.5 : 0;
        auto dot_x = [&](int k) { return pen + k - first; };
        // One lift serves both ends, which is right because only dots of the same kind are ever
        // joined.
        auto add = [&](int r1, int c1) {
          shape.segments.push_back({dot_x(col), r - lift, dot_x(c1), r1 - lift});
        };
        // Only the neighbours to the right and below are looked at, so each pair is joined once,
        // from its upper or left dot.
        if (at(r, col + 1) == kind) add(r, col + 1);
        if (at(r + 1, col) == kind) add(r + 1, col);
        // In '7' the dot at row 1, column 4 meets row 2, column 3 only at a corner, so they are
        // joined. In '4' the dots at row 0, column 3 and row 1, column 2 share a side neighbour,
        // and a diagonal there would fill the corner.
        if (at(r + 1, col + 1) == kind && at(r, col + 1) != kind && at(r + 1, col) != kind)
          add(r + 1, col + 1);
        if (at(r + 1, col - 1) == kind && at(r, col - 1) != kind && at(r + 1, col) != kind)
          add(r + 1, col - 1);
        bool alone = true;
        // k walks the 3 x 3 block around the dot, with k = 4 the dot itself. The point of an 'i'
        // has no neighbour and gets a zero-length segment; without it, it would not be drawn.
        for (int k = 0; k < 9; ++k)
          if (k != 4 && at(r + k / 3 - 1, col + k % 3 - 1) == kind) alone = false;
        if (alone) add(r, col);
        shape.left = std::min(shape.left, dot_x(col));
        shape.right = std::max(shape.right, dot_x(col));
        shape.top = std::min(shape.top, r - lift);
        shape.bottom = std::max(shape.bottom, r - lift);
      }
    }
    // The used width plus one empty column. '1' advances 3 - 1 + 2 = 4 dots.
    pen += last - first + 2;
  }
  return shape;
}

// Text whose box is centred on (cx, cy), drawn as a font of `pixel_size`
// would be; a dark outline and its shadow below and right make it readable
// on any part of the picture.
void DrawText(Canvas& canvas, const std::string& utf8, double pixel_size, double cx, double cy,
              Colour fill, double outline) {
  const Shape shape = Layout(Decode(utf8));
  const double dot = pixel_size * 0.73 / 7;  // a bold sans's capitals are 0.73 of its size
  // Strokes are 1.2 dots wide, so two parallel ones with an empty column between them, 2 dots
  // apart, keep a gap of 0.8 dot.
  const double radius = 0.6 * dot;
  // Places dot (0, 0) in pixels so that the middle of the actual extent falls on (cx, cy). Accents
  // and descenders count, so the baseline depends on the text.
  const double ox = cx - (shape.left + shape.right) / 2 * dot;
  const double oy = cy - (shape.top + shape.bottom) / 2 * dot;
  const double offset = outline * 0.6;
  // Searches in dots, then scales to pixels before taking off the radius, because Coverage expects
  // pixels. It visits every segment, which makes it the costly part of each pixel.
  auto distance = [&](double px, double py) {  // to the letters' edge, negative inside
    double best = 1e18;
    for (const Segment& s : shape.segments)
      best = std::min(best, DistanceToSegment((px - ox) / dot, (py - oy) / dot, s));
    return best * dot - radius;
  };
  // Everything drawn must fit in this margin: the stroke, its outline, the shifted shadow and the
  // soft edges. Too small a value would cut the letters off straight.
  const double reach = radius + outline + offset + 2;
  const int x0 = std::max(0, int(ox + shape.left * dot - reach));
  const int x1 = std::min(canvas.width() - 1, int(ox + shape.right * dot + reach));
  const int y0 = std::max(0, int(oy + shape.top * dot - reach));
  const int y1 = std::min(canvas.height() - 1, int(oy + shape.bottom * dot + reach));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      // Sampling up and to the left of the pixel moves the shadow down and to the right.
      const double shadow = distance(px - offset, py - offset);
      // The absolute value makes a band centred on the letter's edge, not a filled letter. Shadow,
      // outline and fill must be blended in this order, each covering part of the one before.
      canvas.Blend(x, y, {0, 0, 0}, 150.0 / 255 * Coverage(std::abs(shadow) - outline / 2));
      const double d = distance(px, py);
      // Solid to half the outline's width beyond the edge; the fill then hides the inner part. An
      // outline of 9 shows as about 4.5 pixels.
      canvas.Blend(x, y, {20, 20, 30}, Coverage(d - outline / 2));
      canvas.Blend(x, y, fill, Coverage(d));
    }
  }
}

// --- the scenes

struct Scene {
  // Also drawn on the picture, so its letters must be in Font, as must the title's. The ending
  // selects the format: ".bmp" for BMP, anything else for JPEG.
  const char* file_name;
  const char* title;
  int width;
  int height;
  // The middle colour is reached at 55 % of the height.
  Colour sky_top, sky_middle, sky_bottom;
  Colour sun;
  double sun_x, sun_y;  // fractions of the width and height
  Colour hills[3];      // far to near
  bool stars;
  // Used for JPEG only.
  bool progressive;
};

// A small fixed generator, so that every run draws the same pictures.
class Lcg {
 public:
  explicit Lcg(unsigned seed) : state_(seed) {}
  double Next() {
    // Unsigned arithmetic wraps on overflow by definition, which the generator relies on.
    state_ = state_ * 1664525u + 1013904223u;
    // Drops the low eight bits, the least random ones of such a generator, and gives a value from
    // 0 up to but not including 1.
    return double(state_ >> 8) / double(1u << 24);
  }

 private:
  unsigned state_;
};

// The height of a ridge line at x, as a fraction of the picture's height.
double Ridge(double x_fraction, double base, double amplitude, double waves, double phase) {
  const double t = x_fraction * waves * 2 * M_PI + phase;
  // The weights add up to 1, so the line stays within base ± amplitude: 0.62 and 0.10 give 0.52 to
  // 0.72. Subtracting makes positive waves rise, since y grows downwards.
  return base - amplitude * (0.6 * std::sin(t) + 0.3 * std::sin(2.3 * t + 1.1) +
                             0.1 * std::sin(5.7 * t + 0.4));
}

// Paints from back to front, each step over the last: sky, stars, sun, hills, frame, text. The
// number is more than a label: it also seeds the stars and shifts the ridges, so renumbering a
// scene changes its picture.
RgbImage Draw(const Scene& s, int number) {
  Canvas canvas(s.width, s.height);
  const double w = s.width;
  const double h = s.height;
  // Sizes follow the shorter side, so that landscapes and portraits get marks and letters of like
  // proportion.
  const double unit = std::min(w, h);

  for (int y = 0; y < s.height; ++y) {
    const double t = (y + 0.5) / h;
    const Colour c = t < 0.55 ? Mix(s.sky_top, s.sky_middle, t / 0.55)
                              : Mix(s.sky_middle, s.sky_bottom, (t - 0.55) / 0.45);
    for (int x = 0; x < s.width; ++x) canvas.Set(x, y, c);
  }

  if (s.stars) {
    Lcg random(unsigned(number) * 7919u);
    // One star per 4000 pixels: 540 at 1200 x 1800, 30 at 400 x 300. The four draws per star are
    // separate statements, which fixes their order; reordering them would change the sky.
    for (int i = 0; i < int(w * h / 4000); ++i) {
      const double x = random.Next() * w;
      const double y = random.Next() * h * 0.6;
      // At 1200 x 1800 the radius runs from 0.4 to 2.8, so stars use both ways of measuring cover
      // in FillDisc.
      const double r = 0.4 + random.Next() * unit / 500;
      const double alpha = (90 + int(random.Next() * 165)) / 255.0;
      FillDisc(canvas, x, y, r, {255, 255, 240}, alpha);
    }
  }

  const double sun_x = w * s.sun_x, sun_y = h * s.sun_y;
  const double sun_r = unit * 0.13;
  const double glow_r = sun_r * 3.2;
  // The glow fades linearly to nothing at its rim, so it has no visible border. At the sun's edge,
  // 1 / 3.2 of the way out, its alpha is still about 76 / 255.
  FillDisc(canvas, sun_x, sun_y, glow_r, s.sun,
           [&](double d) { return 110.0 / 255 * std::max(0.0, 1 - d / glow_r); });
  FillDisc(canvas, sun_x, sun_y, sun_r, s.sun, 1.0);

  const double bases[3] = {0.62, 0.74, 0.86};
  const double amplitudes[3] = {0.10, 0.07, 0.05};
  for (int i = 0; i < 3; ++i) {
    // The highest point the ridge can reach. Measuring the shading from here, not from each
    // column's ridge, keeps its bands level.
    const double top = h * (bases[i] - amplitudes[i]);
    const Colour far = s.hills[i], near = Scaled(s.hills[i], 100.0 / 160);
    for (int x = 0; x < s.width; ++x) {
      const double ridge =
          h * Ridge((x + 0.5) / w, bases[i], amplitudes[i], 1.5 + i, number * 1.7 + i * 2.1);
      // Fills down to the bottom of the picture; the nearer hills, drawn later, cover the lower
      // part.
      for (int y = std::max(0, int(ridge)); y < s.height; ++y) {
        const double t = std::clamp((y + 0.5 - top) / (h - top), 0.0, 1.0);
        // Only the ridge's own pixel is partly covered: for a ridge at 100.3, row 100 gets alpha
        // 0.7 and row 101 gets 1.
        canvas.Blend(x, y, Mix(far, near, t), std::clamp(y + 1 - ridge, 0.0, 1.0));
      }
    }
  }

  // A frame and corner marks: where the picture ends shows on any background.
  const double edge = std::max(2.0, unit / 160);
  const double mark = unit / 14;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      // Distances to the nearest vertical and horizontal side, so one formula serves all four
      // sides and corners.
      const double dx = std::min(x + 0.5, w - x - 0.5), dy = std::min(y + 0.5, h - y - 0.5);
      canvas.Blend(x, y, {255, 255, 255}, 200.0 / 255 * Coverage(std::min(dx, dy) - edge));
      // dx + dy < mark is a triangle in each corner. Dividing by the square root of 2 turns the
      // sum into the distance from its slanted side, which keeps that edge one pixel soft.
      canvas.Blend(x, y, {255, 255, 255}, 220.0 / 255 * Coverage((dx + dy - mark) / M_SQRT2));
    }
  }

  DrawText(canvas, std::to_string(number), unit * 0.42, w / 2, h * 0.42, {255, 255, 255},
           std::max(2.0, unit / 120));
  DrawText(canvas, s.title, unit * 0.075, w / 2, h * 0.70, {255, 244, 214},
           std::max(1.5, unit / 300));
  // The × and · go through Decode, so the source's strings must be compiled as UTF-8.
  const std::string size_text =
      std::to_string(s.width) + " × " + std::to_string(s.height) + " · " + s.file_name;
  DrawText(canvas, size_text, unit * 0.05, w / 2, h * 0.79, {240, 240, 255},
           std::max(1.0, unit / 400));
  return canvas.ToImage();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  // Initialised by position, so the values must follow the order of Scene's fields. Several
  // neighbours share a type, and swapping them would still compile.
  const std::vector<Scene> scenes = {
      {"01-aurore.jpg",
       "Aurore",
       640,
       480,
       {40, 30, 90},
       {235, 120, 130},
       {255, 200, 140},
       {255, 236, 170},
       0.72,
       0.55,
       {{150, 80, 120}, {95, 50, 95}, {50, 25, 60}},
       false,
       false},
      {"02-ocean.jpg",
       "Océan",
       1920,
       1080,
       {10, 60, 130},
       {60, 160, 210},
       {190, 235, 245},
       {255, 250, 225},
       0.25,
       0.30,
       {{40, 120, 170}, {20, 90, 150}, {10, 55, 110}},
       false,
       false},
      {"03-foret.jpg",
       "Forêt",
       2560,
       1440,
       {120, 180, 200},
       {200, 230, 190},
       {240, 245, 210},
       {255, 250, 200},
       0.80,
       0.22,
       {{90, 150, 100}, {45, 110, 60}, {20, 70, 35}},
       false,
       false},
      {"04-glacier.jpg",
       "Glacier",
       1200,
       1800,
       {20, 40, 90},
       {110, 160, 220},
       {220, 240, 255},
       {240, 250, 255},
       0.30,
       0.20,
       {{200, 225, 245}, {140, 180, 220}, {70, 110, 160}},
       true,
       false},
      {"05-desert.jpg",
       "Désert",
       800,
       600,
       {230, 140, 60},
       {250, 200, 120},
       {255, 235, 190},
       {255, 245, 205},
       0.18,
       0.30,
       {{225, 165, 90}, {200, 130, 60}, {160, 95, 40}},
       false,
       true},
      {"06-lavande.bmp",
       "Lavande",
       480,
       640,
       {60, 40, 110},
       {150, 110, 190},
       {230, 200, 230},
       {255, 225, 240},
       0.76,
       0.15,
       {{140, 100, 180}, {110, 70, 160}, {75, 45, 120}},
       false,
       false},
      {"07-nuit.bmp",
       "Nuit",
       400,
       300,
       {5, 5, 25},
       {20, 25, 70},
       {60, 50, 100},
       {240, 240, 210},
       0.78,
       0.25,
       {{40, 40, 80}, {25, 25, 55}, {10, 10, 30}},
       true,
       false},
  };

  const std::filesystem::path folder(argv[1]);
  try {
    // Makes missing parent folders too, and an existing folder is no error.
    std::filesystem::create_directories(folder);
    // Counts from 1 in list order, matching the prefixes of the file names; inserting a scene
    // renumbers those after it.
    int number = 0;
    for (const Scene& s : scenes) {
      ++number;
      const std::string path = (folder / s.file_name).string();
      const RgbImage image = Draw(s, number);
      lumivel::test::WriteFileBytes(
          path,
          path.ends_with(".bmp")
              ? lumivel::test::BmpBytes(image)
              : lumivel::test::JpegBytes(
                    image, {.quality = 85, .progressive = s.progressive, .optimize_coding = true}));
      std::printf("%s  %d x %d\n", path.c_str(), s.width, s.height);
    }
  } catch (const std::exception& e) {
    // The first exception, such as Layout's for a letter the font lacks, ends the run. Pictures
    // already written stay in the folder.
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
