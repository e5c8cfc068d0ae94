// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMainFrame.h"

#include "app/CCalvoraApp.h"
#include "app/CHexFrame.h"
#include "app/CommandTable.h"
#include "app/TileGrid.h"
#include "doc/CCalvoraDoc.h"
#include "platform/KeyLocks.h"
#include "values/CValuesPanel.h"
#include "view/CCalvoraView.h"

#include <QAbstractEventDispatcher>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Sends each command along a chain of targets and keeps the menus, toolbar, status panes and
// caption in step with the answers. Menu commands, toolbar buttons and accelerators end in
// ExecuteCommand, which asks UpdateCommand whether the command is enabled and then walks
// CommandRoute until a target handles it; this table holds the frame's own handlers. Menus are
// refreshed as they open, the rest in OnIdle. OnCreate must run first, since it makes the MDI
// area, bars and menus that the other methods share. On closing, documents are saved and closed
// before OnDestroy copies the window's place into the application's settings.
const MessageEntry<CMainFrame> kMessageMap[] = {
    OnCommand(ID_WINDOW_NEW, &CMainFrame::OnWindowNew),
    OnCommand(ID_WINDOW_ARRANGE, &CMainFrame::OnWindowArrange, &CMainFrame::OnUpdateMDIWindowCmd),
    OnCommand(ID_WINDOW_CASCADE, &CMainFrame::OnWindowCascade, &CMainFrame::OnUpdateMDIWindowCmd),
    OnCommand(ID_WINDOW_TILE_HORZ, &CMainFrame::OnWindowTileHorz, &CMainFrame::OnUpdateMDIWindowCmd),
    OnCommand(ID_WINDOW_TILE_VERT, &CMainFrame::OnWindowTileVert, &CMainFrame::OnUpdateMDIWindowCmd),
    OnCommand(ID_VIEW_TOOLBAR, &CMainFrame::OnViewToolbar, &CMainFrame::OnUpdateViewToolbar),
    OnCommand(ID_VIEW_STATUS_BAR, &CMainFrame::OnViewStatusBar, &CMainFrame::OnUpdateViewStatusBar),
    OnCommand(ID_VIEW_VALUES, &CMainFrame::OnViewValues, &CMainFrame::OnUpdateViewValues),
    OnUpdate(ID_INDICATOR_CAPS, &CMainFrame::OnUpdateKeyIndicator),
    OnUpdate(ID_INDICATOR_NUM, &CMainFrame::OnUpdateKeyIndicator),
    OnUpdate(ID_INDICATOR_SCRL, &CMainFrame::OnUpdateKeyIndicator),
};

// A menu text's item and, after a tab, its accelerator. The accelerator is
// the action's shortcut, so that menus show it and screen readers give it as
// the shortcut rather than as part of the name. The accelerator table keeps
// the keys: the action's shortcut is live only while the menu bar has the
// focus (its keyboard mode), and the frame drops it there.
void SetMenuText(QAction* action, const QString& text)
{
    // Without a tab the index is -1, for which left() returns the whole string, and the shortcut
    // is cleared. A text such as "&Find\tCtrl+F" gives the item "&Find" and the shortcut Ctrl+F.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    action->setText(text.left(tab));
    action->setShortcut(tab < 0 ? QKeySequence() : QKeySequence(text.mid(tab + 1)));
    action->setShortcutContext(Qt::WidgetShortcut);
}

// The command as a screen reader names it: its menu item without the mnemonic mark.
QString CommandName(const CommandInfo& info)
{
    const QString text = QString::fromLatin1(info.menuText);
    return text.left(text.indexOf(QLatin1Char('\t'))).remove(QLatin1Char('&'));
}

// The desktop theme's icon wins when the command names one and the theme has it; the built-in
// image is the fallback. The command must have an image, which both callers test first.
QIcon CommandIcon(const CommandInfo& info)
{
    const QIcon own(QStringLiteral(":/icons/%1.png").arg(QLatin1String(info.image)));
    return info.themeIcon ? QIcon::fromTheme(QLatin1String(info.themeIcon), own) : own;
}

