// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

// Every command id the menus, accelerators and toolbar send.
constexpr int ID_SEPARATOR = 0;
constexpr int ID_REDO = 32771;
constexpr int ID_FIND = 32772;
constexpr int ID_REPLACE = 32773;
constexpr int ID_OPTIONS = 32774;
constexpr int ID_FONT = 32775;
constexpr int ID_JUMP = 32776;
constexpr int ID_FIND_NEXT = 32777;
constexpr int ID_FIND_CLOSE = 32778;
constexpr int ID_REPLACE_CLOSE = 32779;
constexpr int ID_REPLACE_ONE = 32780;
constexpr int ID_REPLACE_ALL = 32781;
constexpr int ID_REPLACE_NEXT = 32782;
constexpr int ID_INSERT_BYTES = 32783;
constexpr int ID_DELETE_BYTES = 32784;
constexpr int ID_DELETE_KEY = 32785;
// Options beyond the original menus.
constexpr int ID_LINE_MENU = 32800;
constexpr int ID_LINE_FIT = 32801;
constexpr int ID_LINE_MULTIPLE_8 = 32802;
constexpr int ID_LINE_MULTIPLE_16 = 32803;
constexpr int ID_LINE_16 = 32804;
constexpr int ID_EDIT_SELECT_ALL = 32805;
// Text forms for other programs.
constexpr int ID_COPY_AS_MENU = 32850;
constexpr int ID_COPY_AS_HEX = 32851;
constexpr int ID_COPY_AS_C = 32852;
constexpr int ID_COPY_AS_BASE64 = 32853;
constexpr int ID_COPY_AS_ESCAPED = 32854;
constexpr int ID_COPY_AS_DUMP = 32855;
constexpr int ID_PASTE_HEX = 32856;
constexpr int ID_COPY_TEXT = 32857;
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_PREVIEW = 57608;
constexpr int ID_FILE_MRU_FILE1 = 57616;
constexpr int ID_FILE_MRU_LAST = 57631;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_WINDOW_NEW = 57648;
constexpr int ID_WINDOW_ARRANGE = 57649;
constexpr int ID_WINDOW_CASCADE = 57650;
constexpr int ID_WINDOW_TILE_HORZ = 57651;
constexpr int ID_WINDOW_TILE_VERT = 57652;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int ID_VIEW_VALUES = 59394;

// Status bar panes.
constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;
constexpr int ID_INDICATOR_SCRL = 59139;
constexpr int ID_INDICATOR_OFFSET = 59140;
constexpr int ID_INDICATOR_INSERT = 59141;
constexpr int ID_INDICATOR_HEXOFFSET = 59142;
constexpr int ID_INDICATOR_READ = 59143;

constexpr int kRecentFileCount = 4;

struct CommandInfo {
    int id;
    const char* name;
    const char* menuText;  // with the accelerator after a tab, as the menus show it
    const char* prompt;    // status bar prompt; empty when the command has none
    const char* image;     // toolbar image resource name, or nullptr
    const char* themeIcon; // the desktop icon theme's name for the same action, or nullptr
};

// Every command, in id order. Recent-file commands are one row for the range.
std::span<const CommandInfo> Commands();
// The row of a command id (a recent-file id gives the range's row), or nullptr.
const CommandInfo* FindCommand(int id);

struct Accelerator {
    const char* keys;  // in the portable text form of a key sequence
    int id;
};
std::span<const Accelerator> Accelerators();

// Toolbar buttons left to right; ID_SEPARATOR is a gap.
std::span<const int> ToolbarButtons();

struct MenuDef {
    const char* title;
    std::span<const int> items;  // ID_SEPARATOR is a separator line
};
// The menus with no document window open, and while one is active.
std::span<const MenuDef> MainMenu();
std::span<const MenuDef> DocumentMenu();
// The items of the submenu that a menu item opens; empty when it opens none.
std::span<const int> SubMenuItems(int id);

struct IndicatorDef {
    int id;
    const char* widthText;  // the pane is as wide as this text
    bool hiddenWhenBlank = false;  // a pane beyond the original seven shows only with a text
};
// Panes 1 to 7; pane 0 is the message pane.
std::span<const IndicatorDef> Indicators();
