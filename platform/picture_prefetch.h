#pragma once
// Decoding the next picture ahead, on a worker thread, while the current one
// stands still. The show still asks for the file when it needs it; it gets the
// picture decoded ahead only when the file then still holds the very bytes
// that were decoded, otherwise it is decoded then. Sizes and times cannot tell:
// a file rewritten in place within one tick of the file system's clock, or by
// a tool that keeps the dates, keeps both. A decode that failed fails again,
// the same way, where the show asks.

#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/picture_file.h"

namespace lumivel {

class PicturePrefetcher {
 public:
  PicturePrefetcher(const FileSystem& files, PictureDecoder& decoder)
      : files_(files), decoder_(decoder) {}
  ~PicturePrefetcher();
  PicturePrefetcher(const PicturePrefetcher&) = delete;
  PicturePrefetcher& operator=(const PicturePrefetcher&) = delete;

  // Starts decoding the file in the background, in place of any earlier one.
  void Prefetch(const std::string& windows_path);
  // LoadPictureFile, served from the decode ahead where it still holds.
  PicturePtr Load(const std::string& windows_path);
  // Waits until the decode ahead, if any, has finished.
  void WaitForDecodeAhead() const {
    if (pending_.valid()) pending_.wait();
  }

  int served_ahead = 0;  // how many loads the decode ahead served

 private:
  struct Result {
    // The file's bytes, read before the decode and found again after it;
    // nothing when they changed meanwhile or could not be read.
    std::optional<std::string> bytes;
    PicturePtr picture;
    std::exception_ptr error;
  };
  Result Decode(const std::string& host_path, const std::string& windows_path) const;

  const FileSystem& files_;
  PictureDecoder& decoder_;
  std::string pending_path_;
  std::future<Result> pending_;
};

}  // namespace lumivel