// Qt lays out subwindows with no border knowledge of ours: frames are placed
// whole, as the window system's tiling does.
std::vector<QMdiSubWindow*> ArrangeableWindows(QMdiArea* area)
{
    std::vector<QMdiSubWindow*> windows;
    // Creation order keeps each window's tile the same whichever window was active last. Hidden
    // and minimised windows get no tile.
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && !w->isMinimized())
            windows.push_back(w);
    return windows;
}

} // namespace

CMainFrame::CMainFrame()
{
    setWindowTitle(QString::fromLatin1(CCalvoraApp::kTitle));
    setWindowIcon(QIcon(QStringLiteral(":/icons/calvora-32.png")));
    setAcceptDrops(true);
}

CMainFrame::~CMainFrame() = default;

// The order matters: the toolbar, panes and menus exist before the idle handler is connected,
// because OnIdle uses them without testing each one. A false return leaves the frame partly built.
bool CMainFrame::OnCreate()
{
    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdiArea);
    // Lets eventFilter see the area's resizes and refit the document windows.
    m_pMdiArea->installEventFilter(this);

    m_wndToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar"));
    m_wndToolBar->setIconSize(QSize(16, 15));
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_wndToolBar->setFloatable(true);
    m_wndToolBar->setMovable(true);
    for (int id : ToolbarButtons()) {
        if (id == ID_SEPARATOR) {
            m_wndToolBar->addSeparator();
            continue;
        }
        const CommandInfo* info = FindCommand(id);
        if (!info || !info->image)
            return false;
        // A button of its own, without prompt or tip: the bar shows neither.
        auto* action = new QAction(CommandIcon(*info), QString(), this);
        connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        m_wndToolBar->addAction(action);
        // The bar makes the button's widget inside addAction, so the filter and the name can only
        // be set afterwards. The action has no text, so a screen reader would otherwise have
        // nothing to say for the button.
        m_wndToolBar->widgetForAction(action)->installEventFilter(this);
        m_wndToolBar->widgetForAction(action)->setAccessibleName(CommandName(*info));
        m_toolbarActions[id] = action;
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    m_wndStatusBar = new QStatusBar(this);
    setStatusBar(m_wndStatusBar);
    const QFontMetrics metrics(m_wndStatusBar->font());
    for (const IndicatorDef& pane : Indicators()) {
        auto* label = new QLabel(m_wndStatusBar);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // The widest expected text, the frame on both sides and 6 pixels to spare: a 40 pixel text
        // with a frame of 1 gives 40 + 2 + 6 = 48.
        const int width = metrics.horizontalAdvance(QLatin1String(pane.widthText)) + 2 * label->frameWidth() + 6;
        label->setFixedWidth(width);
        // OnIdle reads this back as the least width when a longer text has widened the pane.
        label->setProperty("baseWidth", width);
        m_wndStatusBar->addPermanentWidget(label);
        label->setProperty("hiddenWhenBlank", pane.hiddenWhenBlank);
        label->setVisible(!pane.hiddenWhenBlank);
        m_panes[pane.id] = label;
    }

    // Both menu sets are built once and kept, and SwapMenus only changes which one the bar shows.
    // A command found in both sets is one shared action.
    for (const MenuDef& def : MainMenu())
        m_mainMenus.push_back(BuildMenu(def));
    for (const MenuDef& def : DocumentMenu())
        m_documentMenus.push_back(BuildMenu(def));
    SwapMenus(false);

    for (const Accelerator& acc : Accelerators()) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(acc.keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        const int id = acc.id;
        // Taken from the first key of the sequence, so that the view can be told of a Shift
        // accelerator before the command itself runs.
        const bool shift = shortcut->key()[0].keyboardModifiers() & Qt::ShiftModifier;
        connect(shortcut, &QShortcut::activated, this, [this, id, shift] {
            if (CCalvoraView* view = ActiveView(); view && shift)
                view->OnShiftShortcut();
            ExecuteCommand(id);
        });
    }

    // The dispatcher signals this when it has no more events to handle and is about to wait, which
    // makes it the idle moment.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &CMainFrame::OnIdle);
    if (AfxGetApp()->m_values.m_bShown)
        CreateValuesPanel();
    return true;
}

