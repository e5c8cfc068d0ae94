// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandTable.h"

#include <algorithm>
#include <array>

namespace {

// Holds the user interface's commands as constant tables and hands them out as read-only views.
// One table describes the commands; the accelerators, toolbar and menus refer to its rows by id
// alone, so a caller takes an id from one of those lists and gets its text, prompt and image
// through FindCommand. Submenus are one step further away: a menu holds the id of the item that
// opens one, and SubMenuItems turns that id into a list. The tables have static storage and never
// change, so views and row pointers stay valid for the whole run.
constexpr CommandInfo kCommands[] = {
    {ID_REDO, "ID_REDO", "&Redo\tCtrl+A", "Repeats the last undone editing action", "redo", "edit-redo"},
    {ID_FIND, "ID_FIND", "&Find...\tAlt+F3", "Find a byte pattern", "find", "edit-find"},
    {ID_REPLACE, "ID_REPLACE", "R&eplace...", "Find and replace a byte pattern", nullptr, nullptr},
    {ID_OPTIONS, "ID_OPTIONS", "&Options...", "Set backup creation and default font", nullptr, nullptr},
    {ID_FONT, "ID_FONT", "&Font...", "Set font for current window", nullptr, nullptr},
    {ID_JUMP, "ID_JUMP", "Jump to offset...\tCtrl+J", "Jump to a specific offset in the current file", nullptr, nullptr},
    {ID_FIND_NEXT, "ID_FIND_NEXT", "", "", nullptr, nullptr},
    {ID_FIND_CLOSE, "ID_FIND_CLOSE", "", "", nullptr, nullptr},
    {ID_REPLACE_CLOSE, "ID_REPLACE_CLOSE", "", "", nullptr, nullptr},
    {ID_REPLACE_ONE, "ID_REPLACE_ONE", "", "", nullptr, nullptr},
    {ID_REPLACE_ALL, "ID_REPLACE_ALL", "", "", nullptr, nullptr},
    {ID_REPLACE_NEXT, "ID_REPLACE_NEXT", "", "", nullptr, nullptr},
    {ID_INSERT_BYTES, "ID_INSERT_BYTES", "&Insert bytes...", "Inserts a number of bytes at the current location", nullptr, nullptr},
    {ID_DELETE_BYTES, "ID_DELETE_BYTES", "&Delete bytes...", "Deletes a number of bytes at the current location", nullptr, nullptr},
    {ID_DELETE_KEY, "ID_DELETE_KEY", "", "", nullptr, nullptr},
    {ID_LINE_MENU, "ID_LINE_MENU", "Bytes per &line", "Choose how many bytes the lines of this window hold", nullptr, nullptr},
    {ID_LINE_FIT, "ID_LINE_FIT", "&Fit the window", "As many bytes per line as the window holds", nullptr, nullptr},
    {ID_LINE_MULTIPLE_8, "ID_LINE_MULTIPLE_8", "Multiples of &8", "The most bytes per line the window holds, in eights", nullptr, nullptr},
    {ID_LINE_MULTIPLE_16, "ID_LINE_MULTIPLE_16", "Multiples of 1&6", "The most bytes per line the window holds, in sixteens", nullptr, nullptr},
    {ID_LINE_16, "ID_LINE_16", "&16", "16 bytes per line where the window holds them", nullptr, nullptr},
    {ID_EDIT_SELECT_ALL, "ID_EDIT_SELECT_ALL", "Select &All\tCtrl+Shift+A", "Select the whole document", nullptr, nullptr},
    {ID_COPY_AS_MENU, "ID_COPY_AS_MENU", "Copy &as", "Copy the selection as text for other programs", nullptr, nullptr},
    {ID_COPY_AS_HEX, "ID_COPY_AS_HEX", "&Hex text", "Copy the selection as hex pairs, 16 to a line", nullptr, nullptr},
    {ID_COPY_AS_C, "ID_COPY_AS_C", "&C array", "Copy the selection as a C array of bytes", nullptr, nullptr},
    {ID_COPY_AS_BASE64, "ID_COPY_AS_BASE64", "&Base64", "Copy the selection in Base64, lines of 76", nullptr, nullptr},
    {ID_COPY_AS_ESCAPED, "ID_COPY_AS_ESCAPED", "&Escaped string", "Copy the selection as \\x escapes", nullptr, nullptr},
    {ID_COPY_AS_DUMP, "ID_COPY_AS_DUMP", "Hex &dump", "Copy the selected lines as the dump shows them", nullptr, nullptr},
    {ID_COPY_TEXT, "ID_COPY_TEXT", "&Text on every Copy", "Have Copy and Cut also offer the bytes as text to other programs", nullptr, nullptr},
    {ID_PASTE_HEX, "ID_PASTE_HEX", "Paste &hex text\tCtrl+Shift+V", "Insert the bytes the Clipboard's hex text gives", nullptr, nullptr},
    {ID_FILE_NEW, "ID_FILE_NEW", "&New\tCtrl+N", "Create a new document", "new", "document-new"},
    {ID_FILE_OPEN, "ID_FILE_OPEN", "&Open...\tCtrl+O", "Open an existing document", "open", "document-open"},
    {ID_FILE_CLOSE, "ID_FILE_CLOSE", "&Close", "Close the active document", nullptr, nullptr},
    {ID_FILE_SAVE, "ID_FILE_SAVE", "&Save\tCtrl+S", "Save the active document", "save", "document-save"},
    {ID_FILE_SAVE_AS, "ID_FILE_SAVE_AS", "Save &As...", "Save the active document with a new name", nullptr, nullptr},
    {ID_FILE_PRINT_SETUP, "ID_FILE_PRINT_SETUP", "P&rint Setup...", "Change the printer and printing options", nullptr, nullptr},
    {ID_FILE_PRINT, "ID_FILE_PRINT", "&Print...\tCtrl+P", "Print the active document", "print", "document-print"},
    {ID_FILE_PRINT_PREVIEW, "ID_FILE_PRINT_PREVIEW", "Print Pre&view", "Display full pages", nullptr, nullptr},
    {ID_FILE_MRU_FILE1, "ID_FILE_MRU_FILE1", "Recent File", "Open this document", nullptr, nullptr},
    {ID_EDIT_COPY, "ID_EDIT_COPY", "&Copy\tCtrl+C", "Copy the selection and put it on the Clipboard", "copy", "edit-copy"},
    {ID_EDIT_CUT, "ID_EDIT_CUT", "Cu&t\tCtrl+X", "Cut the selection and put it on the Clipboard", "cut", "edit-cut"},
    {ID_EDIT_PASTE, "ID_EDIT_PASTE", "&Paste\tCtrl+V", "Insert Clipboard contents", "paste", "edit-paste"},
    {ID_EDIT_UNDO, "ID_EDIT_UNDO", "&Undo\tCtrl+Z", "Undo the last action", "undo", "edit-undo"},
    {ID_WINDOW_NEW, "ID_WINDOW_NEW", "&New Window", "Open another window for the active document", nullptr, nullptr},
    {ID_WINDOW_ARRANGE, "ID_WINDOW_ARRANGE", "&Arrange Icons", "Arrange icons at the bottom of the window", nullptr, nullptr},
    {ID_WINDOW_CASCADE, "ID_WINDOW_CASCADE", "&Cascade", "Arrange windows so they overlap", "cascade", nullptr},
    {ID_WINDOW_TILE_HORZ, "ID_WINDOW_TILE_HORZ", "&Tile horizontal", "Arrange windows as non-overlapping tiles", "tile_horz", nullptr},
    {ID_WINDOW_TILE_VERT, "ID_WINDOW_TILE_VERT", "Tile &vertical", "Arrange windows as non-overlapping tiles", "tile_vert", nullptr},
    {ID_APP_ABOUT, "ID_APP_ABOUT", "&About Calvora...", "Display program information, version number and copyright", "about", "help-about"},
    {ID_APP_EXIT, "ID_APP_EXIT", "E&xit", "Quit the application; prompts to save documents", nullptr, nullptr},
    {ID_NEXT_PANE, "ID_NEXT_PANE", "", "Switch to the next window pane", nullptr, nullptr},
    {ID_PREV_PANE, "ID_PREV_PANE", "", "Switch back to the previous window pane", nullptr, nullptr},
    {ID_VIEW_TOOLBAR, "ID_VIEW_TOOLBAR", "&Toolbar", "Show or hide the toolbar", nullptr, nullptr},
    {ID_VIEW_STATUS_BAR, "ID_VIEW_STATUS_BAR", "&Status Bar", "Show or hide the status bar", nullptr, nullptr},
    {ID_VIEW_VALUES, "ID_VIEW_VALUES", "&Values\tF9", "Show the values at the caret and the checksums of the selection", nullptr, nullptr},
};

// The shortcut after the tab in a menu text is only a label; the key itself is bound here, so a
// change must be made in both tables. Some commands have two keys and the menu names one of them:
// Undo shows Ctrl+Z but also answers to Alt+Backspace. Ctrl+A is Redo here, which is why Select
// All sits on Ctrl+Shift+A.
constexpr Accelerator kAccelerators[] = {
    {"Ctrl+A", ID_REDO},
    {"Ctrl+C", ID_EDIT_COPY},
    {"Ctrl+J", ID_JUMP},
    {"Ctrl+N", ID_FILE_NEW},
    {"Ctrl+O", ID_FILE_OPEN},
    {"Ctrl+P", ID_FILE_PRINT},
    {"Ctrl+S", ID_FILE_SAVE},
    {"Ctrl+V", ID_EDIT_PASTE},
    {"Alt+Backspace", ID_EDIT_UNDO},
    {"Shift+Backspace", ID_REDO},
    {"Del", ID_DELETE_KEY},
    {"Shift+Del", ID_EDIT_CUT},
    {"Alt+F3", ID_FIND},
    {"F6", ID_NEXT_PANE},
    {"Shift+F6", ID_PREV_PANE},
    {"Ctrl+Ins", ID_EDIT_COPY},
    {"Shift+Ins", ID_EDIT_PASTE},
    {"Ctrl+X", ID_EDIT_CUT},
    {"Ctrl+Z", ID_EDIT_UNDO},
    {"Ctrl+Shift+A", ID_EDIT_SELECT_ALL},
    {"Ctrl+Shift+V", ID_PASTE_HEX},
    {"F9", ID_VIEW_VALUES},
};

// Each button's command has an image name in its row. A command added here needs one too, while
// the theme icon may be null, as it is for Cascade and both Tile commands.
constexpr int kToolbar[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR,
    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR,
    ID_EDIT_UNDO, ID_REDO, ID_SEPARATOR,
    ID_FIND, ID_SEPARATOR,
    ID_WINDOW_CASCADE, ID_WINDOW_TILE_VERT, ID_WINDOW_TILE_HORZ, ID_SEPARATOR,
    ID_FILE_PRINT, ID_APP_ABOUT,
};

// Only what makes sense without a document: no Close, Save or Print. The single recent-file id
// marks the place of the whole range.
constexpr int kMainFile[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_SEPARATOR, ID_FILE_PRINT_SETUP, ID_SEPARATOR,
                             ID_FILE_MRU_FILE1, ID_SEPARATOR, ID_APP_EXIT};
constexpr int kMainView[] = {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_VALUES};
constexpr int kOptions[] = {ID_OPTIONS};
// Used by both menu bars, so an item added here shows up with and without a document.
constexpr int kHelp[] = {ID_APP_ABOUT};

// The same recent-file id and Exit end this list as end the one above, so a change to that part
// belongs in both.
constexpr int kDocFile[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_SEPARATOR,
                            ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_SEPARATOR,
                            ID_FILE_MRU_FILE1, ID_SEPARATOR, ID_APP_EXIT};
// ID_COPY_AS_MENU is not an action of its own: it opens the list that SubMenuItems returns for it.
constexpr int kDocEdit[] = {ID_EDIT_UNDO, ID_REDO, ID_SEPARATOR, ID_EDIT_CUT, ID_EDIT_COPY, ID_COPY_AS_MENU,
                            ID_EDIT_PASTE, ID_PASTE_HEX,
                            ID_SEPARATOR, ID_FIND, ID_REPLACE, ID_SEPARATOR, ID_INSERT_BYTES, ID_DELETE_BYTES,
                            ID_SEPARATOR, ID_EDIT_SELECT_ALL};
// ID_LINE_MENU opens a submenu in the same way; the three items after the separator are those of
// the View menu without a document.
constexpr int kDocView[] = {ID_JUMP, ID_LINE_MENU, ID_SEPARATOR, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_VALUES};
// This list and the next belong to no MenuDef and are reached only through SubMenuItems. A new
// submenu therefore takes a row in kCommands, its id in a parent list and a branch in that
// function.
constexpr int kLineMenu[] = {ID_LINE_FIT, ID_LINE_MULTIPLE_8, ID_LINE_MULTIPLE_16, ID_LINE_16};
constexpr int kCopyAsMenu[] = {ID_COPY_AS_HEX, ID_COPY_AS_C, ID_COPY_AS_BASE64, ID_COPY_AS_ESCAPED, ID_COPY_AS_DUMP,
                               ID_SEPARATOR, ID_COPY_TEXT};
constexpr int kDocOptions[] = {ID_OPTIONS, ID_FONT};
constexpr int kDocWindow[] = {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_VERT, ID_WINDOW_TILE_HORZ,
                              ID_WINDOW_ARRANGE};

// Each entry keeps a view of an array above, not a copy. The arrays must come first and keep
// static storage, or these tables could not be constant expressions.
constexpr MenuDef kMainMenu[] = {
    {"&File", kMainFile},
    {"&View", kMainView},
    {"&Options", kOptions},
    {"&Help", kHelp},
};

// Has Edit and Window, which the other bar lacks, and longer File, View and Options lists; only
// Help is the same array.
constexpr MenuDef kDocumentMenu[] = {
    {"&File", kDocFile},
    {"&Edit", kDocEdit},
    {"&View", kDocView},
    {"&Options", kDocOptions},
    {"&Window", kDocWindow},
    {"&Help", kHelp},
};

// The position in this array, not the id, gives the pane number: the hex offset at index 0 is pane
// 1 and SCRL at index 6 is pane 7. Reordering the entries moves the panes. INS alone sets
// hiddenWhenBlank; the others take the default, false.
constexpr IndicatorDef kIndicators[] = {
    {ID_INDICATOR_HEXOFFSET, "BBBBBBBB"},
    {ID_INDICATOR_OFFSET, "0000000000"},
    {ID_INDICATOR_READ, "READ"},
    {ID_INDICATOR_INSERT, "INS", true},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
};

} // namespace

