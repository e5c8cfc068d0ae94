// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointer>

class CMainFrame;
class QHBoxLayout;

// A small modeless bar that stays above the main window while the user goes
// on working. It does no work itself: its buttons send commands to the main
// window, which routes them to the active view; Enter is its first button,
// and Escape, the close box and "Cancel" post its close command and hide it.
class CSearchBar : public QDialog {
    Q_OBJECT
public:
    void accept() override;
    void reject() override;

protected:
    CSearchBar(CMainFrame* owner, const QString& caption, int nextCommand, int closeCommand);
    void AddButton(int id, const QString& text, int command);
    // Centres the bar over its owner, or puts it below, after its buttons are in.
    void Place();

private:
    CMainFrame* m_pOwner;
    QHBoxLayout* m_pRow;
    int m_nNextCommand;
    int m_nCloseCommand;
};

// The Find bar: "&Find next" and "Cancel".
class CFindNextDlg : public CSearchBar {
    Q_OBJECT
public:
    explicit CFindNextDlg(CMainFrame* owner);
};

// The Replace bar: "&Find next", "&Replace", "Replace &all" and "Cancel".
class CReplaceNextDlg : public CSearchBar {
    Q_OBJECT
public:
    explicit CReplaceNextDlg(CMainFrame* owner);
};

// The open bars, null while closed.
extern QPointer<CFindNextDlg> g_pFindNextDlg;
extern QPointer<CReplaceNextDlg> g_pReplaceNextDlg;
