#pragma once
// The memory a canvas draws into. By default plain memory of the process's
// own; a screen may make memory that its window system presents from as it
// is (shared with the X server), so that a frame is drawn once and never
// copied.

#include <cstdint>
#include <memory>

namespace lumivel {

class CanvasMemory {
 public:
  virtual ~CanvasMemory() = default;
  CanvasMemory(const CanvasMemory&) = delete;
  CanvasMemory& operator=(const CanvasMemory&) = delete;

  // Width x height pixels, row after row, on a page boundary.
  std::uint32_t* Pixels() const { return pixels_; }

  // The canvas calls it before it writes: where the window system may still
  // read the memory, it returns once that is done.
  void BeforeWrite() {
    if (read_) {
      read_ = false;
      WaitForReaders();
    }
  }
  // The presenting side calls it once it asked the window system to read.
  void MarkRead() { read_ = true; }

 protected:
  explicit CanvasMemory(std::uint32_t* pixels) : pixels_(pixels) {}
  virtual void WaitForReaders() {}

 private:
  std::uint32_t* pixels_;
  bool read_ = false;
};

class CanvasMemorySource {
 public:
  virtual ~CanvasMemorySource() = default;
  // Memory for a canvas of that size, its contents undefined; nullptr where
  // plain memory serves as well (the canvas then makes its own).
  virtual std::unique_ptr<CanvasMemory> MakeCanvasMemory(int width_px, int height_px) = 0;
};

// Plain memory on a page boundary.
std::unique_ptr<CanvasMemory> MakePlainCanvasMemory(int width_px, int height_px);

}  // namespace lumivel