// Does not test for an existing panel, so callers must make sure there is none. OnDestroy writes
// the panel's settings back to the same place they are read from here.
void CMainFrame::CreateValuesPanel()
{
    m_pValuesPanel = new CValuesPanel(this);
    m_pValuesPanel->ApplySettings(AfxGetApp()->m_values);
}

// Keeps one action per command id, made on first request, so that a state set through one menu
// shows in each menu holding the command. An id missing from the command table still gets an
// action, with no text.
QAction* CMainFrame::CommandAction(int id)
{
    if (auto it = m_menuActions.find(id); it != m_menuActions.end())
        return it->second;
    const CommandInfo* info = FindCommand(id);
    auto* action = new QAction(this);
    if (info)
        SetMenuText(action, QString::fromLatin1(info->menuText));
    if (info && *info->prompt)
        action->setStatusTip(QString::fromLatin1(info->prompt));
    if (info && info->image)
        action->setIcon(CommandIcon(*info));
    action->setIconVisibleInMenu(false);
    // UpdateMenu finds the command behind an item through this property; items without it are left
    // alone.
    action->setProperty("commandId", id);
    // The filter swallows the action's shortcut events, so that the key shown in the menu does not
    // run the command beside the QShortcut made in OnCreate.
    action->installEventFilter(this);
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    m_menuActions[id] = action;
    return action;
}

// An id with sub-items becomes a submenu built by a recursive call, so submenus at any depth also
// get the connection that refreshes them before they open.
QMenu* CMainFrame::BuildMenu(const MenuDef& def)
{
    auto* menu = new QMenu(QString::fromLatin1(def.title), this);
    for (int id : def.items) {
        if (id == ID_SEPARATOR) {
            menu->addSeparator();
        } else if (const auto items = SubMenuItems(id); !items.empty()) {
            const CommandInfo* info = FindCommand(id);
            QMenu* sub = BuildMenu({info ? info->menuText : "", items});
            if (info && *info->prompt)
                sub->menuAction()->setStatusTip(QString::fromLatin1(info->prompt));
            menu->addMenu(sub);
        } else {
            menu->addAction(CommandAction(id));
        }
        // Marks the item before which FillRecentFiles inserts the file entries.
        if (id == ID_FILE_MRU_FILE1)
            CommandAction(id)->setProperty("mruPlaceholder", true);
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    return menu;
}

void CMainFrame::SwapMenus(bool documentMenu)
{
    m_bDocumentMenu = documentMenu;
    // This only takes the menus off the bar. They belong to the frame and survive to be shown
    // again.
    menuBar()->clear();
    for (QMenu* menu : documentMenu ? m_documentMenus : m_mainMenus)
        menuBar()->addMenu(menu);
}

void CMainFrame::UpdateMenu(QMenu* menu)
{
    // Both lists are filled before the loop, so that new recent-file entries carry their command
    // ids and are queried like other items. Separators, submenus and window entries have no id and
    // are skipped.
    FillRecentFiles(menu);
    FillWindowList(menu);
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->property("commandId").isValid())
            continue;
        CCmdUI ui(action->property("commandId").toInt());
        UpdateCommand(ui);
        action->setEnabled(ui.m_bEnabled);
        if (ui.m_bRadio && !action->actionGroup()) {
            // A menu draws the marks of an exclusive group's items as radio marks.
            auto* group = menu->findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
            if (!group)
                group = new QActionGroup(menu);
            group->addAction(action);
        }
        // An unset value means the item has no check mark at all, while false means it can be
        // checked but is not.
        action->setCheckable(ui.m_checked.has_value());
        if (ui.m_checked)
            action->setChecked(*ui.m_checked);
        if (ui.m_text)
            SetMenuText(action, QString::fromStdString(*ui.m_text));
    }
}

