#pragma once
// What the BMP and JPEG readers share: the errors they report, the size
// limits, pixel memory, and a ByteReader's bytes in a buffer.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/byte_reader.h"
#include "platform/pictures/pixel_pool.h"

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

  ByteReader& Reader() const { return in_; }
  // Where Data() is in the input.
  std::uint64_t Position() const { return read_ - Available(); }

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

// A few threads beside the caller's for the bands of a picture's rows,
// started at their first use and ended with this: a thread takes tens of
// microseconds to start, as long as a whole small picture takes. One decode at
// a time has them; another one meanwhile does all its bands on its own thread.
class BandWorkers {
 public:
  // A band of 1 MB of the file takes about 0.1 ms: waking a thread for less
  // costs more than it saves.
  static constexpr std::size_t kLeastBandBytes = 1 << 20;

  // `threads` in all, the caller's among them.
  explicit BandWorkers(int threads, std::size_t least_band_bytes = kLeastBandBytes);
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  // How many bands `bytes` of the file make, one per thread at most, each
  // least_band_bytes or more and `rows` rows at most.
  int BandsFor(std::uint64_t bytes, int rows) const;
  // task(0) to task(count - 1), each once, on the caller's thread and the
  // workers'; returns when all have ended. The first exception of a task is
  // thrown here then, and the tasks not yet begun are left.
  void Run(int count, const std::function<void(int)>& task);

 private:
  struct Job {
    const std::function<void(int)>* task = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;  // under mutex_
    int users = 0;             // workers inside it; under mutex_
  };
  void Work(Job& job);
  void Serve();

  const int threads_;
  const std::size_t least_band_bytes_;
  std::mutex run_;  // held by the decode that has the workers
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable left_;
  Job* job_ = nullptr;
  std::uint64_t generation_ = 0;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace lumivel::decode
