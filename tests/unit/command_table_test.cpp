// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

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
            for (int id : menu.items) {
                if (id == ID_SEPARATOR)
                    continue;
                const CommandInfo* info = FindCommand(id);
                ASSERT_NE(info, nullptr) << menu.title << " " << id;
                const std::string text = info->menuText;
                EXPECT_FALSE(text.empty()) << info->name;
                // The key a menu item names must really send it.
                if (const auto tab = text.find('\t'); tab != std::string::npos) {
                    EXPECT_TRUE(HasAccelerator(id, text.substr(tab + 1))) << info->name;
                }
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
    EXPECT_EQ(ToolbarButtons().size(), 19u);
    for (const Accelerator& acc : Accelerators())
        EXPECT_NE(FindCommand(acc.id), nullptr) << acc.keys;
    EXPECT_EQ(FindCommand(ID_FILE_MRU_FILE1 + 3), FindCommand(ID_FILE_MRU_FILE1));
}

} // namespace
