// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Holds the command table against the menus, toolbar and keys that refer to its ids, so that an id
// used in one of them but missing from the table fails here. HasAccelerator compares the key text
// exactly, which ties the key shown in a menu to the one that is bound.
bool HasAccelerator(int id, const std::string& keys)
{
    for (const Accelerator& acc : Accelerators())
        if (acc.id == id && keys == acc.keys)
            return true;
    return false;
}

TEST(CommandTable, EveryIdIsListedOnce)
{
    std::set<int> ids;
    for (const CommandInfo& c : Commands())
        EXPECT_TRUE(ids.insert(c.id).second) << c.name;
}

TEST(CommandTable, MenusToolbarAndKeysOnlySendListedCommands)
{
    for (auto menus : {MainMenu(), DocumentMenu()}) {
        for (const MenuDef& menu : menus) {
            // A copy, because submenu items are appended while it is walked. The loop uses an
            // index since appending can move the elements and would invalidate iterators.
            std::vector<int> items(menu.items.begin(), menu.items.end());
            for (std::size_t i = 0; i < items.size(); ++i) {
                const int id = items[i];
                if (id == ID_SEPARATOR)
                    continue;
                const CommandInfo* info = FindCommand(id);
                ASSERT_NE(info, nullptr) << menu.title << " " << id;
                const std::string text = info->menuText;
                EXPECT_FALSE(text.empty()) << info->name;
                // The key a menu item names must really send it.
                if (const auto tab = text.find('\t'); tab != std::string::npos) {
                    // The text after the tab is the key: an item ending in a tab and Ctrl+A needs
                    // an accelerator with that id and exactly "Ctrl+A".
                    EXPECT_TRUE(HasAccelerator(id, text.substr(tab + 1))) << info->name;
                }
                const auto sub = SubMenuItems(id);
                items.insert(items.end(), sub.begin(), sub.end());
            }
        }
    }
    int buttons = 0;
    for (int id : ToolbarButtons()) {
        if (id == ID_SEPARATOR)
            continue;
        ++buttons;
        const CommandInfo* info = FindCommand(id);
        ASSERT_NE(info, nullptr) << id;
        EXPECT_NE(info->image, nullptr) << info->name;
    }
    EXPECT_EQ(buttons, 14);
    // With 14 buttons this leaves five separators.
    EXPECT_EQ(ToolbarButtons().size(), 19u);
    for (const Accelerator& acc : Accelerators())
        EXPECT_NE(FindCommand(acc.id), nullptr) << acc.keys;
    // An id three past the first recent file must lead to the same table entry as the first.
    EXPECT_EQ(FindCommand(ID_FILE_MRU_FILE1 + 3), FindCommand(ID_FILE_MRU_FILE1));
}

TEST(CommandTable, SelectAllAndBytesPerLineLeaveTheOriginalKeysAndItemsAsTheyWere)
{
    EXPECT_TRUE(HasAccelerator(ID_REDO, "Ctrl+A"));
    EXPECT_TRUE(HasAccelerator(ID_EDIT_SELECT_ALL, "Ctrl+Shift+A"));
    for (const Accelerator& acc : Accelerators())
        EXPECT_STRNE(acc.keys, "Ins") << "Insert alone belongs to the view";
    // The menus are reached by position, so one inserted before them shifts these indexes.
    const auto edit = DocumentMenu()[1].items;
    EXPECT_EQ(edit.back(), ID_EDIT_SELECT_ALL);
    const auto view = DocumentMenu()[2].items;
    const auto toolbar = std::find(view.begin(), view.end(), ID_VIEW_TOOLBAR);
    // If ID_LINE_MENU were missing, find would return the end, which is not before Toolbar, so the
    // check fails then too.
    EXPECT_LT(std::find(view.begin(), view.end(), ID_LINE_MENU), toolbar) << "before Toolbar";
}

} // namespace
