#pragma once
// What the reliability tests share: running a part of a test in a child
// process (under another user, or with limits of its own), and the memory and
// descriptors of this process.

#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumivel::test {

// The user the tests become where permission bits must count: root reads and
// writes through them.
inline constexpr uid_t kUnprivilegedUid = 65534;

// Runs body in a forked child and gives back the text it returned; nothing when
// the child died without returning (a crash, a signal). The child may drop its
// rights, set limits or mount file systems of its own without touching this
// process.
std::optional<std::string> InChild(const std::function<std::string()>& body);

// Turns the calling process into kUnprivilegedUid; false when it cannot.
bool BecomeUnprivileged();
// The user can read, write and search everything below the folder.
void GiveTo(const std::string& host_path, uid_t uid);

// In a child: a file system of the child's own on the folder, a tmpfs in a
// mount namespace of its own (with a user namespace of its own where it is not
// root); false when this machine cannot make one.
bool MountTmpfs(const std::string& folder, const char* options);

// Resident memory of this process in bytes (/proc/self/statm).
long ResidentMemoryBytes();
// Descriptors open in this process (/proc/self/fd).
int OpenDescriptors();

// A record of fields that survives a trip through a pipe: each field is its
// length, a colon and its bytes.
class Record {
 public:
  Record& Add(const std::string& field);
  Record& Add(long long number) { return Add(std::to_string(number)); }
  std::string Text() const { return text_; }
  static std::vector<std::string> Fields(const std::string& text);

 private:
  std::string text_;
};

}  // namespace lumivel::test
