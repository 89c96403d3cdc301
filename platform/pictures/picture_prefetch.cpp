#include "platform/pictures/picture_prefetch.h"

#include <system_error>
#include <thread>
#include <utility>

#include "platform/base/errors.h"

namespace lumivel {

namespace {

// A larger file is not decoded ahead: its bytes would be kept twice.
constexpr std::size_t kMaxKeptBytes = 64 * 1024 * 1024;

}  // namespace

PicturePrefetcher::~PicturePrefetcher() {
  if (parts_.valid()) parts_.wait();
}

PicturePrefetcher::Result PicturePrefetcher::Decode(const std::string& host_path,
                                                    const std::string& windows_path,
                                                    const PictureDecoder::FirstParts& first) const {
  Result r;
  std::optional<std::string> bytes = files_.Host().identity.WholeContents(host_path, kMaxKeptBytes);
  if (!bytes) return r;
  r.bytes = std::make_shared<const std::string>(std::move(*bytes));
  try {
    // From the bytes read, where the decoder can: the file is read once.
    r.picture = decoder_.DecodeBytes(r.bytes, windows_path, first);
    if (!r.picture) r.picture = decoder_.Decode(host_path, windows_path);
  } catch (...) {
    r.error = std::current_exception();
  }
  // The decoder read the file between the two readings: it saw these bytes.
  if (!files_.Host().identity.StillHolds(host_path, *r.bytes)) r = Result{};
  return r;
}

void PicturePrefetcher::Prefetch(const std::string& windows_path,
                                 PictureDecoder::FirstParts first) {
  pending_path_ = windows_path;
  std::optional<std::string> host_path;
  try {
    host_path = files_.ToHostPath(windows_path);
  } catch (const RuntimeError&) {
    // The load itself will report it.
  }
  std::packaged_task<Result()> task(
      [this, earlier = std::move(pending_), host_path, windows_path, first]() mutable {
        if (earlier.valid()) earlier.wait();
        return host_path ? Decode(*host_path, windows_path, first) : Result{};
      });
  pending_ = task.get_future();
  try {
    std::thread(std::move(task)).detach();
  } catch (const std::system_error&) {
    pending_ = {};  // no thread to be had: the load decodes it
  }
}

PicturePtr PicturePrefetcher::Load(const std::string& windows_path) {
  if (pending_.valid() && pending_path_ == windows_path) {
    Result r = pending_.get();
    if (r.bytes && files_.Host().identity.StillHolds(files_.ToHostPath(windows_path), *r.bytes)) {
      if (r.error) std::rethrow_exception(r.error);
      ++served_ahead;
      return r.picture;
    }
  }
  return LoadPictureFile(files_, decoder_, windows_path);
}

void PicturePrefetcher::DecodeLater(const PicturePtr& picture, std::vector<PixelRect> parts) {
  if (!picture) return;
  std::erase_if(parts, [&](const PixelRect& part) { return picture->Holds(part); });
  if (parts.empty()) return;
  if (parts_.valid()) parts_.wait();
  try {
    // The task's state outlives its run: the picture must not stay with it.
    parts_ = std::async(std::launch::async, [held = picture, parts = std::move(parts)]() mutable {
               const PicturePtr picture = std::move(held);
               try {
                 picture->DecodeParts(parts);
               } catch (const RuntimeError&) {
                 // Given again by the DecodeParts before the draw that needs them.
               }
             }).share();
  } catch (const std::system_error&) {
    parts_ = {};  // no thread to be had: the draw decodes them
  }
}

}  // namespace lumivel
