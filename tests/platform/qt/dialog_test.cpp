// The settings dialog on Qt's offscreen platform: the real widgets, driven by
// key and mouse events while the dialog runs modal.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/run_program.h"
#include "platform/base/errors.h"
#include "platform/headless/headless_platform.h"
#include "platform/qt/qt_dialogs.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "show/show_window.h"
#include "tests/support/dialog_cases_fixture.h"
#include "tests/support/file_fixture.h"

namespace lumivel {
namespace {

// Checks what the settings dialog shows and what it saves, against temporary folders that serve as
// drives. One QApplication lives for the whole run, while the fixture gives each test a new folder
// tree, headless program and toolkit. Drive arms a zero timer and then calls the code that opens
// the dialog, so the test's script runs inside the modal loop and acts through Shown. Once the
// loop ends, the test looks at the settings file, the exit code or the messages. Run enters
// configure mode directly; RunShowProgram goes through the whole program.
class QtEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    // Must come before the QApplication, which picks its platform while it is constructed. The
    // last argument, 0, keeps a value already set in the environment, so the tests can also be run
    // on another platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = std::make_unique<QApplication>(argc_, argv_);
    // A closed dialog must not end the loops of the dialogs still to come.
    QApplication::setQuitOnLastWindowClosed(false);
  }
  // Destroys the application while main is still running, not during static destruction.
  void TearDown() override { app_.reset(); }

 private:
  // QApplication takes argc by reference and keeps using argc and argv for its whole life, so they
  // are members, not locals. app_ is declared last and is therefore destroyed before them.
  int argc_ = 1;
  // Eleven letters and the terminating zero fill the 12 bytes; a longer name needs a larger array.
  char name_[12] = "test_dialog";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

// Registered during static initialisation, so that SetUp runs before the first test. GoogleTest
// owns the environment and deletes it; the pointer exists just to give the call a place at
// namespace scope.
[[maybe_unused]] const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// toStdString gives UTF-8, which is what accented literals such as "Paramètres" are compared with.
std::string Bytes(const QString& s) { return s.toStdString(); }

// The dialog while it is shown.
class Shown {
 public:
  // Borrows the dialog. The object is made inside Drive's timer handler and must not be kept after
  // the script returns.
  explicit Shown(QDialog* dialog) : dialog(dialog) {}