void CMainFrame::FillRecentFiles(QMenu* menu)
{
    QAction* placeholder = nullptr;
    // actions() returns a copy of the list, so entries can be removed during the loop. Entries
    // from the last opening go first, otherwise they would pile up each time the menu is shown.
    for (QAction* action : menu->actions()) {
        if (action->property("mruEntry").toBool())
            menu->removeAction(action), action->deleteLater();
        else if (action->property("mruPlaceholder").toBool())
            placeholder = action;
    }
    if (!placeholder)
        return;
    const QStringList& files = AfxGetApp()->RecentFiles();
    // The placeholder shows only while there are no recent files, and is always disabled. Its
    // command id is cleared so that UpdateMenu skips it and cannot enable it again.
    placeholder->setVisible(files.isEmpty());
    placeholder->setEnabled(false);
    placeholder->setProperty("commandId", QVariant());
    for (int i = 0; i < files.size(); ++i) {
        // File i takes the id i places after the first and the mnemonic i + 1, so the third file
        // (i = 2) is "&3" with id ID_FILE_MRU_FILE1 + 2. Each id reached this way must be in the
        // command table, because its prompt is read without a test.
        const int id = ID_FILE_MRU_FILE1 + i;
        auto* entry = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i])), menu);
        entry->setProperty("mruEntry", true);
        entry->setProperty("commandId", id);
        entry->setStatusTip(QString::fromLatin1(FindCommand(id)->prompt));
        connect(entry, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        menu->insertAction(placeholder, entry);
    }
}

void CMainFrame::FillWindowList(QMenu* menu)
{
    // The window list goes into the fifth menu of the document set, found by position. Reordering
    // DocumentMenu() means changing this index too.
    if (menu != m_documentMenus[4])
        return;
    for (QAction* action : menu->actions())
        if (action->property("windowEntry").toBool())
            menu->removeAction(action), action->deleteLater();
    const auto frames = m_pMdiArea->subWindowList(QMdiArea::CreationOrder);
    if (frames.isEmpty())
        return;
    // The separator is tagged like the entries, so that the next opening removes it along with
    // them.
    menu->addSeparator()->setProperty("windowEntry", true);
    QMdiSubWindow* current = m_pMdiArea->currentSubWindow();
    for (int i = 0; i < frames.size(); ++i) {
        QMdiSubWindow* frame = frames[i];
        auto* entry = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(frame->windowTitle()));
        entry->setProperty("windowEntry", true);
        entry->setCheckable(true);
        entry->setChecked(frame == current);
        connect(entry, &QAction::triggered, this, [this, frame] {
            if (frame->isMinimized())
                frame->showNormal();
            m_pMdiArea->setActiveSubWindow(frame);
        });
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the area handles the event itself. Returning false lets the resize go
    // on to the area.
    if (watched == m_pMdiArea && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        FitDocumentWindows(resize->oldSize(), resize->size());
        return false;
    }
    // Applies to each watched object: toolbar buttons show no tips, and the menu actions leave
    // their keys to the shortcuts made in OnCreate.
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::StatusTip || event->type() == QEvent::Shortcut)
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// A null `ui` asks for the command to be run, otherwise only its state is wanted. A false return
// passes the command on to the application, the last target on the route.
bool CMainFrame::OnCmdMsg(int id, CCmdUI* ui)
{
    return DispatchCommand<CMainFrame>(*this, kMessageMap, id, ui);
}

void CMainFrame::FitDocumentWindows(const QSize& before, const QSize& now)
{
    // One side of a window: a window that fitted before and now reaches past
    // the edge gets narrower, as far as its least size, then moves.
    const auto fit = [](int at, int size, int oldEnd, int end, int least) {
        // A window that already reached past the old edge was put there on purpose or had no room,
        // and one that still fits needs nothing; both stay as they are.
        if (at + size > oldEnd || at + size <= end)
            return std::pair(at, size);
        // With the edge going from 800 to 600 and a least size of 150, a window at 300 of size 400
        // stays at 300 and shrinks to 300. One at 500 of size 200 has only 100 left, so it takes
        // 150 and moves to 450. The least size is capped at the area's own.
        size = std::max(end - at, std::min(least, end));
        return std::pair(std::max(0, std::min(at, end - size)), size);
    };
    for (QMdiSubWindow* w : m_pMdiArea->subWindowList()) {
        if (w->isMaximized() || w->isMinimized())
            continue;
        const QRect r = w->geometry();
        const QSize least = w->minimumSizeHint();
        const auto [x, width] = fit(r.x(), r.width(), before.width(), now.width(), least.width());
        const auto [y, height] = fit(r.y(), r.height(), before.height(), now.height(), least.height());
        if (QRect(x, y, width, height) != r)
            w->setGeometry(x, y, width, height);
    }
}

