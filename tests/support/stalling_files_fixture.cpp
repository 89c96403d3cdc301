/*
 * Wraps the host's real file calls in four thin classes, one per interface, that each go through
 * StallingFiles::Pass before handing the same arguments on. Pass holds the calling thread on a
 * condition variable while the path is in the stalled folder and its kind of call is stalled, so
 * Release has to come from another thread. One mutex guards the folder, the kinds and both counts.
 * The wrappers refer back to the StallingFiles that owns them, and Calls gives out their
 * addresses, so that object must outlive every use of them.
 */
#include "tests/support/stalling_files_fixture.h"

#include "platform/real_system.h"

namespace lumivel::test {

namespace {

class Tree final : public FileTree {
 public:
  explicit Tree(const StallingFiles& files) : files_(files) {}
  void List(const std::string& host_folder,
            const std::function<bool(const FolderEntry&)>& visit) const override {
    files_.Pass(host_folder, Stalled::Listings);
    real_.List(host_folder, visit);
  }
  EntryKind KindOf(const std::string& host_path) const override {
    files_.Pass(host_path, Stalled::Listings);
    return real_.KindOf(host_path);
  }
  std::optional<std::string> RealPath(const std::string& host_path) const override {
    files_.Pass(host_path, Stalled::Listings);
    return real_.RealPath(host_path);
  }

 private:
  const StallingFiles& files_;
  const FileTree& real_ = RealHostSystem().tree;
};

class Reader final : public FileReader {
 public:
  explicit Reader(const StallingFiles& files) : files_(files) {}
  std::optional<std::string> ReadBytes(const std::string& host_path,
                                       std::size_t max_bytes) const override {
    files_.Pass(host_path, Stalled::Opens);
    return RealHostSystem().reader.ReadBytes(host_path, max_bytes);
  }

 private:
  const StallingFiles& files_;
};

class Identity final : public FileIdentity {
 public:
  explicit Identity(const StallingFiles& files) : files_(files) {}
  std::optional<std::string> WholeContents(const std::string& host_path,
                                           std::size_t max_bytes) const override {
    files_.Pass(host_path, Stalled::Opens);
    return RealHostSystem().identity.WholeContents(host_path, max_bytes);
  }
  bool StillHolds(const std::string& host_path, std::string_view bytes) const override {
    files_.Pass(host_path, Stalled::Opens);
    return RealHostSystem().identity.StillHolds(host_path, bytes);
  }

 private:
  const StallingFiles& files_;
};

class Opener final : public FileOpener {
 public:
  explicit Opener(const StallingFiles& files) : files_(files) {}
  std::unique_ptr<ByteReader> Open(const std::string& host_path,
                                   const std::string& shown_name) const override {
    files_.Pass(host_path, Stalled::Opens);
    return RealFileOpener().Open(host_path, shown_name);
  }

 private:
  const StallingFiles& files_;
};

// The folder itself or what lies below it. The character after the prefix must be a slash:
// "/mnt/share" covers "/mnt/share/a" but not "/mnt/shared". An empty folder covers nothing.
bool Within(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.starts_with(folder) &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

struct StallingFiles::Parts {
  explicit Parts(const StallingFiles& files)
      : tree(files), reader(files), identity(files), opener(files) {}
  Tree tree;
  Reader reader;
  Identity identity;
  Opener opener;
};

// The wrappers only keep the reference here. parts_ is declared last, so the mutex and the
// condition variable exist before them and outlive them.
StallingFiles::StallingFiles() : parts_(std::make_unique<Parts>(*this)) {}

StallingFiles::~StallingFiles() { Release(); }

// Replaces the folder and kinds of an earlier call rather than adding to them. Final slashes go
// because Within looks for the slash itself.
void StallingFiles::Stall(const std::string& host_folder, Stalled what) {
  std::lock_guard lock(mutex_);
  folder_ = host_folder;
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  what_ = int(what);
}

void StallingFiles::Release() {
  std::lock_guard lock(mutex_);
  folder_.clear();
  what_ = 0;
  released_.notify_all();
}

int StallingFiles::Waiting() const {
  std::lock_guard lock(mutex_);
  // Released calls may not have woken yet: they wait no longer.
  return what_ ? waiting_ : 0;
}

int StallingFiles::EverStalled() const {
  std::lock_guard lock(mutex_);
  return ever_;
}

headless::HostCalls StallingFiles::Calls() const {
  return {&parts_->tree, &parts_->reader, &parts_->identity, &parts_->opener};
}

void StallingFiles::Pass(const std::string& host_path, Stalled kind) const {
  std::unique_lock lock(mutex_);
  // The kinds are bits: Everything (3) meets both Listings (1) and Opens (2), while under Listings
  // alone an open gives 1 & 2 = 0 and passes.
  auto stalled = [&] { return (what_ & int(kind)) != 0 && Within(host_path, folder_); };
  if (!stalled()) return;
  ++waiting_;
  ++ever_;
  // Waiting gives up the mutex, so Release and the counts can get at it. The lock ends with this
  // function, so the real call runs without it.
  released_.wait(lock, [&] { return !stalled(); });
  --waiting_;
}

}  // namespace lumivel::test