  // Searches the whole tree below the dialog by object name, so controls inside the group boxes
  // are found too. A missing or differently typed widget records a failure and returns null,
  // because a function with a result cannot use ASSERT.
  template <class Widget>
  Widget* Get(const char* name) const {
    auto* widget = dialog->findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QScrollBar* Bar(const char* name) const { return Get<QScrollBar>(name); }
  QComboBox* Combo(const char* name) const { return Get<QComboBox>(name); }
  QListWidget* List(const char* name) const { return Get<QListWidget>(name); }

  std::vector<std::string> Items(const char* list) const {
    std::vector<std::string> texts;
    QListWidget* widget = List(list);
    for (int i = 0; i < widget->count(); ++i) texts.push_back(Bytes(widget->item(i)->text()));
    return texts;
  }
  // "(none)" tells a dialog without focus from a focused widget that has no object name, which
  // gives an empty string.
  std::string Focused() const {
    QWidget* w = QApplication::focusWidget();
    return w ? Bytes(w->objectName()) : "(none)";
  }
  // Looks up the focus anew for each key, so a key sent after Tab reaches the control that Tab
  // moved to. Without a focused widget the dialog itself receives it.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : dialog, key, modifiers);
  }
  // Sets the focus once and then sends all the keys to that same widget. With times at 0 it just
  // moves the focus, which the loop over all positions relies on for position 1.
  void KeyOn(const char* name, Qt::Key key, int times = 1) const {
    QWidget* widget = Get<QWidget>(name);
    widget->setFocus();
    for (int i = 0; i < times; ++i) QTest::keyClick(widget, key);
  }
  void Click(const char* name) const { QTest::mouseClick(Get<QWidget>(name), Qt::LeftButton); }
  // The text must match exactly one row. A failed ASSERT leaves this method alone; the calling
  // script carries on.
  void DoubleClickItem(const char* list, const char* text) const {
    QListWidget* widget = List(list);
    const auto found = widget->findItems(QString::fromUtf8(text), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text;
    // As the system sends it: press, release, double-click, release.
    const QPoint at = widget->visualItemRect(found[0]).center();
    // visualItemRect answers in viewport coordinates, so the mouse events go to the viewport and
    // not to the list widget around it.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  bool Open() const { return dialog->isVisible(); }
  // Access keys press their button after a short animation.
  bool WaitClosed() const {
    // Keeps processing events while it waits, which lets the button's animation timer fire. Gives
    // false if the dialog is still visible after 3000 ms.
    return QTest::qWaitFor([this] { return !dialog->isVisible(); }, 3000);
  }

  QDialog* dialog;
};

// What Drive saw. error holds the text of a RuntimeError that escaped the call under test; an
// exception of another type is not caught there.
struct Outcome {
  bool left_open = false;  // the script did not close the dialog
  std::optional<std::string> error;
};

class DialogTest : public ::testing::Test {
 protected:
  // Starts the headless program with the "/c" argument. The folder tree is made in the body, after
  // the drive table has been built from its paths.
  DialogTest() : program_("/c", Drives()), toolkit_(qt::MakeQtDialogToolkit()) {
    // A borrowed pointer: toolkit_ keeps the ownership.
    program_.platform().dialogs = toolkit_.get();
    test::MakeDialogTree(root_);
    // Hidden on Linux alone.
    root_.Write("d/Photos/.cachee.jpg", "x");
    program_.files.SetProgramFolder("C:\\Prog\\");
  }

  // C: and D: in the test's folder; E: is a drive whose medium is missing.
  DriveTable Drives() const {
    return DriveTable{{{'C', root_.path() + "/c/"},
                       {'D', root_.path() + "/d/"},
                       {'E', root_.path() + "/e-absent/"}}};
  }
  // The host path of C:\Prog\Lumivel.par, which lies in the program folder set by the constructor.
  std::string SettingsPath() const { return root_.File("c/Prog/Lumivel.par"); }
  bool SettingsExist() const { return std::filesystem::exists(SettingsPath()); }
  // The settings file as it lies on disk, line ends included, so expected strings spell out \r\n.
  std::string Written() const { return test::ReadAll(SettingsPath()); }

  // Runs `script` once the dialog is shown; a dialog that the script leaves
  // open is closed by force, so that a failing test cannot hang.
  template <class Open>
  Outcome Drive(Open open, const std::function<void(Shown&)>& script) {
    Outcome outcome;
    // The modal loop blocks inside open(), so the script has to be queued beforehand. The handler
    // captures locals by reference, which is sound because the timer is a local of this call too.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // Finds the dialog from outside, since the code under test creates it and does not hand it
      // over.
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        ADD_FAILURE() << "no modal dialog";
        return;
      }
      // Keyboard focus needs an active window, so the script must not start before the dialog has
      // become active.
      EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
      Shown shown(dialog);
      script(shown);
      // The modal loop cannot return before this handler does, so the dialog can still be asked
      // here, even after the script closed it.
      if (dialog->isVisible()) {
        outcome.left_open = true;
        // 0 is the result for a rejected dialog, so a forced close does not count as OK.
        dialog->done(0);
      }
    });
    // A delay of 0 fires as soon as an event loop runs, and the next one to run is the dialog's
    // own.
    timer.start(0);
    try {
      open();
    } catch (const RuntimeError& e) {
      outcome.error = e.what();
    }
    return outcome;
  }
  // Passes the settings in directly and reads no file. No program layer stands between, so a
  // RuntimeError reaches Drive and ends up in Outcome::error.
  Outcome Run(const Settings& settings, const std::function<void(Shown&)>& script) {
    return Drive([&] { RunConfigureMode(program_.platform(), settings, test::kTransitionEntries); },
                 script);
  }
  // The whole program, as main runs it, on the show window `form`.
  std::optional<int> RunShowProgram(ShowWindow& form) {
    program_.StopAt(1'000'000);
    return RunProgram(program_.platform(), form).exit_code;
  }
  // Reads through the program's own reader and its C: path, where Written takes the raw bytes from
  // the host path.
  Settings ReadBack() {
    Settings settings;
    EXPECT_TRUE(ReadSettingsFile(program_.files, "C:\\Prog\\", settings));
    return settings;
  }

  // The order matters: program_ is initialised from Drives(), which reads root_.path(), so root_
  // has to be constructed first.
  test::TempDir root_;
  headless::HeadlessProgram program_;
  std::unique_ptr<DialogToolkit> toolkit_;
};

