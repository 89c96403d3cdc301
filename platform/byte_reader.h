#pragma once
// ByteReader: where a decoder's bytes come from, a file or memory.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace lumivel {

class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Up to max_bytes into `into`; 0 only at the end. A read error is a RuntimeError.
  virtual std::size_t Read(void* into, std::size_t max_bytes) = 0;
};

// Bytes already in memory; the view must outlive the reader.
class MemoryByteReader final : public ByteReader {
 public:
  explicit MemoryByteReader(std::string_view bytes) : bytes_(bytes) {}
  // A temporary string would be gone before the first read.
  explicit MemoryByteReader(std::string&&) = delete;

  std::size_t Read(void* into, std::size_t max_bytes) override {
    const std::size_t n = std::min(max_bytes, bytes_.size());
    if (n != 0) std::memcpy(into, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
};

}  // namespace lumivel
