#pragma once
// Pixel memory kept from one picture for the next. Fresh memory for a large
// picture costs its page faults (about 70 ms for 96 MB) before a single pixel
// is decoded; a show of same-sized pictures reuses the memory of the one that
// left the screen instead. At most one spare buffer is kept, so memory stays
// bounded. Safe to use from any thread: decoding runs on a worker. A decoder
// given a pool held by a shared_ptr hands each picture's memory back to it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace lumivel {

class PixelPool : public std::enable_shared_from_this<PixelPool> {
 public:
  // `count` pixels, every one set to `value`: the spare's memory when it fits
  // (at least `count`, at most a quarter more), else new memory, the spare
  // being let go first.
  std::vector<std::uint32_t> Take(std::size_t count, std::uint32_t value);
  // The same memory, its values as they are (earlier pixels, or zero): for a
  // caller that writes every pixel, which saves a pass over all of them.
  std::vector<std::uint32_t> TakeForWriting(std::size_t count);
  // The same where the spare fits; else no memory at all.
  std::vector<std::uint32_t> TakeSpareForWriting(std::size_t count);
  // Keeps the pixels as the spare, in place of any earlier one.
  void Give(std::vector<std::uint32_t> pixels) noexcept;

  std::size_t SpareBytes() const;
  std::size_t Reused() const;  // how many Take calls the spare served

 private:
  // The spare when it fits `count`, else no memory at all.
  std::vector<std::uint32_t> SpareFor(std::size_t count);

  mutable std::mutex mutex_;
  std::vector<std::uint32_t> spare_;
  std::size_t reused_ = 0;
};

}  // namespace lumivel
