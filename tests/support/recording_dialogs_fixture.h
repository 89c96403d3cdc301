/*
 * Forms, controls and toolkit work together to turn dialog-building code into plain data a test
 * can read. RecordingDialogs::MakeForm lends each form references to the toolkit's own shown,
 * placed and client; each Add call on the form goes through one template that notes the box and
 * then creates the control. All forms made by one toolkit write to the same three members, so the
 * toolkit must outlive its forms. Setters that only affect looks do nothing, while those whose
 * value can be read back keep it.
 */
#pragma once
// A dialog toolkit without widgets: its controls keep what the program sets
// on them, and a form shown modal is recorded and closes at once, as if the
// user had dismissed it. For tests of the modes around the dialog, not of it,
// and for the form's layout as the program's own code lays it out.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"

namespace lumivel::test {

// A control as the form placed it: its box in twips in its container, the
// client area when `frame` is empty.
struct PlacedControl {
  std::string name;
  std::string frame;
  TwipBox box;
};

namespace recording {

// Supplies the name for whichever control interface it is given. The derived classes inherit its
// constructor, which lets Form::Add build each of them from a name alone.
template <class Base>
class Named : public Base {
 public:
  explicit Named(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const override { return name_; }

 private:
  std::string name_;
};

class Label final : public Named<DialogLabel> {
 public:
  using Named::Named;
  void SetCaption(const std::string&) override {}
  void SetAlignment(TextAlignment) override {}
  void SetBorder(bool) override {}
  void SetColours(SystemColour, SystemColour) override {}
};

class Frame final : public Named<DialogFrame> {
 public:
  using Named::Named;
  void SetCaption(const std::string&) override {}
};

class Button final : public Named<DialogButton> {
 public:
  using Named::Named;
  void SetCaption(const std::string&) override {}
  void SetDefault(bool) override {}
  void OnClick(EventHandler) override {}
};

class ScrollBar final : public Named<DialogScrollBar> {
 public:
  using Named::Named;
  // Changes only the limits; a value already kept is fitted to them at the next SetValue.
  void SetRange(Int16 min, Int16 max) override {
    min_ = min;
    max_ = max;
  }
  // With a range of 0 to 10, setting 25 keeps 10. std::clamp needs min_ to be no greater than
  // max_. No change handler runs, as OnChange drops it.
  void SetValue(Int16 value) override { value_ = std::clamp(value, min_, max_); }
  Int16 Value() const override { return value_; }
  void OnChange(EventHandler) override {}

 private:
  Int16 min_ = 0, max_ = 32767, value_ = 0;
};

class ChoiceList final : public Named<DialogChoiceList> {
 public:
  using Named::Named;
  void AddItem(const std::string& text) override { items_.push_back(text); }
  // An index outside the items means no selection: with three items 2 is kept, while 3 or -5
  // becomes -1. Items must therefore be added before one is chosen.
  void SetListIndex(Int16 index) override {
    index_ = index >= 0 && std::size_t(index) < items_.size() ? index : Int16(-1);
  }
  Int16 ListIndex() const override { return index_; }

 private:
  std::vector<std::string> items_;
  Int16 index_ = -1;
};

class Drives final : public Named<DriveList> {
 public:
  using Named::Named;
  void SetDrive(const std::string& drive) override {
    // Only the first two characters count, so "C: [DISK]" and "C:" are the same drive; an empty
    // string stays empty.
    const std::string chosen = drive.substr(0, 2);
    // Choosing the current drive again stays silent, so a handler that sets the same drive does
    // not call itself without end.
    if (chosen == drive_) return;
    // Stored before the handler runs, which may read Drive() and must find the new one.
    drive_ = chosen;
    if (on_change_) on_change_();
  }
  std::string Drive() const override { return drive_; }
  void OnChange(EventHandler handler) override { on_change_ = std::move(handler); }