CHexFrame* CMainFrame::ActiveFrame() const
{
    // The current window, unlike the active one, stays set while another program has the focus, so
    // commands and caption keep their document. Null before OnCreate and when no document window
    // is current.
    return m_pMdiArea ? qobject_cast<CHexFrame*>(m_pMdiArea->currentSubWindow()) : nullptr;
}

CCalvoraView* CMainFrame::ActiveView() const
{
    CHexFrame* frame = ActiveFrame();
    return frame ? frame->GetActiveView() : nullptr;
}

std::vector<CHexFrame*> CMainFrame::Frames() const
{
    std::vector<CHexFrame*> frames;
    for (QMdiSubWindow* w : m_pMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* frame = qobject_cast<CHexFrame*>(w))
            frames.push_back(frame);
    return frames;
}

void CMainFrame::AddFrame(CHexFrame* frame)
{
    // New windows cascade from the top left, as desktop MDI programs place them.
    const int step = 2 * QFontMetrics(font()).height();
    // Counted before the frame is added, so the first window gets 0 and sits in the corner. The
    // ninth starts again there, which keeps the cascade from walking out of the area.
    const int n = static_cast<int>(m_pMdiArea->subWindowList().size()) % 8;
    m_pMdiArea->addSubWindow(frame);
    // Three quarters of the area, but at least 400 by 200: an area of 1000 by 600 gives 750 by
    // 450.
    frame->resize(std::max(m_pMdiArea->width() * 3 / 4, 400), std::max(m_pMdiArea->height() * 3 / 4, 200));
    frame->move(n * step, n * step);
    frame->show();
    m_pMdiArea->setActiveSubWindow(frame);
}

// Built afresh on each call, so it follows the active window. The first target to handle a command
// ends the walk, so the order decides who gets a command that several could take.
std::vector<CCmdTarget*> CMainFrame::CommandRoute() const
{
    std::vector<CCmdTarget*> route;
    if (CHexFrame* frame = ActiveFrame()) {
        if (CCalvoraView* view = frame->GetActiveView())
            route.push_back(view);
        route.push_back(frame->GetDocument());
        route.push_back(frame);
    }
    route.push_back(const_cast<CMainFrame*>(this));
    route.push_back(AfxGetApp());
    return route;
}

void CMainFrame::UpdateCommand(CCmdUI& ui) const
{
    // The first target that answers settles the state, even when its answer is to disable the
    // command; later targets are not asked.
    for (CCmdTarget* target : CommandRoute())
        if (target->OnCmdMsg(ui.m_nID, &ui))
            return;
    ui.m_bEnabled = false;
}

bool CMainFrame::ExecuteCommand(int id)
{
    // Accelerators and toolbar buttons can fire between two refreshes, so the state is asked for
    // again here rather than taken from the control. False means either disabled or handled by
    // nobody.
    CCmdUI ui(id);
    UpdateCommand(ui);
    if (!ui.m_bEnabled)
        return false;
    for (CCmdTarget* target : CommandRoute())
        if (target->OnCmdMsg(id, nullptr))
            return true;
    return false;
}

void CMainFrame::SetStatusText(const QString& text)
{
    if (m_wndStatusBar)
        m_wndStatusBar->showMessage(text);
}

QString CMainFrame::PaneText(int id) const
{
    auto it = m_panes.find(id);
    return it == m_panes.end() ? QString() : it->second->text();
}

QAction* CMainFrame::ToolbarAction(int id) const
{
    auto it = m_toolbarActions.find(id);
    return it == m_toolbarActions.end() ? nullptr : it->second;
}