TEST_F(DialogTest, FormHasItsControlsTextsAndPlaces) {
  // One expected control. pixels is relative to the container and not to the dialog, and text is
  // empty for controls that carry no caption.
  struct Placed {
    const char* name;
    const char* kind;
    const char* container;
    QRect pixels;
    const char* text;
  };
  const std::vector<Placed> table = {
      {"slow_caption", "QLabel", "SettingsDialog", {12, 20, 57, 17}, "Lent"},
      {"display_speed_caption",
       "QLabel",
       "SettingsDialog",
       {148, 20, 149, 17},
       "Vitesse d'affichage"},
      {"fast_caption", "QLabel", "SettingsDialog", {368, 20, 65, 17}, "Rapide"},
      {"display_speed_bar", "QScrollBar", "SettingsDialog", {12, 44, 421, 21}, ""},
      {"folder_frame", "QGroupBox", "SettingsDialog", {12, 76, 421, 213}, "Emplacement des images"},
      {"drive_list", "QComboBox", "folder_frame", {16, 24, 193, 21}, ""},
      {"folder_list", "QListWidget", "folder_frame", {16, 56, 193, 141}, ""},
      {"file_list", "QListWidget", "folder_frame", {212, 24, 205, 175}, ""},
      {"animation_frame", "QGroupBox", "SettingsDialog", {12, 296, 301, 81}, "Animation"},
      {"transition_caption", "QLabel", "animation_frame", {12, 24, 97, 17}, "Type d'animation :"},
      {"transition_list", "QComboBox", "animation_frame", {128, 20, 157, 21}, ""},
      {"animation_speed_caption",
       "QLabel",
       "animation_frame",
       {12, 52, 113, 17},
       "Vitesse d'animation :"},
      {"animation_speed_bar", "QScrollBar", "animation_frame", {128, 52, 153, 17}, ""},
      {"ok_button", "QPushButton", "SettingsDialog", {348, 308, 85, 25}, "&OK"},
      {"cancel_button", "QPushButton", "SettingsDialog", {348, 352, 85, 25}, "&Annuler"},
  };
  const Outcome outcome = Run(Settings{}, [&](Shown& d) {
    EXPECT_EQ(Bytes(d.dialog->windowTitle()), "Paramètres");
    // At 15 twips to the pixel, 6750 x 5850 twips give 450 x 390. The position below follows in
    // the same way: 4305 / 15 = 287 and 2835 / 15 = 189.
    EXPECT_EQ(d.dialog->size(), QSize(450, 390));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(d.dialog->minimumSize(), d.dialog->maximumSize());
    const Qt::WindowFlags flags = d.dialog->windowFlags();
    // The window type is a field of several bits, so it is masked out and compared whole instead
    // of being tested as a single flag.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Centred on the 1024 x 768 screen: (15360 - 6750) / 2 and (11520 - 5850) / 2 twips.
    EXPECT_EQ(d.dialog->pos(), QPoint(287, 189));

    for (const Placed& p : table) {
      SCOPED_TRACE(p.name);
      QWidget* w = d.Get<QWidget>(p.name);
      // Leaves the script at once on a missing control. Cancel is then not clicked, and Drive
      // closes the dialog by force.
      ASSERT_NE(w, nullptr);
      EXPECT_TRUE(w->inherits(p.kind));
      EXPECT_EQ(Bytes(w->parentWidget()->objectName()), p.container);
      EXPECT_EQ(w->geometry(), p.pixels);
      // Stays empty for bars and lists. A widget is at most one of the three kinds below, so no
      // cast overwrites the text of another.
      std::string text;
      if (auto* label = qobject_cast<QLabel*>(w)) text = Bytes(label->text());
      if (auto* box = qobject_cast<QGroupBox*>(w)) text = Bytes(box->title());
      if (auto* button = qobject_cast<QPushButton*>(w)) text = Bytes(button->text());
      EXPECT_EQ(text, p.text);
    }

    auto* parm = d.Get<QLabel>("display_speed_caption");
    EXPECT_EQ(parm->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(parm->frameShape(), QFrame::Box);
    EXPECT_EQ(parm->lineWidth(), 1);
    // Without automatic filling the label would not paint the white Window colour checked next.
    EXPECT_TRUE(parm->autoFillBackground());
    EXPECT_EQ(parm->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(parm->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(d.Get<QLabel>("fast_caption")->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_TRUE(d.Get<QPushButton>("ok_button")->isDefault());
    EXPECT_FALSE(d.Get<QPushButton>("cancel_button")->isDefault());

    for (const char* name : {"display_speed_bar", "animation_speed_bar"}) {
      QScrollBar* bar = d.Bar(name);
      EXPECT_EQ(bar->orientation(), Qt::Horizontal);
      EXPECT_EQ(bar->minimum(), 1);
      EXPECT_EQ(bar->maximum(), 10);
    }
    QComboBox* type = d.Combo("transition_list");
    EXPECT_FALSE(type->isEditable());
    // Guards the loop below, which indexes the expected entries by the position in the box.
    ASSERT_EQ(std::size_t(type->count()), test::kTransitionEntries.size());
    for (int i = 0; i < type->count(); ++i)
      EXPECT_EQ(Bytes(type->itemText(i)), test::kTransitionEntries[std::size_t(i)]) << i;
    EXPECT_EQ(Bytes(d.Combo("drive_list")->itemText(0)), "c:");
    // E: is listed although its medium is missing; the list shows drives, not readable drives.
    EXPECT_EQ(d.Combo("drive_list")->count(), 3);
    d.Click("cancel_button");
  });
  EXPECT_FALSE(outcome.left_open);
  EXPECT_FALSE(outcome.error);
}

// Text wider than its control would be cut on screen.
TEST_F(DialogTest, EveryTextFitsItsControl) {
  Run(Settings{}, [&](Shown& d) {
    for (QLabel* label : d.dialog->findChildren<QLabel*>()) {
      // contentsRect leaves out the frame, so the boxed caption is measured against the width
      // inside its border.
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                label->contentsRect().width())
          << Bytes(label->objectName());
    }
    for (QPushButton* button : d.dialog->findChildren<QPushButton*>()) {
      QString text = button->text();
      // The ampersand marks the access key and is not drawn, so "&OK" is measured as "OK".
      text.remove(QLatin1Char('&'));
      // Keeps 8 pixels free beside the text: a button 85 wide may hold a text of at most 77.
      EXPECT_LE(button->fontMetrics().horizontalAdvance(text) + 8, button->width())
          << Bytes(button->objectName());
    }
    for (QGroupBox* box : d.dialog->findChildren<QGroupBox*>()) {
      // Keeps 16 pixels free beside the title: the frame 301 wide may hold at most 285.
      EXPECT_LE(box->fontMetrics().horizontalAdvance(box->title()) + 16, box->width())
          << Bytes(box->objectName());
    }
    QComboBox* type = d.Combo("transition_list");
    // The list has its real width once it is laid out on screen, so it must be open while it is
    // measured.
    type->showPopup();
    for (int i = 0; i < type->count(); ++i) {
      EXPECT_LE(type->view()->fontMetrics().horizontalAdvance(type->itemText(i)),
                type->view()->viewport()->width())
          << Bytes(type->itemText(i));
    }
    type->hidePopup();
    d.Click("cancel_button");
  });
}

// Opening on stored settings, then OK at once: what the controls show, and
// what OK writes from them.
TEST_F(DialogTest, OpensOnTheSettingsAndOkWritesWhatTheControlsHold) {
  for (const std::string& folder : test::kOpenCaseFolders) root_.MakeDir(folder);
  for (const test::OpenCase& c : test::kOpenCases) {
    SCOPED_TRACE(c.label);
    // Removes the previous case's file, so that Written() can return nothing but what this case
    // saved.
    std::filesystem::remove(SettingsPath());
    const Outcome outcome = Run(c.settings, [&](Shown& d) {
      EXPECT_EQ(d.Bar("display_speed_bar")->value(), c.timer);
      EXPECT_EQ(d.Bar("animation_speed_bar")->value(), c.speed);
      EXPECT_EQ(d.Combo("transition_list")->currentIndex(), c.type);
      // An index of -1 means that no entry is selected, and the box then shows an empty text.
      EXPECT_EQ(Bytes(d.Combo("transition_list")->currentText()),
                c.type >= 0 ? test::kTransitionEntries[std::size_t(c.type)] : "");
      EXPECT_EQ(Bytes(d.Combo("drive_list")->currentText()), c.drive);
      // The row's text is just the folder's name; the full path is kept under Qt::UserRole.
      EXPECT_EQ(Bytes(d.List("folder_list")->currentItem()->data(Qt::UserRole).toString()),
                c.folder);
      d.Click("ok_button");
      // A mouse click presses the button at once, so no waiting is needed here, unlike after an
      // access key.
      EXPECT_FALSE(d.Open());
    });
    EXPECT_FALSE(outcome.left_open);
    // The streamed text is evaluated when the check fails, and in that case error holds a value.
    EXPECT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(Written(), c.written);
    EXPECT_TRUE(program_.messages.shown.empty());
  }
}

// Where C:\Windows\ is missing too (as on most systems but Windows).
TEST_F(DialogTest, FallsBackToTheHomeFolderThenToTheRootOfC) {
  std::filesystem::remove_all(root_.File("c/Windows"));
  struct Case {
    std::optional<std::string> home;
    const char* drive;
    const char* path;
  };
  // A home folder counts with or without its closing slash. One that lies outside the drives, one
  // that does not exist and none at all lead to the root of C:.
  const std::vector<Case> cases = {
      {root_.File("d/Home"), "d:", "D:\\Home"},
      {root_.File("d/Home/"), "d:", "D:\\Home"},
      {"/nowhere/lumivel", "c:", "C:\\"},
      {root_.File("d/Disparu"), "c:", "C:\\"},
      {std::nullopt, "c:", "C:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home.value_or("(no home folder)"));
    program_.folders.home = c.home;
    const Outcome outcome = Run(Settings{.picture_folder = "D:\\Disparu\\"}, [&](Shown& d) {
      EXPECT_EQ(Bytes(d.Combo("drive_list")->currentText()), c.drive);
      EXPECT_EQ(Bytes(d.List("folder_list")->currentItem()->data(Qt::UserRole).toString()), c.path);
      d.Click("cancel_button");
    });
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(program_.messages.shown.empty());
  }
}

// Without a settings file, and where the file's folder is missing, the dialog
// opens on the user's pictures folder, C:\Windows\ standing in for it where
// the system names none.
TEST_F(DialogTest, OpensOnTheUsersPicturesFolderWithoutAFolderOfItsOwn) {
  // The home folder exists in all the cases, so the ones that end on Photos or Windows show that
  // these come before it.
  program_.folders.home = root_.File("d/Home/");
  const struct {
    const char* name;
    std::optional<std::string> pictures;
    bool with_file;  // one naming D:\Disparu\, which is missing
    const char* path;
  } cases[] = {
      {"no file", root_.File("d/Photos/"), false, "D:\\Photos"},
      {"a missing folder", root_.File("d/Photos/"), true, "D:\\Photos"},
      {"no pictures folder named", std::nullopt, false, "C:\\Windows"},
      {"the pictures folder missing too", root_.File("d/Images/"), true, "D:\\Home"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    program_.folders.pictures = c.pictures;
    std::filesystem::remove(SettingsPath());
    if (c.with_file)
      root_.Write("c/Prog/Lumivel.par", " 1000 \r\nD:\\Disparu\\\r\n0\r\n 10000 \r\n");
    // A new window for each case. The run goes through the whole program, because reading the
    // settings file is part of what is tested here.
    ShowWindow form(program_.platform());
    const Outcome outcome = Drive(
        [&] { RunShowProgram(form); },
        [&](Shown& d) {
          EXPECT_EQ(Bytes(d.List("folder_list")->currentItem()->data(Qt::UserRole).toString()),
                    c.path);
          d.Click("cancel_button");
        });
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(program_.messages.shown.empty());
  }
}

// An installed program's folder is not the user's: OK writes into the user's
// configuration folder, which the next start reads.
TEST_F(DialogTest, OkWritesInTheUsersFolderWhenTheProgramsCannotBeWritten) {
  program_.folders.config = root_.File("c/home/.config/");
  // Makes writing into the program folder fail although the folder exists.
  program_.replacer.read_only = {root_.File("c/Prog/")};
  const std::string user_file = root_.File("c/home/.config/lumivel/Lumivel.par");
  // Two starts on the same folders. The first opens at 10 and goes two steps left to 8: 11000 -
  // 8000 = 3000 ms. The second must open at that 8 and goes one step left to 7, which gives 4000
  // ms.
  for (const int presses : {2, 1}) {
    ShowWindow form(program_.platform());
    std::optional<int> exit_code;
    const int before = presses == 2 ? 10 : 8;  // the first run has no file
    const Outcome outcome = Drive([&] { exit_code = RunShowProgram(form); },
                                  [&](Shown& d) {
                                    EXPECT_EQ(d.Bar("display_speed_bar")->value(), before);
                                    d.KeyOn("display_speed_bar", Qt::Key_Left, presses);
                                    d.Key(Qt::Key_Return);
                                  });
    EXPECT_FALSE(outcome.left_open);
    EXPECT_EQ(exit_code, kExitNormal);
    EXPECT_TRUE(program_.messages.shown.empty());
    // The refused attempt must leave no settings file in the program folder either.
    EXPECT_FALSE(SettingsExist());
    ASSERT_TRUE(std::filesystem::exists(user_file));
    EXPECT_EQ(test::ReadAll(user_file).substr(0, 8), presses == 2 ? " 3000 \r\n" : " 4000 \r\n");
  }
}

// Every position and entry the dialog writes opens the dialog on it again.
TEST_F(DialogTest, EveryPositionWrittenIsShownAgain) {
  for (int i = 0; i < int(test::kTransitionEntries.size()); ++i) {
    // The two bars run in opposite directions. For i = 3 the positions are 4 and 7, so the file
    // must hold 11000 - 4000 = 7000 and 22000 - 14000 = 8000.
    const int timer = 1 + i % 10;
    const int speed = 10 - i % 10;
    SCOPED_TRACE(i);
    Run(Settings{}, [&](Shown& d) {
      // Home and End bring a bar to a known end, 1 or 10, so the number of arrow presses after it
      // does not depend on where the dialog opened.
      d.KeyOn("display_speed_bar", Qt::Key_Home);
      d.KeyOn("display_speed_bar", Qt::Key_Right, timer - 1);
      d.KeyOn("animation_speed_bar", Qt::Key_End);
      d.KeyOn("animation_speed_bar", Qt::Key_Left, 10 - speed);
      d.KeyOn("transition_list", Qt::Key_Home);
      d.KeyOn("transition_list", Qt::Key_Down, i);
      d.Click("ok_button");
    });
    const Settings written = ReadBack();
    EXPECT_EQ(written.display_interval_ms, 11000 - 1000 * timer);
    EXPECT_EQ(written.animation_delay, 22000 - 2000 * speed);
    EXPECT_EQ(written.transition_setting, i);
    Run(written, [&](Shown& d) {
      EXPECT_EQ(d.Bar("display_speed_bar")->value(), timer);
      EXPECT_EQ(d.Bar("animation_speed_bar")->value(), speed);
      EXPECT_EQ(d.Combo("transition_list")->currentIndex(), i);
      d.Click("cancel_button");
    });
  }
}

TEST_F(DialogTest, DriveFolderAndFileListsFollowOneAnother) {
  const Outcome outcome = Run(Settings{}, [&](Shown& d) {
    // The rows are the root, the chain down to the open folder, then its subfolders. The open
    // folder is the highlighted one.
    EXPECT_EQ(d.Items("folder_list"), (std::vector<std::string>{"C:\\", "Windows", "System"}));
    EXPECT_EQ(d.Items("file_list"), std::vector<std::string>{"fond.bmp"});

    // The keyboard in the drive list: the next drive is D:.
    d.KeyOn("drive_list", Qt::Key_Down);
    EXPECT_EQ(Bytes(d.Combo("drive_list")->currentText()), "d:");
    EXPECT_EQ(d.Items("folder_list"), (std::vector<std::string>{"D:\\", "Home", "Photos"}));
    EXPECT_EQ(d.Items("file_list"), std::vector<std::string>{"racine.bmp"});

    // Double-click opens a folder; only .bmp and .jpg files, in any case.
    d.DoubleClickItem("folder_list", "Photos");
    // dossier.jpg is a folder, so it belongs in this list in spite of its ending. The hidden
    // .cachee.jpg must appear in neither list.
    EXPECT_EQ(d.Items("folder_list"),
              (std::vector<std::string>{"D:\\", "Photos", "Autres", "dossier.jpg", "Sub"}));
    EXPECT_EQ(d.Items("file_list"), (std::vector<std::string>{"a.BMP", "b.jpg", "C.JPG"}));
    QListWidget* folders = d.List("folder_list");
    EXPECT_EQ(Bytes(folders->currentItem()->text()), "Photos");
    // The role after the path holds the depth of the row: 0 for the root, 1 for the open folder, 2
    // for the folders inside it.
    EXPECT_EQ(folders->item(0)->data(Qt::UserRole + 1).toInt(), 0);
    EXPECT_EQ(folders->item(1)->data(Qt::UserRole + 1).toInt(), 1);
    EXPECT_EQ(folders->item(4)->data(Qt::UserRole + 1).toInt(), 2);

    // Enter opens the highlighted folder and does not press OK.
    d.KeyOn("folder_list", Qt::Key_End);
    d.KeyOn("folder_list", Qt::Key_Return);
    EXPECT_TRUE(d.Open());
    EXPECT_EQ(d.Items("folder_list"), (std::vector<std::string>{"D:\\", "Photos", "Sub"}));
    EXPECT_EQ(d.Items("file_list"), std::vector<std::string>{"s.jpg"});

    // A parent in the chain opens like any folder.
    d.DoubleClickItem("folder_list", "Photos");
    EXPECT_EQ(d.Items("file_list"), (std::vector<std::string>{"a.BMP", "b.jpg", "C.JPG"}));

    // Back to C: by the keyboard: the folder list opens the root.
    d.KeyOn("drive_list", Qt::Key_Up);
    // Coming back to C: opens its root and not C:\Windows, where the dialog started.
    EXPECT_EQ(d.Items("folder_list"), (std::vector<std::string>{"C:\\", "Prog", "Windows"}));
    EXPECT_TRUE(d.Items("file_list").empty());
    d.KeyOn("drive_list", Qt::Key_Down);
    d.DoubleClickItem("folder_list", "Photos");
    d.Click("ok_button");
  });
  EXPECT_FALSE(outcome.left_open);
  EXPECT_EQ(Written(), " 1000 \r\nD:\\Photos\\\r\n0\r\n 10000 \r\n");
}

TEST_F(DialogTest, OkAfterOnlyHighlightingAFolderSavesTheOpenOne) {
  Run(Settings{.picture_folder = "D:\\Photos\\"}, [&](Shown& d) {
    // From the open Photos row, two steps down pass Autres and stop on dossier.jpg. Moving the
    // highlight changes neither the open folder nor the file list.
    d.KeyOn("folder_list", Qt::Key_Down, 2);
    EXPECT_EQ(Bytes(d.List("folder_list")->currentItem()->text()), "dossier.jpg");
    EXPECT_EQ(d.Items("file_list"), (std::vector<std::string>{"a.BMP", "b.jpg", "C.JPG"}));
    d.Key(Qt::Key_O, Qt::AltModifier);
    // Alt+O presses OK after the button's animation, so the script waits before it returns;
    // otherwise Drive would find the dialog still open.
    EXPECT_TRUE(d.WaitClosed());
  });
  EXPECT_EQ(Written(), " 1000 \r\nD:\\Photos\\\r\n0\r\n 10000 \r\n");
}

TEST_F(DialogTest, DriveWithoutMediumShowsNothingAndTheDialogGoesOn) {
  const Outcome outcome = Run(Settings{.picture_folder = "D:\\Photos\\"}, [&](Shown& d) {
    d.KeyOn("drive_list", Qt::Key_Down);
    EXPECT_EQ(Bytes(d.Combo("drive_list")->currentText()), "e:");
    EXPECT_TRUE(d.Items("folder_list").empty());
    EXPECT_TRUE(d.Items("file_list").empty());
    EXPECT_TRUE(d.Open());
    // Leaving the empty drive opens the root of D: and not Photos, which was open before.
    d.KeyOn("drive_list", Qt::Key_Up);
    EXPECT_EQ(d.Items("folder_list"), (std::vector<std::string>{"D:\\", "Home", "Photos"}));
    d.KeyOn("drive_list", Qt::Key_Down);
    d.Click("ok_button");
  });
  EXPECT_FALSE(outcome.error);
  EXPECT_TRUE(program_.messages.shown.empty());
  // The drive without a medium can still be saved, as its root.
  EXPECT_EQ(Written(), " 1000 \r\nE:\\\r\n0\r\n 10000 \r\n");
}

// Only OK writes; everything else leaves the file as it was, byte for byte.
TEST_F(DialogTest, ClosingWithoutOkLeavesTheFileUntouched) {
  // OK writes four lines, so the extra fifth one would reveal a rewrite even if the four values
  // came out the same.
  const std::string before = " 5000 \r\nD:\\Photos\\\r\n7\r\n 14000 \r\nune ligne en plus";
  struct Case {
    const char* label;
    std::function<void(Shown&)> close;
  };
  const std::vector<Case> cases = {
      {"Annuler clicked", [](Shown& d) { d.Click("cancel_button"); }},
      {"Alt+A",
       [](Shown& d) {
         d.Key(Qt::Key_A, Qt::AltModifier);
         EXPECT_TRUE(d.WaitClosed());
       }},
      {"Enter on Annuler", [](Shown& d) { d.KeyOn("cancel_button", Qt::Key_Return); }},
      {"the close box", [](Shown& d) { d.dialog->windowHandle()->close(); }},
      {"Escape on every control, then Annuler",
       [](Shown& d) {
         // Eight rounds, one for each control that takes the focus: two bars, two combo boxes, two
         // lists and two buttons.
         for (int i = 0; i < 8; ++i) {
           d.Key(Qt::Key_Escape);
           // Gives a delayed close the time to happen before the dialog is checked.
           QTest::qWait(20);
           EXPECT_TRUE(d.Open()) << d.Focused();
           d.Key(Qt::Key_Tab);
         }
         d.Click("cancel_button");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    root_.Write("c/Prog/Lumivel.par", before);
    const Outcome outcome = Run(Settings{.display_interval_ms = 5000}, [&](Shown& d) {
      // Changes two controls first, so that there is something to lose: the bar goes from 6 (5000
      // ms) to 5.
      d.KeyOn("display_speed_bar", Qt::Key_Left);
      d.KeyOn("transition_list", Qt::Key_Down);
      c.close(d);
      EXPECT_FALSE(d.Open());
    });
    EXPECT_FALSE(outcome.left_open);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(Written(), before);
  }
  // The same rule without a file: closing must not create one. Counting the folder's entries also
  // catches a leftover file of another name.
  std::filesystem::remove(SettingsPath());
  Run(Settings{}, [](Shown& d) { d.dialog->windowHandle()->close(); });
  EXPECT_FALSE(SettingsExist());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_.File("c/Prog")),
                          std::filesystem::directory_iterator()),
            0);
}

// A key of the shared cases as Qt's keyboard sends it.
void Press(const Shown& d, const test::KeyPress& press) {
  using Key = test::DialogKey;
  // Without a named control the key goes to whatever has the focus, as on a real keyboard.
  if (press.on) d.Get<QWidget>(press.on)->setFocus();
  switch (press.key) {
    case Key::KeypadEnter:
      // Qt tells the keypad's Enter from the main Return by its key code and a modifier.
      return d.Key(Qt::Key_Enter, Qt::KeypadModifier);
    case Key::AltO:
      d.Key(Qt::Key_O, Qt::AltModifier);
      EXPECT_TRUE(d.WaitClosed());
      return;
    default:
      break;
  }
  const std::pair<Key, Qt::Key> keys[] = {
      {Key::Left, Qt::Key_Left}, {Key::Right, Qt::Key_Right},   {Key::Home, Qt::Key_Home},
      {Key::End, Qt::Key_End},   {Key::PageUp, Qt::Key_PageUp}, {Key::PageDown, Qt::Key_PageDown},
      {Key::Down, Qt::Key_Down}, {Key::Return, Qt::Key_Return},
  };
  for (const auto& [key, qt_key] : keys)
    if (key == press.key) return d.Key(qt_key);
  // Reached by a key missing from the table above. It fails the test, because a skipped key would
  // let a case go on with the wrong input.
  ADD_FAILURE() << "no Qt key for " << int(press.key);
}

TEST_F(DialogTest, KeysMoveTheBarsAndPressOk) {
  for (const test::KeysCase& c : test::kKeysCases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(SettingsPath());
    const Outcome outcome = Run(Settings{}, [&](Shown& d) {
      // The cases count on this start, since a press that names no control acts on the focused
      // one.
      EXPECT_EQ(d.Focused(), "display_speed_bar");
      for (const test::KeyPress& press : c.keys) Press(d, press);
      // The last key of a case has to close the dialog.
      EXPECT_FALSE(d.Open());
    });
    EXPECT_FALSE(outcome.left_open);
    EXPECT_EQ(Written(), c.written);
  }
}

TEST_F(DialogTest, FocusStartsOnTheDisplaySpeedAndTabFollowsTheOrder) {
  const std::vector<std::string>& order = test::kTabOrder;
  Run(Settings{}, [&](Shown& d) {
    std::vector<std::string> forwards, backwards;
    // Notes the control before each Tab. After as many Tabs as there are controls, the focus must
    // be back at the start.
    for (std::size_t i = 0; i < order.size(); ++i) {
      forwards.push_back(d.Focused());
      d.Key(Qt::Key_Tab);
    }
    EXPECT_EQ(d.Focused(), "display_speed_bar");
    for (std::size_t i = 0; i < order.size(); ++i) {
      d.Key(Qt::Key_Backtab, Qt::ShiftModifier);
      // Going backwards meets the last control first. Inserting at the front turns the sequence
      // round, so it can be compared with the same order.
      backwards.insert(backwards.begin(), d.Focused());
    }
    EXPECT_EQ(forwards, order);
    EXPECT_EQ(backwards, order);
    d.Click("cancel_button");
  });
}

// An arrow click and a click in the track each move a bar by one position.
TEST_F(DialogTest, MouseMovesTheBarsOnePositionAtATime) {
  // Asks the style where a part of the bar lies, since this differs from style to style. The
  // option is filled by hand because the bar's own initStyleOption is protected.
  auto point = [](QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
  };
  Run(Settings{}, [&](Shown& d) {
    QScrollBar* timer = d.Bar("display_speed_bar");
    QTest::mouseClick(timer, Qt::LeftButton, Qt::NoModifier,
                      point(timer, QStyle::SC_ScrollBarSubLine));
    EXPECT_EQ(timer->value(), 9);
    // A third of 421 is x = 140, in the track to the left of the slider, which stands near the
    // right end at 9.
    QTest::mouseClick(timer, Qt::LeftButton, Qt::NoModifier,
                      QPoint(timer->width() / 3, timer->height() / 2));
    EXPECT_EQ(timer->value(), 8);
    QScrollBar* speed = d.Bar("animation_speed_bar");
    QTest::mouseClick(speed, Qt::LeftButton, Qt::NoModifier,
                      point(speed, QStyle::SC_ScrollBarAddLine));
    EXPECT_EQ(speed->value(), 7);
    // The point is worked out anew, because the track to the right of the slider shrank when the
    // value went to 7.
    QTest::mouseClick(speed, Qt::LeftButton, Qt::NoModifier,
                      point(speed, QStyle::SC_ScrollBarAddPage));
    EXPECT_EQ(speed->value(), 8);
    d.Click("ok_button");
  });
  // The bars ended on 8 and 8: 11000 - 8000 = 3000 and 22000 - 16000 = 6000.
  EXPECT_EQ(Written(), " 3000 \r\nC:\\Windows\\\r\n0\r\n 6000 \r\n");
}

// The "/c" branch of start-up: no message for the missing file, the show
// timer never runs, and the program ends when the dialog closes.
TEST_F(DialogTest, ConfigureModeShowsTheDialogAndEnds) {
  ShowWindow form(program_.platform());
  std::optional<int> exit_code;
  const Outcome outcome = Drive([&] { exit_code = RunShowProgram(form); },
                                [&](Shown& d) {
                                  EXPECT_EQ(Bytes(d.dialog->objectName()), "SettingsDialog");
                                  // The program hands it the transitions' names.
                                  QComboBox* type = d.Combo("transition_list");
                                  ASSERT_EQ(std::size_t(type->count()),
                                            test::kTransitionEntries.size());
                                  EXPECT_EQ(Bytes(type->itemText(kRandomTransition)), "Aléatoire");
                                  EXPECT_EQ(d.Bar("display_speed_bar")->value(), 10);
                                  // One step from 10 to 9 gives the 2000 ms expected in the file;
                                  // Return then presses OK from the bar.
                                  d.Key(Qt::Key_Left);
                                  d.Key(Qt::Key_Return);
                                });
  EXPECT_FALSE(outcome.left_open);
  EXPECT_EQ(exit_code, kExitNormal);
  EXPECT_FALSE(program_.window_shown);
  EXPECT_FALSE(program_.timer.Due());
  EXPECT_TRUE(program_.messages.shown.empty());
  EXPECT_EQ(Written(), " 2000 \r\nC:\\Windows\\\r\n0\r\n 10000 \r\n");
}

// A file that cannot be written is a run-time error, never a silent success.
TEST_F(DialogTest, AFailedWriteEndsTheProgramWithARunTimeError) {
  // The tree has no such folder, so the write that OK starts must fail.
  program_.files.SetProgramFolder("C:\\Absent\\");
  ShowWindow form(program_.platform());
  std::optional<int> exit_code;
  const Outcome outcome =
      Drive([&] { exit_code = RunShowProgram(form); }, [](Shown& d) { d.Click("ok_button"); });
  EXPECT_FALSE(outcome.left_open);
  // The whole program turns the error into a message and an exit code, so nothing is thrown as far
  // as Drive.
  EXPECT_EQ(exit_code, kExitRuntimeError);
  ASSERT_EQ(program_.messages.shown.size(), 1u);
  EXPECT_EQ(program_.messages.shown[0].title, "Lumivel");
  // rfind from position 0 tests for a prefix; the details after it are left open.
  EXPECT_EQ(program_.messages.shown[0].text.rfind("Erreur d'exécution : ", 0), 0u);
}

TEST_F(DialogTest, NoDialogToolkitIsARunTimeError) {
  program_.platform().dialogs = nullptr;
  // Calls configure mode directly, because RunProgram would report the error by its exit code. No
  // dialog opens, so no script is needed.
  EXPECT_THROW(RunConfigureMode(program_.platform(), Settings{}, test::kTransitionEntries),
               RuntimeError);
}

}  // namespace
}  // namespace lumivel
