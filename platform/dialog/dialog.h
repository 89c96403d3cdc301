#pragma once
// The controls of the settings dialog, as the program sees them. The Qt
// backend builds them from widgets and the Win32 one from the system's
// controls; tests drive the real controls (Qt offscreen, Win32 under Wine).
//
// Every control is made by its form, with its name, its kind, its container
// (the form's client area, or a frame) and its place in twips (15 to a pixel)
// relative to that container.
//
// Events: a handler that the user's action runs (a click, a choice in a list)
// is dispatched by the form; when it fails, the form closes and ShowModal
// throws that error. A handler that runs because the program itself set a
// control (SetDrive, SetPath) is called directly, inside that call, and its
// error reaches the code that set the control.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/base/numbers.h"

namespace lumivel {

struct TwipBox {
  Int32 left = 0;
  Int32 top = 0;
  Int32 width = 0;
  Int32 height = 0;
};

enum class TextAlignment { Left, Centre, Right };

// Windows system colours, by their numbers; the backend gives each the
// default colour Windows gives it.
enum class SystemColour { WindowText = 8, CaptionText = 9 };

using EventHandler = std::function<void()>;

class DialogControl {
 public:
  virtual ~DialogControl() = default;
  virtual const std::string& Name() const = 0;
};

class DialogLabel : public DialogControl {
 public:
  virtual void SetCaption(const std::string& text) = 0;
  virtual void SetAlignment(TextAlignment alignment) = 0;
  virtual void SetBorder(bool single_line) = 0;
  virtual void SetColours(SystemColour back, SystemColour fore) = 0;
};

class DialogFrame : public DialogControl {
 public:
  virtual void SetCaption(const std::string& text) = 0;
};

class DialogButton : public DialogControl {
 public:
  // "&" marks the access letter: "&OK" is pressed by Alt+O.
  virtual void SetCaption(const std::string& text) = 0;
  // The default button is pressed by Enter, unless another button has the focus.
  virtual void SetDefault(bool is_default) = 0;
  virtual void OnClick(EventHandler handler) = 0;
};

// A horizontal scroll bar: an arrow click and a click in the track each move
// it by one position.
class DialogScrollBar : public DialogControl {
 public:
  virtual void SetRange(Int16 min, Int16 max) = 0;
  // A value outside the range shows the nearest end.
  virtual void SetValue(Int16 value) = 0;
  virtual Int16 Value() const = 0;
  // Runs when the user moves the bar, not when the program sets it.
  virtual void OnChange(EventHandler handler) = 0;
};

// A drop-down list to choose from, without typing, in the order the entries
// were added.
class DialogChoiceList : public DialogControl {
 public:
  virtual void AddItem(const std::string& text) = 0;
  // -1, or an index that has no entry, selects nothing.
  virtual void SetListIndex(Int16 index) = 0;
  // -1 when nothing is selected.
  virtual Int16 ListIndex() const = 0;
};

// The drives of the form's file system, as "c:".
class DriveList : public DialogControl {
 public:
  // The letter of the text ("D:", "d:\Photos\") chooses the drive; a letter
  // that the drive table lacks is a run-time error. A change of drive runs the
  // change handler.
  virtual void SetDrive(const std::string& drive) = 0;
  // "D:"; empty while no drive is chosen.
  virtual std::string Drive() const = 0;
  virtual void OnChange(EventHandler handler) = 0;
};

// The open folder with the chain of its parents from the drive's root above
// it and its subfolders below it. The user opens a folder by a double-click
// or by Enter; a folder that is only highlighted is not opened.
class FolderList : public DialogControl {
 public:
  // Opens "D:\Photos\" (or "D:\Photos"); letter case is ignored, the names are
  // shown as stored. "D:" alone opens the drive's root, and shows nothing when
  // the drive holds no readable medium. A drive that the table lacks, or a
  // folder that cannot be opened, is a run-time error and changes nothing. A
  // change of the open folder runs the change handler.
  virtual void SetPath(const std::string& path) = 0;
  // "D:\Photos", or a drive's root "D:\"; empty while nothing is open.
  virtual std::string Path() const = 0;
  virtual void OnChange(EventHandler handler) = 0;
};

// The names of the ordinary files of one folder that match a pattern such as
// "*.bmp;*.jpg", letter case ignored. A folder that cannot be read shows nothing.
class FileList : public DialogControl {
 public:
  virtual void SetPattern(const std::string& pattern) = 0;
  virtual void SetFolder(const std::string& folder) = 0;
  virtual std::string Folder() const = 0;
};

class DialogForm {
 public:
  virtual ~DialogForm() = default;

  virtual void SetCaption(const std::string& text) = 0;
  virtual void SetClientSize(Int32 width_twips, Int32 height_twips) = 0;
  // The outer size, frame included, in twips.
  virtual Float32 Width() const = 0;
  virtual Float32 Height() const = 0;
  // The outer top-left corner on the screen, in twips.
  virtual void Move(Float32 left, Float32 top) = 0;

  // `in` is the frame that holds the control, or nullptr for the client area.
  virtual DialogLabel& AddLabel(const std::string& name, DialogFrame* in, const TwipBox& box) = 0;
  virtual DialogFrame& AddFrame(const std::string& name, DialogFrame* in, const TwipBox& box) = 0;
  virtual DialogButton& AddButton(const std::string& name, DialogFrame* in, const TwipBox& box) = 0;
  virtual DialogScrollBar& AddScrollBar(const std::string& name, DialogFrame* in,
                                        const TwipBox& box) = 0;
  virtual DialogChoiceList& AddChoiceList(const std::string& name, DialogFrame* in,
                                          const TwipBox& box) = 0;
  virtual DriveList& AddDriveList(const std::string& name, DialogFrame* in, const TwipBox& box) = 0;
  virtual FolderList& AddFolderList(const std::string& name, DialogFrame* in,
                                    const TwipBox& box) = 0;
  virtual FileList& AddFileList(const std::string& name, DialogFrame* in, const TwipBox& box) = 0;

  // The order of the Tab key; controls that take no focus (labels, frames)
  // are passed over. The first control that takes focus has it when the form
  // is shown.
  virtual void SetTabOrder(const std::vector<DialogControl*>& order) = 0;

  // What the close box does; without a handler it closes the form.
  virtual void OnCloseBox(EventHandler handler) = 0;
  // Shows the form modal and returns when it has closed.
  virtual void ShowModal() = 0;
  virtual void Close() = 0;
};

class DialogToolkit {
 public:
  virtual ~DialogToolkit() = default;
  // A form whose drive, folder and file lists see `files`, which must outlive it.
  virtual std::unique_ptr<DialogForm> MakeForm(const std::string& name,
                                               const FileSystem& files) = 0;
};

}  // namespace lumivel