void CMainFrame::OnIdle()
{
    // The flag stops a nested call when the work below makes the event loop run idle again.
    if (m_bInIdle || !m_pMdiArea)
        return;
    m_bInIdle = true;
    const bool haveDocument = ActiveFrame() != nullptr;
    if (haveDocument != m_bDocumentMenu)
        SwapMenus(haveDocument);

    for (auto& [id, action] : m_toolbarActions) {
        CCmdUI ui(id);
        UpdateCommand(ui);
        // Values here are compared before they are set, since needless changes would cause
        // repaints and fresh events on every idle pass.
        if (action->isEnabled() != ui.m_bEnabled)
            action->setEnabled(ui.m_bEnabled);
    }
    if (m_wndStatusBar->isVisible()) {
        for (auto& [id, label] : m_panes) {
            CCmdUI ui(id);
            UpdateCommand(ui);
            // A disabled pane is blank even when its handler supplied a text, which is how the key
            // indicators go out.
            const QString text = ui.m_bEnabled && ui.m_text ? QString::fromStdString(*ui.m_text) : QString();
            if (label->text() != text) {
                label->setText(text);
                // Offsets past 8 hex digits widen their panes; the next document's may narrow them again.
                const int wanted = label->fontMetrics().horizontalAdvance(text) + 2 * label->frameWidth() + 6;
                // With a base width of 60, a text needing 75 widens the pane to 75, and a later
                // one needing 50 brings it back to 60, not below.
                const int width = std::max(label->property("baseWidth").toInt(), wanted);
                if (width != label->width())
                    label->setFixedWidth(width);
            }
            if (label->property("hiddenWhenBlank").toBool())
                label->setVisible(!text.isEmpty());
        }
    }

    // A maximised document window shows its name in brackets, as MDI frames do.
    QString title = QString::fromLatin1(CCalvoraApp::kTitle);
    if (CHexFrame* frame = ActiveFrame())
        title += (frame->isMaximized() ? QStringLiteral(" - [%1]") : QStringLiteral(" - %1")).arg(frame->windowTitle());
    if (windowTitle() != title)
        setWindowTitle(title);
    if (m_pValuesPanel)
        m_pValuesPanel->Refresh();
    m_bInIdle = false;
}

// ---- window commands

void CMainFrame::OnWindowNew()
{
    if (CHexFrame* frame = ActiveFrame())
        AfxGetApp()->CreateFrame(frame->GetDocument());
}

void CMainFrame::OnUpdateMDIWindowCmd(CCmdUI* ui) { ui->Enable(ActiveFrame() != nullptr); }

void CMainFrame::OnWindowCascade() { m_pMdiArea->cascadeSubWindows(); }

void CMainFrame::Tile(bool sideBySide)
{
    const auto windows = ArrangeableWindows(m_pMdiArea);
    // Once tiled no window lies over the area's edge and its scroll bars go:
    // measure the area without them.
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured only after both scroll bars are off, as their space then counts as part of the
    // viewport.
    const QRect area = m_pMdiArea->viewport()->rect();
    const auto tiles = TileRects(static_cast<int>(windows.size()), area.width(), area.height(), sideBySide);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // A maximised window must return to its normal state before it can take the tile's
        // geometry.
        windows[i]->showNormal();
        windows[i]->setGeometry(tiles[i].x, tiles[i].y, tiles[i].width, tiles[i].height);
    }
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void CMainFrame::OnWindowTileHorz() { Tile(false); }

void CMainFrame::OnWindowTileVert() { Tile(true); }

void CMainFrame::OnWindowArrange()
{
    // Minimised windows in a row along the bottom of the area.
    int x = 0;
    const int bottom = m_pMdiArea->viewport()->height();
    for (QMdiSubWindow* w : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isMinimized())
            continue;
        const QSize size = w->size();
        if (x > 0 && x + size.width() > m_pMdiArea->viewport()->width())
            x = 0;
        // The window's lower edge meets the area's: a window 30 high in an area 500 high goes to y
        // = 470.
        w->move(x, bottom - size.height());
        x += size.width();
    }
}

// Hidden, not invisible: a minimised window's bars are invisible but still shown.
void CMainFrame::OnViewToolbar() { m_wndToolBar->setHidden(!m_wndToolBar->isHidden()); }

void CMainFrame::OnUpdateViewToolbar(CCmdUI* ui) { ui->SetCheck(!m_wndToolBar->isHidden()); }

void CMainFrame::OnViewStatusBar() { m_wndStatusBar->setHidden(!m_wndStatusBar->isHidden()); }

void CMainFrame::OnUpdateViewStatusBar(CCmdUI* ui) { ui->SetCheck(!m_wndStatusBar->isHidden()); }

