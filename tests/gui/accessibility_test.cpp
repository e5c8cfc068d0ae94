// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "view/CCalvoraView.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <vector>

namespace {

// The items of a menu and its submenus as the accessibility tree gives
// them: name and shortcut.
void CollectItems(QMenu* menu, std::vector<std::pair<QString, QString>>& items)
{
    // Fatal assertions work only in functions that return void, so the items are handed back
    // through a parameter.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
    ASSERT_TRUE(iface);
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* item = iface->child(i);
        if (item->role() == QAccessible::Separator)
            continue;
        items.emplace_back(item->text(QAccessible::Name), item->text(QAccessible::Accelerator));
    }
    // Submenus are reached through the actions, after the menu's own items, so a submenu's title
    // comes in the list before its contents.
    for (QAction* action : menu->actions())
        if (action->menu())
            CollectItems(action->menu(), items);
}

} // namespace

using Accessibility = AppTest;

// Goes through the tool bar, the menus and the hex view in turn, asking the accessibility
// interfaces what a screen reader would be told.
TEST_F(Accessibility, ButtonsMenuItemsAndTheDumpHaveTheirNames)
{
    Start({MakeFile("data.bin", "AB")});
    CMainFrame* frame = m_app->m_pMainWnd;

    QStringList buttons;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(frame->ToolBar());
    ASSERT_TRUE(bar);
    // Only children with the button role are taken, so separators do not disturb the expected
    // order.
    for (int i = 0; i < bar->childCount(); ++i)
        if (bar->child(i)->role() == QAccessible::Button)
            buttons.push_back(bar->child(i)->text(QAccessible::Name));
    EXPECT_EQ(buttons, QStringList({"New", "Open...", "Save", "Cut", "Copy", "Paste", "Undo", "Redo", "Find...",
                                    "Cascade", "Tile vertical", "Tile horizontal", "Print...", "About Calvora..."}));

    std::vector<std::pair<QString, QString>> items;
    for (QAction* title : frame->menuBar()->actions())
        CollectItems(title->menu(), items);
    ASSERT_FALSE(items.empty());
    // In an action's text, '&' marks the mnemonic and a tab sets off the shortcut. A text like
    // "&New\tCtrl+N" must therefore arrive as the name "New", with "Ctrl+N" given separately.
    for (const auto& [name, shortcut] : items)
        EXPECT_FALSE(name.isEmpty() || name.contains('\t') || name.contains('&')) << name.toStdString();
    const std::pair<QString, QString> expected[] = {
        {"New", "Ctrl+N"}, {"Undo", "Ctrl+Z"}, {"Find...", "Alt+F3"}, {"Select All", "Ctrl+Shift+A"}};
    // Pairs are compared whole, so an item with the right name but another shortcut is not found.
    for (const auto& item : expected)
        EXPECT_NE(std::find(items.begin(), items.end(), item), items.end()) << item.first.toStdString();

    CCalvoraView* view = ActiveView();
    // The interface is fetched once and asked again after each move, so its description has to be
    // worked out from the view's present state.
    QAccessibleInterface* dump = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->role(), QAccessible::Document);
    EXPECT_EQ(dump->text(QAccessible::Name), "Hex dump of data.bin");
    // The file holds "AB", so the caret starts on 'A', which is 41 in hex. The offset is given in
    // hex and then in decimal.
    EXPECT_EQ(dump->text(QAccessible::Description), "Offset 00000000 (0), byte 41");

    // The description follows the caret.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(dump->text(QAccessible::Description), "Offset 00000001 (1), byte 42");
    ASSERT_TRUE(frame->ExecuteCommand(ID_EDIT_SELECT_ALL));
    // Selecting all puts the caret behind the last of the two bytes, at offset 2, where there is
    // no byte value to give.
    EXPECT_EQ(dump->text(QAccessible::Description), "Offset 00000002 (2), end of file");
}
