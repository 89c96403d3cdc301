#pragma once
// The settings dialog's drive, folder and file lists on Qt widgets; what they
// show comes from the file system.

#include "platform/dialog.h"
#include "platform/file_system.h"
#include "platform/qt/qt_dialog_widgets.h"

namespace lumivel::qt {

class QtDriveList final : public QtControl<DriveList> {
 public:
  QtDriveList(EventGate& gate, std::string name, QComboBox* box, const FileSystem& files)
      : QtControl(gate, std::move(name), box), box_(box) {
    const QSignalBlocker quiet(box_);
    for (const auto& [letter, host_folder] : files.Drives().drives) {
      box_->addItem(QString(QChar(letter)).toLower() + QLatin1Char(':'), QChar(letter));
    }
    box_->setCurrentIndex(-1);
    QObject::connect(box_, &QComboBox::activated, box_, [this](int index) {
      if (index == shown_) return;
      shown_ = index;
      gate_.Dispatch(change_);
    });
  }
  void SetDrive(const std::string& drive) override {
    const int index = drive.empty() || !IsDriveLetter(drive[0])
                          ? -1
                          : box_->findData(QChar(UpperDriveLetter(drive[0])));
    if (index < 0) throw RuntimeError("lecteur introuvable : " + drive.substr(0, 2));
    if (index == shown_) return;
    {
      const QSignalBlocker quiet(box_);
      box_->setCurrentIndex(index);
    }
    shown_ = index;
    if (change_) change_();
  }
  std::string Drive() const override {
    if (shown_ < 0) return {};
    return DriveText(char(box_->itemData(shown_).toChar().toLatin1()));
  }
  void OnChange(EventHandler handler) override { change_ = std::move(handler); }

 private:
  QComboBox* box_;
  int shown_ = -1;
  EventHandler change_;
};

class QtFolderList final : public QtControl<FolderList> {
 public:
  QtFolderList(EventGate& gate, std::string name, FolderListWidget* list, const FileSystem& files)
      : QtControl(gate, std::move(name), list), list_(list), files_(files) {
    list_->setItemDelegate(new IndentDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->on_open = [this](QListWidgetItem* item) { OpenByUser(item); };
    QObject::connect(list_, &QListWidget::itemDoubleClicked, list_,
                     [this](QListWidgetItem* item) { OpenByUser(item); });
  }

  void SetPath(const std::string& path) override { Open(files_.ResolveFolder(path)); }
  std::string Path() const override { return open_ ? open_->Path() : std::string(); }
  void OnChange(EventHandler handler) override { change_ = std::move(handler); }

 private:
  void Open(const FolderLocation& at) {
    const bool changed = !open_ || open_->Path() != at.Path() || open_->readable != at.readable;
    open_ = at;
    Show();
    if (changed && change_) change_();
  }

  void OpenByUser(QListWidgetItem* item) {
    if (!item) return;
    const std::string path = item->data(kPathRole).toString().toStdString();
    gate_.Dispatch([this, path] {
      FolderLocation at;
      try {
        at = files_.ResolveFolder(path);
      } catch (const RuntimeError&) {
        Show();  // gone since it was listed: show what is there now
        return;
      }
      Open(at);
    });
  }

  void Show() {
    const QSignalBlocker quiet(list_);
    list_->clear();
    if (!open_ || !open_->readable) return;
    const QStyle* style = list_->style();
    const QIcon open_icon = style->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed_icon = style->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [this](const QIcon& icon, const std::string& text, const std::string& path,
                      std::size_t depth) {
      auto* item = new QListWidgetItem(icon, Q(text), list_);
      item->setData(kPathRole, Q(path));
      item->setData(kIndentRole, int(depth));
      return item;
    };
    const FolderLocation& at = *open_;
    QListWidgetItem* current = add(open_icon, at.Path(0), at.Path(0), 0);
    for (std::size_t i = 0; i < at.names.size(); ++i) {
      current = add(open_icon, at.names[i], at.Path(i + 1), i + 1);
    }
    const std::string here = at.Path();
    const std::string separator = at.names.empty() ? "" : "\\";
    for (const std::string& name : files_.Subfolders(at)) {
      add(closed_icon, name, here + separator + name, at.names.size() + 1);
    }
    list_->setCurrentItem(current);
    list_->scrollToItem(current);
  }

  FolderListWidget* list_;
  const FileSystem& files_;
  std::optional<FolderLocation> open_;
  EventHandler change_;
};

class QtFileList final : public QtControl<FileList> {
 public:
  QtFileList(EventGate& gate, std::string name, QListWidget* list, const FileSystem& files)
      : QtControl(gate, std::move(name), list), list_(list), files_(files) {}

  void SetPattern(const std::string& pattern) override {
    patterns_ = SplitPatternList(pattern);
    Show();
  }
  void SetFolder(const std::string& folder) override {
    folder_ = folder;
    Show();
  }
  std::string Folder() const override { return folder_; }

 private:
  void Show() {
    list_->clear();
    std::vector<std::string> names;
    try {
      names = files_.ListFiles(folder_, patterns_);
    } catch (const RuntimeError&) {
      return;  // no readable medium: nothing to show
    }
    for (const std::string& name : names) list_->addItem(Q(name));
  }

  QListWidget* list_;
  const FileSystem& files_;
  std::vector<std::string> patterns_;
  std::string folder_;
};

}  // namespace lumivel::qt
