#pragma once
// ByteReader: where a decoder's bytes come from, a file or memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace lumivel {

class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Up to max_bytes into `into`; 0 only at the end. A read error is a RuntimeError.
  virtual std::size_t Read(void* into, std::size_t max_bytes) = 0;

  // Whether ReadAt works: a reader of a pipe or a stream has no positions.
  virtual bool ReadsAt() const { return false; }
  // Up to max_bytes from byte `offset` of the input on, Read's place left
  // where it is, from several threads at once; 0 only at the end (or past it).
  // A read error is a RuntimeError, as from Read. Only where ReadsAt().
  virtual std::size_t ReadAt(std::uint64_t /*offset*/, void* /*into*/, std::size_t /*max_bytes*/) {
    return 0;
  }
};

// Bytes already in memory; the view must outlive the reader.
class MemoryByteReader final : public ByteReader {
 public:
  explicit MemoryByteReader(std::string_view bytes) : bytes_(bytes) {}
  // A temporary string would be gone before the first read.
  explicit MemoryByteReader(std::string&&) = delete;

  std::size_t Read(void* into, std::size_t max_bytes) override {
    const std::size_t n = ReadAt(at_, into, max_bytes);
    at_ += n;
    return n;
  }
  bool ReadsAt() const override { return true; }
  std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t max_bytes) override {
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min(max_bytes, bytes_.size() - std::size_t(offset));
    if (n != 0) std::memcpy(into, bytes_.data() + offset, n);
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace lumivel
