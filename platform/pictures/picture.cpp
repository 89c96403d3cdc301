/*
 * Builds pictures stored as one colour, a pixel vector or a fresh array, and lets those decoded in
 * parts fill in later. FromParts records the rectangles already decoded; Missing subtracts them
 * from a request, and DecodeParts decodes what is left and adds it to the record. `decoding` is
 * locked before `record`, and `record` is held only while the list is used, so Holds does not wait
 * for a running decode.
 */
#include "platform/pictures/picture.h"

#include <cassert>
#include <iterator>

#include "platform/pictures/pixel_pool.h"

namespace lumivel {

PicturePtr Picture::Solid(int width_px, int height_px, std::uint32_t colour) {
  return std::make_shared<const class Picture>(width_px, height_px, colour,
                                               std::vector<std::uint32_t>{});
}

PicturePtr Picture::FromPixels(int width_px, int height_px, std::vector<std::uint32_t> pixels) {
  assert(pixels.size() == std::size_t(width_px) * std::size_t(height_px));
  // Without pixels data_ would be null, which already means solid, so the colour is set to opaque
  // black instead of 0.
  if (pixels.empty()) return Solid(width_px, height_px, 0xFF000000u);
  return std::make_shared<const class Picture>(width_px, height_px, 0u, std::move(pixels));
}

PicturePtr Picture::FromPixels(int width_px, int height_px, std::vector<std::uint32_t> pixels,
                               std::shared_ptr<PixelPool> pool) {
  if (!pool || pixels.empty()) return FromPixels(width_px, height_px, std::move(pixels));
  assert(pixels.size() == std::size_t(width_px) * std::size_t(height_px));
  return Own(new class Picture(width_px, height_px, 0u, std::move(pixels)), std::move(pool));
}

PicturePtr Picture::Own(class Picture* picture, std::shared_ptr<PixelPool> pool) {
  if (!pool) return PicturePtr(picture);
  // The deleter holds its own share of the pool, so the pool lives at least as long as the
  // picture.
  return std::shared_ptr<const class Picture>(
      picture, [pool = std::move(pool)](const class Picture* p) {
        std::unique_ptr<class Picture> owned(const_cast<class Picture*>(p));
        pool->Give(std::move(owned->pixels_));
      });
}

Picture::PartMemory Picture::TakePartMemory(std::size_t count, PixelPool* pool) {
  PartMemory memory;
  if (pool) memory.spare = pool->TakeSpareForWriting(count);
  // Default-initialised: not a pixel written, not a page touched.
  if (memory.spare.empty()) memory.fresh.reset(new std::uint32_t[count]);
  return memory;
}

PicturePtr Picture::FromParts(int width_px, int height_px, PartMemory memory,
                              std::shared_ptr<PixelPool> pool, std::unique_ptr<PartDecoder> rest,
                              const std::vector<PixelRect>& decoded) {
  auto* picture = new class Picture(width_px, height_px, 0u, std::move(memory.spare));
  if (memory.fresh) {
    picture->fresh_ = std::move(memory.fresh);
    picture->data_ = picture->fresh_.get();
  }
  assert(picture->data_ != nullptr);
  picture->parts_ = std::make_unique<Parts>();
  for (const PixelRect& part : decoded)
    picture->parts_->decoded.push_back(part.Intersect({0, 0, width_px, height_px}));
  picture->parts_->rest = std::move(rest);
  // A fresh array cannot go into the pool, and giving back the empty pixels_ would push out the
  // spare kept there, so such a picture is simply deleted.
  return Own(picture, picture->pixels_.empty() ? nullptr : std::move(pool));
}

namespace {

// r less cut: the rows above and below cut across r, then the parts left and
// right of it in its rows.
void Subtract(const PixelRect& r, const PixelRect& cut, std::vector<PixelRect>& out) {
  const PixelRect k = r.Intersect(cut);
  if (k.Empty()) {
    out.push_back(r);
    return;
  }
  // For r {0,0,10,10} and cut {2,3,5,6} this gives {0,0,10,3}, {0,6,10,10}, {0,3,2,6} and
  // {5,3,10,6}: 91 pixels, none twice.
  for (const PixelRect& part :
       {PixelRect{r.x0, r.y0, r.x1, k.y0}, PixelRect{r.x0, k.y1, r.x1, r.y1},
        PixelRect{r.x0, k.y0, k.x0, k.y1}, PixelRect{k.x1, k.y0, r.x1, k.y1}})
    if (!part.Empty()) out.push_back(part);
}

}  // namespace

std::vector<PixelRect> Picture::Missing(const PixelRect& r) const {
  std::vector<PixelRect> left, next;
  const PixelRect inside = r.Intersect({0, 0, width_, height_});
  if (inside.Empty() || Whole()) return left;
  left.push_back(inside);
  const std::lock_guard lock(parts_->record);
  for (const PixelRect& done : parts_->decoded) {
    next.clear();
    for (const PixelRect& part : left) Subtract(part, done, next);
    left.swap(next);
    if (left.empty()) break;
  }
  return left;
}

bool Picture::Holds(const PixelRect& r) const { return Missing(r).empty(); }

void Picture::DecodeParts(const std::vector<PixelRect>& wanted) const {
  if (Whole()) return;
  const std::lock_guard lock(parts_->decoding);
  for (const PixelRect& r : wanted) {
    // Asked again under `decoding`: what another thread decoded during the wait, or an earlier
    // overlapping rectangle covered, is skipped. Once the picture is whole this is empty, so the
    // released `rest` is not touched.
    const std::vector<PixelRect> missing = Missing(r);
    if (missing.empty()) continue;
    // Made only by FromParts, whose pixels nothing else writes.
    parts_->rest->Decode(missing, data_);
    // Recorded only after the decode returns, so parts whose decode threw stay missing and are
    // tried again.
    const std::lock_guard record(parts_->record);
    parts_->decoded.insert(parts_->decoded.end(), missing.begin(), missing.end());
  }
  // Missing locks `record` itself, so the loop's lock must be gone by here. The release store
  // makes the pixels visible to a thread that sees Whole() without locking.
  if (Missing({0, 0, width_, height_}).empty()) {
    parts_->whole.store(true, std::memory_order_release);
    parts_->rest.reset();  // and the bytes it kept
  }
}

}  // namespace lumivel
