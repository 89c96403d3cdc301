#include "platform/pictures/pixel_pool.h"

namespace lumivel {

std::vector<std::uint32_t> PixelPool::SpareFor(std::size_t count) {
  std::vector<std::uint32_t> pixels;
  {
    const std::lock_guard lock(mutex_);
    pixels.swap(spare_);
  }
  const std::size_t capacity = pixels.capacity();
  if (capacity >= count && capacity - count <= count / 4 && count > 0) {
    const std::lock_guard lock(mutex_);
    ++reused_;
  } else {
    pixels = {};  // never two large buffers where one picture needs one
  }
  return pixels;
}

std::vector<std::uint32_t> PixelPool::Take(std::size_t count, std::uint32_t value) {
  std::vector<std::uint32_t> pixels = SpareFor(count);
  pixels.assign(count, value);
  return pixels;
}

std::vector<std::uint32_t> PixelPool::TakeForWriting(std::size_t count) {
  std::vector<std::uint32_t> pixels = SpareFor(count);
  pixels.resize(count);
  return pixels;
}

std::vector<std::uint32_t> PixelPool::TakeSpareForWriting(std::size_t count) {
  std::vector<std::uint32_t> pixels = SpareFor(count);
  if (pixels.capacity() != 0) pixels.resize(count);
  return pixels;
}

void PixelPool::Give(std::vector<std::uint32_t> pixels) noexcept {
  std::vector<std::uint32_t> earlier;
  try {
    const std::lock_guard lock(mutex_);
    earlier.swap(spare_);
    spare_.swap(pixels);
  } catch (...) {
    // The lock failed: the memory simply goes back to the system.
  }
  // Both buffers not kept are freed here, outside the lock.
}

std::size_t PixelPool::SpareBytes() const {
  const std::lock_guard lock(mutex_);
  return spare_.capacity() * sizeof(std::uint32_t);
}

std::size_t PixelPool::Reused() const {
  const std::lock_guard lock(mutex_);
  return reused_;
}

}  // namespace lumivel
