#include "platform/decode/decode_support.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/errors.h"
#include "platform/picture_file.h"

namespace lumivel::decode {

void Fail(const char* what, const std::string& shown_name) {
  throw RuntimeError(std::string(what) + " : " + shown_name);
}

bool OverLimits(long long width, long long height) {
  return width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels;
}

std::vector<std::uint32_t> TakePixels(std::size_t count, std::uint32_t value, PixelPool* pool,
                                      const std::string& shown_name) {
  try {
    if (pool) return pool->Take(count, value);
    return std::vector<std::uint32_t>(count, value);
  } catch (const std::bad_alloc&) {
    Fail(kNoMemory, shown_name);
  } catch (const std::length_error&) {
    Fail(kNoMemory, shown_name);
  }
}

std::vector<std::uint32_t> TakePixelsForWriting(std::size_t count, PixelPool* pool,
                                                const std::string& shown_name) {
  try {
    if (pool) return pool->TakeForWriting(count);
    return std::vector<std::uint32_t>(count);
  } catch (const std::bad_alloc&) {
    Fail(kNoMemory, shown_name);
  } catch (const std::length_error&) {
    Fail(kNoMemory, shown_name);
  }
}

void ByteSource::Reserve(std::size_t chunk) {
  chunk_ = chunk;
  const std::size_t needed = chunk + 2 * kPage;  // the chunk, its page offset, and alignment
  if (storage_.size() >= needed) return;
  std::vector<unsigned char> bigger(needed);
  unsigned char* base = bigger.data();
  base += (kPage - reinterpret_cast<std::uintptr_t>(base) % kPage) % kPage;
  if (Available() != 0) std::memcpy(base + begin_, Data(), Available());
  storage_.swap(bigger);
  base_ = base;
}

void ByteSource::ReadUntil(std::size_t until) {
  const std::size_t limit = begin_ + chunk_;
  while (end_ < until) {
    const std::size_t got = in_.Read(base_ + end_, limit - end_);
    if (got == 0) {
      ended_ = true;
      break;
    }
    end_ += got;
    read_ += got;
  }
}

std::size_t ByteSource::Want(std::size_t n) {
  if (Available() >= n || ended_) return std::min(n, Available());
  const std::size_t kept = Available();
  const std::size_t start = PageOffset(read_ - kept);
  if (start != begin_ && kept != 0) std::memmove(base_ + start, Data(), kept);
  begin_ = start;
  end_ = start + kept;
  if (chunk_ < n) Reserve(std::max(n, kChunk));
  ReadUntil(begin_ + n);
  return std::min(n, Available());
}

std::uint64_t ByteSource::Discard(std::uint64_t n) {
  std::uint64_t done = 0;
  while (done < n) {
    const std::size_t step = std::size_t(std::min<std::uint64_t>(n - done, Available()));
    Skip(step);
    done += step;
    if (done < n && Refill() == 0) break;
  }
  return done;
}

std::size_t ByteSource::Refill() {
  begin_ = end_ = PageOffset(read_);
  if (!ended_) ReadUntil(begin_ + chunk_);
  return Available();
}

}  // namespace lumivel::decode
