/*
 * Turns failed pixel allocations into named errors, serves a reader's bytes from a sliding window,
 * and spreads row bands over threads. In the window, begin_ and end_ bound the unread bytes, and
 * read_, the input consumed so far, decides where in a page the next bytes go. Run posts one Job
 * under mutex_; the caller and the threads in Serve then draw band numbers from it through Work
 * until none are left.
 */
#include "platform/decode/decode_support.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/base/errors.h"
#include "platform/pictures/picture_file.h"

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
  // Alignment can use up to 4095 bytes and the offset within a page up to 4095 more, hence two
  // pages.
  const std::size_t needed = chunk + 2 * kPage;  // the chunk, its page offset, and alignment
  if (storage_.size() >= needed) return;
  std::vector<unsigned char> bigger(needed);
  unsigned char* base = bigger.data();
  base += (kPage - reinterpret_cast<std::uintptr_t>(base) % kPage) % kPage;
  // Data() still points into the old storage, so this copy must precede the swap; begin_ and end_
  // stay valid as offsets from the page boundary.
  if (Available() != 0) std::memcpy(base + begin_, Data(), Available());
  storage_.swap(bigger);
  base_ = base;
}

void ByteSource::ReadUntil(std::size_t until) {
  const std::size_t limit = begin_ + chunk_;
  while (end_ < until) {
    // Offers the reader all the room left in the chunk, so a small Want may bring in much more
    // than it asked for.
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
  // With read_ at 65536 and 100 bytes kept, the first of them is at file position 65436 and moves
  // to offset 3996. Old and new places may overlap, hence memmove.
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

BandWorkers::BandWorkers(int threads, std::size_t least_band_bytes)
    : threads_(std::max(threads, 1)),
      least_band_bytes_(std::max<std::size_t>(least_band_bytes, 1)) {}

BandWorkers::~BandWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

int BandWorkers::BandsFor(std::uint64_t bytes, int rows) const {
  // Rounding down keeps an even share at or above the least size: with 1 MB as the least, 2.5 MB
  // gives 2 bands.
  const std::uint64_t by_size = std::max<std::uint64_t>(bytes / least_band_bytes_, 1);
  return int(std::min<std::uint64_t>({by_size, std::uint64_t(threads_), std::uint64_t(rows)}));
}

void BandWorkers::Work(Job& job) {
  for (int i; !job.failed && (i = job.next++) < job.count;) {
    try {
      (*job.task)(i);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!job.error) job.error = std::current_exception();
      job.failed = true;
    }
  }
}

void BandWorkers::Serve() {
  std::unique_lock lock(mutex_);
  std::uint64_t seen = generation_;
  for (;;) {
    // The generation keeps a worker from re-entering a job it has finished while Run still has it
    // posted; the job_ test keeps it out of one already withdrawn.
    wake_.wait(lock, [&] { return stop_ || (job_ && generation_ != seen); });
    if (stop_) return;
    seen = generation_;
    Job& job = *job_;
    ++job.users;
    lock.unlock();
    Work(job);
    lock.lock();
    if (--job.users == 0) left_.notify_all();
  }
}

void BandWorkers::Run(int count, const std::function<void(int)>& task) {
  std::unique_lock have(run_, std::try_to_lock);
  if (!have || count <= 1) {
    for (int i = 0; i < count; ++i) task(i);
    return;
  }
  if (workers_.empty()) {
    try {
      for (int i = 1; i < threads_; ++i) workers_.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
      // Fewer threads than asked for: the bands still all get done.
    }
  }
  Job job;
  job.task = &task;
  job.count = count;
  {
    const std::lock_guard lock(mutex_);
    job_ = &job;
    ++generation_;
  }
  wake_.notify_all();
  Work(job);
  std::unique_lock lock(mutex_);
  // The Job is a local of this call: clearing job_ lets no further worker in, and the wait holds
  // the frame until those counted in users have left.
  job_ = nullptr;
  left_.wait(lock, [&] { return job.users == 0; });
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace lumivel::decode
