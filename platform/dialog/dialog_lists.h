#pragma once
// What the settings dialog's drive, folder and file lists hold and choose,
// from the file system: the same whatever toolkit draws them.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/files/file_system.h"

namespace lumivel {

// The drive table's drives, and the one the list shows.
class DriveChoice {
 public:
  explicit DriveChoice(const FileSystem& files);

  const std::vector<char>& Letters() const { return letters_; }
  // The drive that "d:" or "D:\Photos" names; a run-time error where the
  // list has none.
  int IndexOf(const std::string& drive) const;
  // Shows the drive at `index`; false when it is shown already, or none is there.
  bool Show(int index);
  int Shown() const { return shown_; }
  // "D:"; nothing before a drive is shown.
  std::string Drive() const;

 private:
  std::vector<char> letters_;
  int shown_ = -1;
};

// One line of the folder list.
struct FolderRow {
  std::string text;
  std::string path;       // the folder that opening the line opens
  std::size_t depth = 0;  // below the drive's root
  bool open = false;      // the open folder or one of its parents
};

// The folder list's open folder and its lines: the chain from the drive's root
// down to the open folder, then the open folder's subfolders.
class FolderListContents {
 public:
  // `show` puts Rows() in the toolkit's list, whenever they are listed anew.
  FolderListContents(const FileSystem& files, std::function<void()> show);

  // A path that does not resolve is a run-time error, and changes nothing.
  void SetPath(const std::string& path);
  // What the user opened: a folder gone since it was listed leaves the open
  // one, listed again.
  void OpenListed(const std::string& path);
  std::string Path() const { return open_ ? open_->Path() : std::string(); }
  // After the open folder or its readability changed.
  void OnChange(EventHandler handler) { change_ = std::move(handler); }

  // None where the drive has no readable medium.
  const std::vector<FolderRow>& Rows() const { return rows_; }
  // The open folder's line, highlighted in the list; nothing without lines.
  std::optional<std::size_t> OpenRow() const;

 private:
  void Open(const FolderLocation& at);
  void List();

  const FileSystem& files_;
  std::function<void()> show_;
  std::optional<FolderLocation> open_;
  std::vector<FolderRow> rows_;
  EventHandler change_;
};

// The file list: the files of a folder that match its patterns.
class FileListContents {
 public:
  // `show` puts Names() in the toolkit's list, whenever they are listed anew.
  FileListContents(const FileSystem& files, std::function<void()> show);

  // "*.bmp;*.jpg".
  void SetPattern(const std::string& pattern);
  void SetFolder(const std::string& folder);
  const std::string& Folder() const { return folder_; }
  // None where the drive has no readable medium.
  const std::vector<std::string>& Names() const { return names_; }

 private:
  void List();

  const FileSystem& files_;
  std::function<void()> show_;
  std::vector<std::string> patterns_;
  std::string folder_;
  std::vector<std::string> names_;
};

}  // namespace lumivel
