#pragma once
// What the settings dialog must show and write whatever its toolkit: the
// folder tree its tests open it on, its transition entries, its tab order,
// the settings it opens on and the keys pressed in it, with the bytes OK then
// writes.

#include <string>
#include <vector>

#include "settings/settings.h"
#include "transitions/transition_table.h"

namespace lumivel::test {

// C: holds the program and C:\Windows\, D: the pictures; E:'s medium is missing.
// `Tree` has MakeDir(name) and Write(name, bytes), names relative to its root.
template <class Tree>
void MakeDialogTree(const Tree& tree) {
  for (const char* folder : {"c/Prog", "c/Windows/System", "d/Photos/Sub", "d/Photos/Autres",
                             "d/Home", "d/Photos/dossier.jpg"})
    tree.MakeDir(folder);
  for (const char* file :
       {"d/Photos/a.BMP", "d/Photos/b.jpg", "d/Photos/C.JPG", "d/Photos/d.png", "d/Photos/e.jpeg",
        "d/Photos/f.bmp.txt", "d/Photos/Sub/s.jpg", "d/racine.bmp", "c/Windows/fond.bmp"})
    tree.Write(file, "x");
}

// What the program hands the dialog for its transition list: the table's
// names, whose bytes tests/transitions/transition_table_test.cpp holds to.
inline const std::vector<std::string> kTransitionEntries = TransitionListEntries();

inline const std::vector<std::string> kTabOrder = {
    "display_speed_bar", "ok_button", "cancel_button",   "drive_list",
    "folder_list",       "file_list", "transition_list", "animation_speed_bar"};

// Opening on stored settings, then OK at once.
struct OpenCase {
  const char* label;
  Settings settings;
  int timer, speed, type;  // the bars' positions and the transition entry
  const char* drive;
  const char* folder;  // the folder list's open folder
  std::string written;
};

// Folders that some of the cases open, beside those of MakeDialogTree.
inline const std::vector<std::string> kOpenCaseFolders = {"d/Photos/Αθήνα", "d/Photos/Été"};

inline const std::vector<OpenCase> kOpenCases = {
    {"defaults", {}, 10, 6, 0, "c:", "C:\\Windows", " 1000 \r\nC:\\Windows\\\r\n0\r\n 10000 \r\n"},
    {"halves go to the even position (upwards)",
     {1500, "D:\\Photos\\", 1, 3000},
     10,
     10,
     1,
     "d:",
     "D:\\Photos",
     " 1000 \r\nD:\\Photos\\\r\n1\r\n 2000 \r\n"},
    {"halves go to the even position (downwards)",
     {2500, "D:\\Photos\\", 2, 5000},
     8,
     8,
     2,
     "d:",
     "D:\\Photos",
     " 3000 \r\nD:\\Photos\\\r\n2\r\n 6000 \r\n"},
    {"the last values that still fit",
     {500, "D:\\Photos\\", 12, 20999},
     10,
     1,
     12,
     "d:",
     "D:\\Photos",
     " 1000 \r\nD:\\Photos\\\r\n12\r\n 20000 \r\n"},
    {"too slow: the slow end, and no entry",
     {20000, "D:\\Photos\\", kLastTransitionSetting + 1, 30000},
     1,
     1,
     -1,
     "d:",
     "D:\\Photos",
     " 10000 \r\nD:\\Photos\\\r\n-1\r\n 20000 \r\n"},
    {"too fast: the fast end, and no entry",
     {400, "D:\\Photos\\", -5, -2000},
     10,
     10,
     -1,
     "d:",
     "D:\\Photos",
     " 1000 \r\nD:\\Photos\\\r\n-1\r\n 2000 \r\n"},
    {"-1 selects nothing and is written again",
     {3000, "D:\\Photos\\Sub\\", -1, 14000},
     8,
     4,
     -1,
     "d:",
     "D:\\Photos\\Sub",
     " 3000 \r\nD:\\Photos\\Sub\\\r\n-1\r\n 14000 \r\n"},
    {"letter case of the folder ignored, names as stored",
     {1000, "d:\\PHOTOS\\sub\\", 13, 20000},
     10,
     1,
     13,
     "d:",
     "D:\\Photos\\Sub",
     " 1000 \r\nD:\\Photos\\Sub\\\r\n13\r\n 20000 \r\n"},
    {"a drive's root keeps its one backslash",
     {1000, "D:\\", 7, 2000},
     10,
     10,
     7,
     "d:",
     "D:\\",
     " 1000 \r\nD:\\\r\n7\r\n 2000 \r\n"},
    {"the drive alone opens its root",
     {1000, "D:", 7, 2000},
     10,
     10,
     7,
     "d:",
     "D:\\",
     " 1000 \r\nD:\\\r\n7\r\n 2000 \r\n"},
    {"a folder that is gone",
     {1000, "D:\\Disparu\\", 0, 10000},
     10,
     6,
     0,
     "c:",
     "C:\\Windows",
     " 1000 \r\nC:\\Windows\\\r\n0\r\n 10000 \r\n"},
    {"a drive that does not exist",
     {1000, "Q:\\Photos\\", 0, 10000},
     10,
     6,
     0,
     "c:",
     "C:\\Windows",
     " 1000 \r\nC:\\Windows\\\r\n0\r\n 10000 \r\n"},
    {"a drive without its medium",
     {1000, "E:\\Photos\\", 0, 10000},
     10,
     6,
     0,
     "c:",
     "C:\\Windows",
     " 1000 \r\nC:\\Windows\\\r\n0\r\n 10000 \r\n"},
    {"no folder at all",
     {1000, "", 0, 10000},
     10,
     6,
     0,
     "c:",
     "C:\\Windows",
     " 1000 \r\nC:\\Windows\\\r\n0\r\n 10000 \r\n"},
    {"a folder without its drive",
     {1000, "\\Photos\\", 0, 10000},
     10,
     6,
     0,
     "c:",
     "C:\\Windows",
     " 1000 \r\nC:\\Windows\\\r\n0\r\n 10000 \r\n"},
    {"a name outside Windows-1252, written in UTF-8",
     {1000, "D:\\Photos\\Αθήνα\\", 3, 10000},
     10,
     6,
     3,
     "d:",
     "D:\\Photos\\Αθήνα",
     " 1000 \r\nD:\\Photos\\Αθήνα\\\r\n3\r\n 10000 \r\n"},
    {"an accented name, written in Windows-1252",
     {1000, "D:\\Photos\\Été\\", 4, 10000},
     10,
     6,
     4,
     "d:",
     "D:\\Photos\\Été",
     " 1000 \r\nD:\\Photos\\\xC9t\xE9\\\r\n4\r\n 10000 \r\n"},
};

// A key as the tests press it; each toolkit's test sends it its own way.
enum class DialogKey { Left, Right, Home, End, PageUp, PageDown, Down, Return, KeypadEnter, AltO };

struct KeyPress {
  const char* on;  // the control given the focus first; nullptr: where the focus is
  DialogKey key;
};

// From the first focus, on the display speed, keys that end by pressing OK.
struct KeysCase {
  const char* label;
  std::vector<KeyPress> keys;
  std::string written;
};

inline const std::vector<KeysCase> kKeysCases = {
    {"arrows on the first focus, then Enter",
     {{nullptr, DialogKey::Left}, {nullptr, DialogKey::Left}, {nullptr, DialogKey::Return}},
     " 3000 \r\nC:\\Windows\\\r\n0\r\n 10000 \r\n"},
    {"Enter on the keypad",
     {{nullptr, DialogKey::KeypadEnter}},
     " 1000 \r\nC:\\Windows\\\r\n0\r\n 10000 \r\n"},
    {"Home and End reach the ends",
     {{nullptr, DialogKey::Home},
      {"animation_speed_bar", DialogKey::End},
      {nullptr, DialogKey::Return}},
     " 10000 \r\nC:\\Windows\\\r\n0\r\n 2000 \r\n"},
    {"past the end stays at the end",
     {{nullptr, DialogKey::Right}, {nullptr, DialogKey::PageDown}, {nullptr, DialogKey::Return}},
     " 1000 \r\nC:\\Windows\\\r\n0\r\n 10000 \r\n"},
    {"Alt+O from the animation speed",
     {{"animation_speed_bar", DialogKey::Right}, {nullptr, DialogKey::AltO}},
     " 1000 \r\nC:\\Windows\\\r\n0\r\n 8000 \r\n"},
    {"a page back on the animation speed, then Alt+O",
     {{"animation_speed_bar", DialogKey::Right},
      {nullptr, DialogKey::PageUp},
      {nullptr, DialogKey::AltO}},
     " 1000 \r\nC:\\Windows\\\r\n0\r\n 10000 \r\n"},
    {"Enter in the transition list",  // End: the last entry (Random, with twelve types)
     {{"transition_list", DialogKey::End}, {nullptr, DialogKey::Return}},
     " 1000 \r\nC:\\Windows\\\r\n" + std::to_string(kLastTransitionSetting) +
         "\r\n 10000 \r\n"},
    {"Enter in the file list",
     {{"file_list", DialogKey::Down}, {nullptr, DialogKey::Return}},
     " 1000 \r\nC:\\Windows\\\r\n0\r\n 10000 \r\n"},
};

}  // namespace lumivel::test
