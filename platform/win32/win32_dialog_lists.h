#pragma once
// The settings dialog's drive, folder and file lists on Win32 controls; what
// they show comes from the file system.

#include <string>

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_lists.h"
#include "platform/files/file_system.h"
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
  DriveChoice choice_;
  EventHandler change_;
};

// An owner-drawn list box: each folder moved right by its depth below the
// drive's root, behind the icon of an open or a closed folder.
class Win32FolderList final : public Win32Control<FolderList> {
 public:
  Win32FolderList(const ControlPlace& place, std::string name, const FileSystem& files);
  ~Win32FolderList() override;
  void SetPath(const std::string& path) override;
  std::string Path() const override { return contents_.Path(); }
  void OnChange(EventHandler handler) override { contents_.OnChange(std::move(handler)); }
  void OnCommand(int code) override;
  void OnDrawItem(const DRAWITEMSTRUCT& item) override;

  // The highlighted folder, opened by Enter or a double-click.
  void OpenHighlighted();

 private:
  void Show();

  FolderListContents contents_;
  HICON open_icon_ = nullptr;
  HICON closed_icon_ = nullptr;
};

class Win32FileList final : public Win32Control<FileList> {
 public:
  Win32FileList(const ControlPlace& place, std::string name, const FileSystem& files);
  void SetPattern(const std::string& pattern) override;
  void SetFolder(const std::string& folder) override;
  std::string Folder() const override { return contents_.Folder(); }

 private:
  void Show();

  FileListContents contents_;
};

}  // namespace lumivel::win32
