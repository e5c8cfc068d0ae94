// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CmdTarget.h"

#include <QMainWindow>

#include <map>
#include <vector>

class CCalvoraView;
class CHexFrame;
class CValuesPanel;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QToolBar;
struct MenuDef;

// The main window: the MDI area with the document windows, the menus, the
// toolbar and the status bar, and the route every command takes.
class CMainFrame : public QMainWindow, public CCmdTarget {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the toolbar, the status bar and the menus. False when one failed.
    bool OnCreate();
    bool OnCmdMsg(int id, CCmdUI* ui) override;

    // The route: the active view, its document, its frame, this frame, the application.
    std::vector<CCmdTarget*> CommandRoute() const;
    // Runs a command when it is enabled; true when a handler ran.
    bool ExecuteCommand(int id);
    // Asks the route about a command; ui.m_bEnabled false when nobody handles it.
    void UpdateCommand(CCmdUI& ui) const;

    void SetStatusText(const QString& text);
    QMdiArea* MdiArea() const { return m_pMdiArea; }
    CHexFrame* ActiveFrame() const;
    CCalvoraView* ActiveView() const;
    std::vector<CHexFrame*> Frames() const;
    void AddFrame(CHexFrame* frame);

    // The text of a status pane as last updated (empty when blank).
    QString PaneText(int id) const;
    QAction* ToolbarAction(int id) const;
    QToolBar* ToolBar() const { return m_wndToolBar; }

    // Idle work: toolbar, panes, the menu set and the caption.
    void OnIdle();

    void OnWindowNew();
    void OnWindowArrange();
    void OnWindowCascade();
    void OnWindowTileHorz();
    void OnWindowTileVert();
    void OnUpdateMDIWindowCmd(CCmdUI* ui);
    void OnViewToolbar();
    void OnUpdateViewToolbar(CCmdUI* ui);
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(CCmdUI* ui);
    void OnViewValues();
    void OnUpdateViewValues(CCmdUI* ui);
    // The values panel, made when first shown; null until then.
    CValuesPanel* ValuesPanel() const { return m_pValuesPanel; }
    void OnUpdateKeyIndicator(CCmdUI* ui);
    // Opens dropped files in the order given; restores a minimised window first.
    void OnDropFiles(const QStringList& paths);
    // The window's place and the panel's settings, into the application's
    // settings for the exit to write.
    void OnDestroy();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitPendingPlacement();
    // The document windows that fitted the MDI area before it shrank fit it again.
    void FitDocumentWindows(const QSize& before, const QSize& now);
    // Windows side by side (each the full height) or one above the other.
    void Tile(bool sideBySide);
    QAction* CommandAction(int id);
    QMenu* BuildMenu(const MenuDef& def);
    void UpdateMenu(QMenu* menu);
    void FillRecentFiles(QMenu* menu);
    void FillWindowList(QMenu* menu);
    void SwapMenus(bool documentMenu);
    void CreateValuesPanel();

    QStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QMdiArea* m_pMdiArea = nullptr;
    CValuesPanel* m_pValuesPanel = nullptr;
    std::map<int, QAction*> m_menuActions;
    std::map<int, QAction*> m_toolbarActions;
    std::map<int, QLabel*> m_panes;
    std::vector<QMenu*> m_mainMenus;
    std::vector<QMenu*> m_documentMenus;
    bool m_bDocumentMenu = false;
    bool m_bInIdle = false;

public:
    // Applied once the window system has given the frame its border: the
    // stored frame rectangle's size, or for a first placement (`fitOnly`)
    // the size as it is, cut so that the frame fits in `frame`, the screen's
    // area, and moved into it.
    struct PendingPlacement {
        bool active = false;
        QRect frame;
        bool fitOnly = false;
    } m_pendingPlacement;
};