std::span<const CommandInfo> Commands() { return kCommands; }

// Looks the id up by a linear search, so the result does not depend on the order of the rows; with
// duplicate ids the first row would win.
const CommandInfo* FindCommand(int id)
{
    // Folds the rest of the recent-file range onto its first id, the only one with a row: 57618
    // becomes 57616, and so does the last, 57631. 57632 is outside the range and stays as it is.
    if (id > ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST)
        id = ID_FILE_MRU_FILE1;
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                 [id](const CommandInfo& c) { return c.id == id; });
    // Ids without a row give nullptr, among them ID_SEPARATOR and the status bar panes, so code
    // that walks a menu or toolbar list must deal with separators before it uses the row.
    return it == std::end(kCommands) ? nullptr : &*it;
}

std::span<const Accelerator> Accelerators() { return kAccelerators; }
std::span<const int> ToolbarButtons() { return kToolbar; }
std::span<const MenuDef> MainMenu() { return kMainMenu; }
std::span<const MenuDef> DocumentMenu() { return kDocumentMenu; }
std::span<const IndicatorDef> Indicators() { return kIndicators; }

// Lets a menu builder ask about any item: a non-empty answer means the item opens a submenu, an
// empty one that it is an ordinary command.
std::span<const int> SubMenuItems(int id)
{
    if (id == ID_LINE_MENU)
        return kLineMenu;
    if (id == ID_COPY_AS_MENU)
        return kCopyAsMenu;
    // An empty view, not an error: unknown ids and separators end up here as well.
    return {};
}
