#pragma once
// The settings dialog's drive, folder and file lists on Win32 controls; what
// they show comes from the file system.

#include <optional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/file_system.h"
#include "platform/win32/win32_dialog_controls.h"

namespace lumivel::win32 {

// A drop-down list of the drive table's drives.
class Win32DriveList final : public Win32Control<DriveList> {
 public:
  Win32DriveList(const ControlPlace& place, std::string name, const FileSystem& files);
  void SetDrive(const std::string& drive) override;
  std::string Drive() const override;
  void OnChange(EventHandler handler) override { change_ = std::move(handler); }
  void OnCommand(int code) override;
  void FitText(DialogFonts& fonts) override { FitComboText(Window(), height_, fonts); }

 private:
  void Choose(int index);

  int height_;
  std::vector<char> letters_;
  int shown_ = -1;
  EventHandler change_;
};

// An owner-drawn list box: each folder moved right by its depth below the
// drive's root, behind the icon of an open or a closed folder.
class Win32FolderList final : public Win32Control<FolderList> {
 public:
  Win32FolderList(const ControlPlace& place, std::string name, const FileSystem& files);
  ~Win32FolderList() override;
  void SetPath(const std::string& path) override;
  std::string Path() const override { return open_ ? open_->Path() : std::string(); }
  void OnChange(EventHandler handler) override { change_ = std::move(handler); }
  void OnCommand(int code) override;
  void OnDrawItem(const DRAWITEMSTRUCT& item) override;

  // The highlighted folder, opened by Enter or a double-click.
  void OpenHighlighted();

 private:
  struct Row {
    std::string path;
    std::size_t depth = 0;
    bool open = false;  // the open folder or one of its parents
  };
  void Open(const FolderLocation& at);
  void Show();
  void AddRow(const std::string& text, Row row);

  const FileSystem& files_;
  std::optional<FolderLocation> open_;
  std::vector<Row> rows_;
  HICON open_icon_ = nullptr;
  HICON closed_icon_ = nullptr;
  EventHandler change_;
};

class Win32FileList final : public Win32Control<FileList> {
 public:
  Win32FileList(const ControlPlace& place, std::string name, const FileSystem& files);
  void SetPattern(const std::string& pattern) override;
  void SetFolder(const std::string& folder) override;
  std::string Folder() const override { return folder_; }

 private:
  void Show();

  const FileSystem& files_;
  std::vector<std::string> patterns_;
  std::string folder_;
};

}  // namespace lumivel::win32
