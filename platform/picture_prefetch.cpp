#include "platform/picture_prefetch.h"

#include <sys/stat.h>

#include "platform/errors.h"

namespace lumivel {

PicturePrefetcher::~PicturePrefetcher() {
  if (pending_.valid()) pending_.wait();
}

FileStamp PicturePrefetcher::Stamp(const std::string& host_path) {
  struct stat st {};
  if (::stat(host_path.c_str(), &st) != 0) return {};
  return {static_cast<long long>(st.st_size),
          static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec,
          static_cast<long long>(st.st_ino)};
}

PicturePrefetcher::Result PicturePrefetcher::Decode(const std::string& host_path,
                                                    const std::string& windows_path) const {
  Result r;
  r.before = Stamp(host_path);
  try {
    r.picture = decoder_.Decode(host_path, windows_path);
  } catch (...) {
    r.error = std::current_exception();
  }
  r.after = Stamp(host_path);
  return r;
}

void PicturePrefetcher::Prefetch(const std::string& windows_path) {
  if (pending_.valid()) pending_.wait();
  pending_path_ = windows_path;
  std::string host_path;
  try {
    host_path = files_.ToHostPath(windows_path);
  } catch (const RuntimeError&) {
    pending_ = {};  // the load itself will report it
    return;
  }
  pending_ = std::async(std::launch::async, [this, host_path, windows_path] {
    return Decode(host_path, windows_path);
  });
}

PicturePtr PicturePrefetcher::Load(const std::string& windows_path) {
  if (pending_.valid() && pending_path_ == windows_path) {
    Result r = pending_.get();
    const FileStamp now = Stamp(files_.ToHostPath(windows_path));
    if (r.before.Valid() && r.before == r.after && r.after == now) {
      if (r.error) std::rethrow_exception(r.error);
      ++served_ahead;
      return r.picture;
    }
  }
  return LoadPictureFile(files_, decoder_, windows_path);
}

}  // namespace lumivel