void CMainFrame::OnViewValues()
{
    // The panel is made on first use when it was not shown at startup; until then
    // OnUpdateViewValues reports it as unchecked.
    if (!m_pValuesPanel)
        CreateValuesPanel();
    m_pValuesPanel->Toggle();
}

void CMainFrame::OnUpdateViewValues(CCmdUI* ui) { ui->SetCheck(m_pValuesPanel && !m_pValuesPanel->isHidden()); }

void CMainFrame::OnUpdateKeyIndicator(CCmdUI* ui)
{
    LockKey key = LockKey::Caps;
    const char* text = "CAP";
    if (ui->m_nID == ID_INDICATOR_NUM)
        key = LockKey::Num, text = "NUM";
    else if (ui->m_nID == ID_INDICATOR_SCRL)
        key = LockKey::Scroll, text = "SCRL";
    // An unknown lock state counts as off. The text is set in either case, but OnIdle shows it
    // only when the pane is enabled.
    const auto on = LockKeyState(key);
    ui->Enable(on.value_or(false));
    ui->SetText(text);
}

// ---- closing, placement and dropped files

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Saving comes before anything is closed, so that when it does not go through the window stays
    // open with all its documents.
    if (!AfxGetApp()->SaveAllModified()) {
        event->ignore();
        return;
    }
    // The loop walks a copy, because closing a document can change the application's list.
    for (CCalvoraDoc* doc : std::vector<CCalvoraDoc*>(AfxGetApp()->Documents()))
        AfxGetApp()->CloseDocument(doc);
    OnDestroy();
    event->accept();
}

void CMainFrame::OnDestroy()
{
    CCalvoraApp* app = AfxGetApp();
    // A minimised window has no useful place to store, so the rectangle already in the settings is
    // kept.
    if (!isMinimized()) {
        const QRect r = frameGeometry();
        // The far edges are computed as start plus size because QRect::right() and bottom() lie
        // one less: left 100 and width 800 store 900, where right() gives 899.
        app->m_rcWindow = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    app->m_bMaximized = isMaximized() && !isMinimized();
    if (m_pValuesPanel)
        m_pValuesPanel->StoreSettings(app->m_values);
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Showing, moving and resizing each try the pending placement, as the border may become known
    // with any of these events.
    FitPendingPlacement();
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    FitPendingPlacement();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FitPendingPlacement();
}

void CMainFrame::FitPendingPlacement()
{
    // The stored rectangle includes the border, which the window manager adds
    // only some time after the window is shown.
    // A maximised window gets its normal size when it is restored.
    if (!m_pendingPlacement.active || !isVisible() || isMaximized() || isMinimized())
        return;
    const QRect frame = frameGeometry();
    const int dw = frame.width() - width();
    const int dh = frame.height() - height();
    // No difference between frame and client size means that the border is not there yet. The
    // placement stays pending for a later event.
    if (dw <= 0 && dh <= 0)
        return;
    // Cleared before resizing, because resize() and move() raise events that lead back into this
    // method.
    m_pendingPlacement.active = false;
    const QRect area = m_pendingPlacement.frame;
    if (!m_pendingPlacement.fitOnly) {
        // resize() takes the size without the border: a stored frame 1000 wide with 16 of border
        // gives 984.
        resize(area.width() - dw, area.height() - dh);
        return;
    }
    const QSize size = frame.size().boundedTo(area.size());
    if (size != frame.size())
        resize(size.width() - dw, size.height() - dh);
    // The size was cut to the area first, so the upper limit is never below the lower one, as
    // std::clamp requires. In an area from 0 to 1920 wide, a frame 800 wide at 1500 moves to 1120.
    const QPoint corner(std::clamp(frame.x(), area.left(), area.left() + area.width() - size.width()),
                        std::clamp(frame.y(), area.top(), area.top() + area.height() - size.height()));
    if (corner != frame.topLeft())
        move(corner);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    QStringList paths;
    // Links to anything but local files are left out; the remaining paths keep their order.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile());
    event->acceptProposedAction();
    OnDropFiles(paths);
}

void CMainFrame::OnDropFiles(const QStringList& paths)
{
    if (isMinimized())
        showNormal();
    activateWindow();
    for (const QString& path : paths)
        AfxGetApp()->OpenDocumentFile(path);
}
