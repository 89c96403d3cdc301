/*
 * Holds the state behind the dialog's drive, folder and file lists, apart from the controls that
 * draw them. The folder and file lists rebuild their rows from the file system on each change,
 * then call show_ so that the control redraws. A folder change goes through Open, which runs the
 * change handler last.
 */
#include "platform/dialog/dialog_lists.h"

#include <algorithm>
#include <utility>

#include "platform/base/errors.h"

namespace lumivel {

DriveChoice::DriveChoice(const FileSystem& files) {
  for (const auto& [letter, host_folder] : files.Drives().drives) letters_.push_back(letter);
}

// Only the first character counts, so "d:\Photos\" finds the entry for D. The empty test must come
// before drive[0] is looked at.
int DriveChoice::IndexOf(const std::string& drive) const {
  const auto found = drive.empty() || !IsDriveLetter(drive[0])
                         ? letters_.end()
                         : std::find(letters_.begin(), letters_.end(), UpperDriveLetter(drive[0]));
  if (found == letters_.end()) throw RuntimeError("lecteur introuvable : " + drive.substr(0, 2));
  return int(found - letters_.begin());
}

bool DriveChoice::Show(int index) {
  // False also covers the drive already shown, so choosing it again counts as no change.
  if (index < 0 || index >= int(letters_.size()) || index == shown_) return false;
  shown_ = index;
  return true;
}

std::string DriveChoice::Drive() const {
  return shown_ < 0 ? std::string() : DriveText(letters_[std::size_t(shown_)]);
}

FolderListContents::FolderListContents(const FileSystem& files, std::function<void()> show)
    : files_(files), show_(std::move(show)) {}

// ResolveFolder runs first: if it throws, the open folder and its rows are untouched.
void FolderListContents::SetPath(const std::string& path) { Open(files_.ResolveFolder(path)); }

void FolderListContents::OpenListed(const std::string& path) {
  FolderLocation at;
  try {
    at = files_.ResolveFolder(path);
  } catch (const RuntimeError&) {
    // The folder would not open, so the current one stays open and its rows are read afresh,
    // without running the change handler.
    List();
    return;
  }
  Open(at);
}

std::optional<std::size_t> FolderListContents::OpenRow() const {
  if (rows_.empty()) return std::nullopt;
  // Rows run from the root at 0 down to the open folder: with two names below the root, it is row
  // 2.
  return open_->names.size();
}

void FolderListContents::Open(const FolderLocation& at) {
  // Readability counts too, as a drive can gain or lose its medium under the same path.
  const bool changed = !open_ || open_->Path() != at.Path() || open_->readable != at.readable;
  open_ = at;
  List();
  if (changed && change_) change_();
}

void FolderListContents::List() {
  rows_.clear();
  if (open_ && open_->readable) {
    const FolderLocation& at = *open_;
    for (std::size_t depth = 0; depth <= at.names.size(); ++depth)
      rows_.push_back({depth == 0 ? at.Path(0) : at.names[depth - 1], at.Path(depth), depth, true});
    const std::string here = at.Path();
    // A root's path already ends in a backslash.
    const std::string separator = at.names.empty() ? "" : "\\";
    for (const std::string& name : files_.Subfolders(at))
      rows_.push_back({name, here + separator + name, at.names.size() + 1, false});
  }
  show_();
}

FileListContents::FileListContents(const FileSystem& files, std::function<void()> show)
    : files_(files), show_(std::move(show)) {}

void FileListContents::SetPattern(const std::string& pattern) {
  patterns_ = SplitPatternList(pattern);
  List();
}

void FileListContents::SetFolder(const std::string& folder) {
  folder_ = folder;
  List();
}

void FileListContents::List() {
  try {
    names_ = files_.ListFiles(folder_, patterns_);
  } catch (const RuntimeError&) {
    names_.clear();  // no readable medium: nothing to show
  }
  show_();
}

}  // namespace lumivel
