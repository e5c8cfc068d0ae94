// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CmdTarget.h"

#include <QMdiSubWindow>
#include <QPointer>

class CCalvoraDoc;
class CCalvoraView;
class CHexSplitter;

// A document window: a splitter of one or two views of the same document.
class CHexFrame : public QMdiSubWindow, public CCmdTarget {
    Q_OBJECT
public:
    explicit CHexFrame(CCalvoraDoc* doc, QWidget* parent = nullptr);

    // Creates the splitter and its first view. False when that failed.
    bool OnCreateClient();
    bool OnCmdMsg(int id, CCmdUI* ui) override;

    CCalvoraDoc* GetDocument() const { return m_pDocument; }
    // The view that last had the focus, else the first pane's.
    CCalvoraView* GetActiveView() const;
    void SetActiveView(CCalvoraView* view);
    // Moves the focus to the other pane of a split window.
    void ActivateNextPane(CCalvoraView* from, bool next);
    CHexSplitter* Splitter() const { return m_wndSplitter; }

    // The document window that holds a widget, or null.
    static CHexFrame* FrameOf(QWidget* widget);

    // "name" or "name:n" when the document has several windows.
    void SetWindowNumber(int number);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateTitle();

    CCalvoraDoc* m_pDocument;
    CHexSplitter* m_wndSplitter = nullptr;
    QPointer<CCalvoraView> m_pActiveView;
    int m_nWindow = 0;
};
