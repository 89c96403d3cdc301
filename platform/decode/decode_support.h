#pragma once
// What the BMP and JPEG readers share: the errors they report, the size
// limits, pixel memory, and a ByteReader's bytes in a buffer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/pixel_pool.h"

namespace lumivel::decode {

inline constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

inline constexpr const char* kNotAPicture = "Image incorrecte";
inline constexpr const char* kTooLarge = "Image trop grande";
inline constexpr const char* kNoMemory = "Mémoire insuffisante pour l'image";

// A RuntimeError "<what> : <shown_name>".
[[noreturn]] void Fail(const char* what, const std::string& shown_name);

bool OverLimits(long long width, long long height);

// `count` pixels set to `value`, from the pool when there is one.
std::vector<std::uint32_t> TakePixels(std::size_t count, std::uint32_t value, PixelPool* pool,
                                      const std::string& shown_name);
// The same with their values as the memory held them, for a decoder that
// writes every pixel (and fills what a cut file leaves).
std::vector<std::uint32_t> TakePixelsForWriting(std::size_t count, PixelPool* pool,
                                                const std::string& shown_name);

struct DecodedPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // top row first, 0xFFRRGGBB
};

// A ByteReader read in large chunks, with the unread part of the last chunk
// at hand. The bytes sit in memory at the same offset within a page as in the
// file: the kernel's copy out of the page cache runs several times slower on
// some processors when the two are a few bytes apart, which a buffer from
// malloc (16 bytes into a page) often is.
class ByteSource {
 public:
  static constexpr std::size_t kChunk = 64 * 1024;
  static constexpr std::size_t kPage = 4096;

  explicit ByteSource(ByteReader& in) : in_(in) { Reserve(kChunk); }

  // Makes up to n bytes contiguous at Data(); fewer only where the input ends.
  std::size_t Want(std::size_t n);
  const unsigned char* Data() const { return base_ + begin_; }
  std::size_t Available() const { return end_ - begin_; }
  void Skip(std::size_t n) { begin_ += n; }  // at most Available()
  // Skips n bytes of input, fewer where it ends; returns how many.
  std::uint64_t Discard(std::uint64_t n);
  // Drops what is at hand and reads the next chunk, whole but where the input
  // ends; 0 at the end. Whole chunks make libjpeg's work the same however the
  // reader splits its reads (its fast and slow paths differ on corrupt data).
  std::size_t Refill();

  // One byte, or -1 at the end.
  int Next() {
    if (begin_ == end_ && Want(1) == 0) return -1;
    return base_[begin_++];
  }

 private:
  // Room for `chunk` bytes from any offset within a page; keeps what is at hand.
  void Reserve(std::size_t chunk);
  // Reads until `until` (an offset from base_), as far as the chunk allows.
  void ReadUntil(std::size_t until);
  // Where the byte at file position `position` goes within a page.
  static std::size_t PageOffset(std::uint64_t position) { return std::size_t(position % kPage); }

  ByteReader& in_;
  std::vector<unsigned char> storage_;
  unsigned char* base_ = nullptr;  // the first page boundary in storage_
  std::size_t chunk_ = 0;          // how many bytes one read may bring in all
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t read_ = 0;  // bytes read from `in_` so far: the file position at end_
  bool ended_ = false;
};

}  // namespace lumivel::decode
