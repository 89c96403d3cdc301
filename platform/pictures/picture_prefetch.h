#pragma once
// Decoding the next picture ahead, on a worker thread, while the current one
// stands still. The show still asks for the file when it needs it; it gets the
// picture decoded ahead only when the file then still holds the very bytes
// that were decoded, otherwise it is decoded then. Sizes and times cannot tell:
// a file rewritten in place within one tick of the file system's clock, or by
// a tool that keeps the dates, keeps both. A decode that failed fails again,
// the same way, where the show asks.
//
// A picture larger than the screen need not be decoded whole at once: the
// decode ahead decodes only the parts the show asks for first, from the bytes
// it read, and DecodeLater the parts a transition may show later, on a worker,
// from the same bytes. Picture::DecodeParts decodes, or waits for, what a draw
// is about to read.

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/pictures/picture_file.h"

namespace lumivel {

class PicturePrefetcher {
 public:
  PicturePrefetcher(const FileSystem& files, PictureDecoder& decoder)
      : files_(files), decoder_(decoder) {}
  // Waits for DecodeLater's decode, which reads only memory, but not for the
  // decode ahead, which a stalled disk may hold for long: its owner keeps the
  // prefetcher, the files and the decoder until that one has finished, or ends
  // the process.
  ~PicturePrefetcher();
  PicturePrefetcher(const PicturePrefetcher&) = delete;
  PicturePrefetcher& operator=(const PicturePrefetcher&) = delete;

  // Starts decoding the file in the background, in place of any earlier one
  // and after it, none waited for here; of a picture larger than the screen,
  // only what `first` asks for.
  void Prefetch(const std::string& windows_path, PictureDecoder::FirstParts first = {});
  // LoadPictureFile, served from the decode ahead where it still holds.
  PicturePtr Load(const std::string& windows_path);
  // Starts decoding `parts` of the picture on a worker, after any earlier such
  // decode; nothing where they are decoded already. Its end is PartsDecoded.
  void DecodeLater(const PicturePtr& picture, std::vector<PixelRect> parts);
  // Ready once the parts of the last DecodeLater are decoded, or their decode
  // failed (Picture::DecodeParts then gives the error); not valid() where no
  // decode was started. For a caller that waits elsewhere than on the input
  // thread: after it, the DecodeParts before the exit has nothing to wait for.
  std::shared_future<void> PartsDecoded() const { return parts_; }
  // Waits until the decode ahead and DecodeLater's, if any, have finished.
  void WaitForDecodeAhead() const {
    if (pending_.valid()) pending_.wait();
    if (parts_.valid()) parts_.wait();
  }
  // The decode ahead still runs.
  bool DecodingAhead() const {
    return pending_.valid() &&
           pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  }

  int served_ahead = 0;  // how many loads the decode ahead served

 private:
  struct Result {
    // The file's bytes, read before the decode and found again after it;
    // nothing when they changed meanwhile or could not be read.
    std::shared_ptr<const std::string> bytes;
    PicturePtr picture;
    std::exception_ptr error;
  };
  Result Decode(const std::string& host_path, const std::string& windows_path,
                const PictureDecoder::FirstParts& first) const;

  const FileSystem& files_;
  PictureDecoder& decoder_;
  std::string pending_path_;
  std::future<Result> pending_;
  std::shared_future<void> parts_;
};

}  // namespace lumivel