 private:
  std::string drive_;
  EventHandler on_change_;
};

class Folders final : public Named<FolderList> {
 public:
  using Named::Named;
  void SetPath(const std::string& path) override {
    // The same order as in Drives::SetDrive, but the whole path is compared as text, so a
    // different spelling of one folder counts as a change.
    if (path == path_) return;
    path_ = path;
    if (on_change_) on_change_();
  }
  std::string Path() const override { return path_; }
  void OnChange(EventHandler handler) override { on_change_ = std::move(handler); }

 private:
  std::string path_;
  EventHandler on_change_;
};

class Files final : public Named<FileList> {
 public:
  using Named::Named;
  void SetPattern(const std::string&) override {}
  void SetFolder(const std::string& folder) override { folder_ = folder; }
  std::string Folder() const override { return folder_; }

 private:
  std::string folder_;
};

class Form final : public DialogForm {
 public:
  // Keeps references to the three results, not copies; what the form records stays readable after
  // the form is gone.
  Form(std::string name, std::vector<std::string>& shown, std::vector<PlacedControl>& placed,
       TwipBox& client)
      : name_(std::move(name)), shown_(shown), placed_(placed), client_(client) {}

  void SetCaption(const std::string&) override {}
  void SetClientSize(Int32 width_twips, Int32 height_twips) override {
    // Width and Height give back the client size itself, with nothing added for a border or title
    // bar.
    width_ = Float32(width_twips);
    height_ = Float32(height_twips);
    // Overwrites the size left by an earlier form of the same toolkit.
    client_ = {0, 0, width_twips, height_twips};
  }
  Float32 Width() const override { return width_; }
  Float32 Height() const override { return height_; }
  void Move(Float32, Float32) override {}

  DialogLabel& AddLabel(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Add<Label>(name, in, box);
  }
  DialogFrame& AddFrame(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Add<Frame>(name, in, box);
  }
  DialogButton& AddButton(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Add<Button>(name, in, box);
  }
  DialogScrollBar& AddScrollBar(const std::string& name, DialogFrame* in,
                                const TwipBox& box) override {
    return Add<ScrollBar>(name, in, box);
  }
  DialogChoiceList& AddChoiceList(const std::string& name, DialogFrame* in,
                                  const TwipBox& box) override {
    return Add<ChoiceList>(name, in, box);
  }
  DriveList& AddDriveList(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Add<Drives>(name, in, box);
  }
  FolderList& AddFolderList(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Add<Folders>(name, in, box);
  }
  FileList& AddFileList(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Add<Files>(name, in, box);
  }

  void SetTabOrder(const std::vector<DialogControl*>&) override {}
  void OnCloseBox(EventHandler) override {}
  // Returns at once and calls no handler, so the caller goes straight on with whatever values the
  // controls hold then.
  void ShowModal() override { shown_.push_back(name_); }
  void Close() override {}

 private:
  template <class Control>
  Control& Add(const std::string& name, const DialogFrame* in, const TwipBox& box) {
    // Copied by value, so the entry outlives the control. A null `in` is recorded as an empty
    // frame name.
    placed_.push_back({name, in ? in->Name() : "", box});
    controls_.push_back(std::make_unique<Control>(name));
    // The cast is sound because the last element is the Control just made. Each control has its
    // own heap allocation, so the reference stays valid when the vector grows, until the form is
    // destroyed.
    return static_cast<Control&>(*controls_.back());
  }

  std::string name_;
  std::vector<std::string>& shown_;
  std::vector<PlacedControl>& placed_;
  TwipBox& client_;
  Float32 width_ = 0, height_ = 0;
  std::vector<std::unique_ptr<DialogControl>> controls_;
};

}  // namespace recording

class RecordingDialogs final : public DialogToolkit {
 public:
  std::unique_ptr<DialogForm> MakeForm(const std::string& name, const FileSystem&) override {
    return std::make_unique<recording::Form>(name, shown, placed, client);
  }
  std::vector<std::string> shown;     // the names of the forms shown modal, in order
  std::vector<PlacedControl> placed;  // every control of every form made, in order
  TwipBox client;                     // the last client size set
};

}  // namespace lumivel::test
