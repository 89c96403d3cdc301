/*
 * Each list pairs a widget with a contents object that holds the actual state; the widget only
 * mirrors it. The drive list is filled once, when it is made, while the folder and file lists
 * refill whenever their contents call Show. What the user does goes through the gate, whereas
 * calls from the program go straight to the contents. The lists do not know each other, so keeping
 * them in step is up to the change handlers.
 */
#pragma once
// The settings dialog's drive, folder and file lists on Qt widgets; what they
// show comes from the file system.

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_lists.h"
#include "platform/files/file_system.h"
#include "platform/qt/qt_dialog_widgets.h"

namespace lumivel::qt {

class QtDriveList final : public QtControl<DriveList> {
 public:
  // Rows follow the order of Letters(), so a combo box index is also an index into choice_: with
  // letters C and D the rows read "c:" and "d:", and row 1 is D.
  QtDriveList(EventGate& gate, std::string name, QComboBox* box, const FileSystem& files)
      : QtControl(gate, std::move(name), box), box_(box), choice_(files) {
    const QSignalBlocker quiet(box_);
    for (const char letter : choice_.Letters())
      box_->addItem(QString(QChar(letter)).toLower() + QLatin1Char(':'));
    // Qt selects the first item added to an empty combo box; this undoes it, so no drive appears
    // chosen before SetDrive.
    box_->setCurrentIndex(-1);
    // `activated` comes only from the user, even when the same row is picked again, so the result
    // of Show decides whether the handler runs.
    QObject::connect(box_, &QComboBox::activated, box_, [this](int index) {
      if (choice_.Show(index)) gate_.Dispatch(change_);
    });
  }
  void SetDrive(const std::string& drive) override {
    const int index = choice_.IndexOf(drive);
    // The choice is made before the widget is touched: if it is refused, the box keeps its old row
    // and no handler runs.
    if (!choice_.Show(index)) return;
    {
      const QSignalBlocker quiet(box_);
      box_->setCurrentIndex(index);
    }
    // Called directly rather than through the gate, so an exception from the handler reaches the
    // caller of SetDrive. The blocker is already gone here.
    if (change_) change_();
  }
  std::string Drive() const override { return choice_.Drive(); }
  void OnChange(EventHandler handler) override { change_ = std::move(handler); }

 private:
  QComboBox* box_;
  DriveChoice choice_;
  EventHandler change_;
};

class QtFolderList final : public QtControl<FolderList> {
 public:
  QtFolderList(EventGate& gate, std::string name, FolderListWidget* list, const FileSystem& files)
      : QtControl(gate, std::move(name), list), list_(list), contents_(files, [this] { Show(); }) {
    // setItemDelegate does not take ownership; the list, as the delegate's parent, deletes it.
    list_->setItemDelegate(new IndentDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->on_open = [this](QListWidgetItem* item) { OpenByUser(item); };
    QObject::connect(list_, &QListWidget::itemDoubleClicked, list_,
                     [this](QListWidgetItem* item) { OpenByUser(item); });
  }

  void SetPath(const std::string& path) override { contents_.SetPath(path); }
  std::string Path() const override { return contents_.Path(); }
  void OnChange(EventHandler handler) override { contents_.OnChange(std::move(handler)); }

 private:
  void OpenByUser(QListWidgetItem* item) {
    if (!item) return;
    // The path is copied out first because opening a folder may refill the list, and Show's
    // clear() deletes the item it came from.
    const std::string path = item->data(kPathRole).toString().toStdString();
    gate_.Dispatch([this, path] { contents_.OpenListed(path); });
  }

  void Show() {
    // Silences the list widget's own signals while rows come and go; its model still signals, so
    // the view stays up to date.
    const QSignalBlocker quiet(list_);
    list_->clear();
    const QStyle* style = list_->style();
    const QIcon open_icon = style->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed_icon = style->standardIcon(QStyle::SP_DirClosedIcon);
    for (const FolderRow& row : contents_.Rows()) {
      auto* item = new QListWidgetItem(row.open ? open_icon : closed_icon, Q(row.text), list_);
      item->setData(kPathRole, Q(row.path));
      // IndentDelegate turns the depth into a shift: depth 3 at 8 pixels a level draws the row 24
      // pixels to the right.
      item->setData(kIndentRole, int(row.depth));
    }
    // Making the open folder current also makes it the row that Enter acts on. Without an open
    // row, nothing is scrolled to.
    if (const std::optional<std::size_t> open = contents_.OpenRow()) {
      QListWidgetItem* current = list_->item(int(*open));
      list_->setCurrentItem(current);
      list_->scrollToItem(current);
    }
  }

  FolderListWidget* list_;
  FolderListContents contents_;
};

class QtFileList final : public QtControl<FileList> {
 public:
  QtFileList(EventGate& gate, std::string name, QListWidget* list, const FileSystem& files)
      : QtControl(gate, std::move(name), list), list_(list), contents_(files, [this] { Show(); }) {}

  void SetPattern(const std::string& pattern) override { contents_.SetPattern(pattern); }
  void SetFolder(const std::string& folder) override { contents_.SetFolder(folder); }
  std::string Folder() const override { return contents_.Folder(); }

 private:
  // Rebuilds the whole list, so any selection in it is lost at each change of contents.
  void Show() {
    list_->clear();
    for (const std::string& name : contents_.Names()) list_->addItem(Q(name));
  }

  QListWidget* list_;
  FileListContents contents_;
};

}  // namespace lumivel::qt
