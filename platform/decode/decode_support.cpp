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

std::size_t ByteSource::Want(std::size_t n) {
  if (Available() >= n || ended_) return std::min(n, Available());
  const std::size_t kept = Available();
  if (begin_ != 0 && kept != 0) std::memmove(buffer_.data(), Data(), kept);
  begin_ = 0;
  end_ = kept;
  if (buffer_.size() < n) buffer_.resize(std::max(n, kChunk));
  while (end_ < n) {
    const std::size_t got = in_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) {
      ended_ = true;
      break;
    }
    end_ += got;
  }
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
  begin_ = end_ = 0;
  while (!ended_ && end_ < buffer_.size()) {
    const std::size_t got = in_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) ended_ = true;
    end_ += got;
  }
  return end_;
}

}  // namespace lumivel::decode
