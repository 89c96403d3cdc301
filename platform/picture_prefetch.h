#pragma once
// Decoding the next picture ahead, on a worker thread, while the current one
// stands still. The show still asks for the file when it needs it; it gets the
// picture decoded ahead only when the file is the same as when that decode
// began and ended (size, modification time, inode), otherwise it is decoded
// then. A decode that failed fails again, the same way, where the show asks.

#include <exception>
#include <future>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/picture_file.h"

namespace lumivel {

struct FileStamp {
  long long size = -1, mtime_ns = 0, inode = 0;
  bool operator==(const FileStamp&) const = default;
  bool Valid() const { return size >= 0; }
};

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

  int served_ahead = 0;  // how many loads the decode ahead served

 private:
  struct Result {
    FileStamp before, after;
    PicturePtr picture;
    std::exception_ptr error;
  };
  static FileStamp Stamp(const std::string& host_path);
  Result Decode(const std::string& host_path, const std::string& windows_path) const;

  const FileSystem& files_;
  PictureDecoder& decoder_;
  std::string pending_path_;
  std::future<Result> pending_;
};

}  // namespace lumivel
