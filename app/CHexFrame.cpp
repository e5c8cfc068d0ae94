// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CHexFrame.h"

#include "app/CCalvoraApp.h"
#include "app/CHexSplitter.h"
#include "doc/CCalvoraDoc.h"
#include "view/CCalvoraView.h"

#include <QCloseEvent>
#include <QIcon>

// Ties one window to one document and keeps its title current. The constructor follows the
// document's titleChanged signal, and OnCreateClient must run afterwards to supply the splitter
// with its views. Closing deletes the window, but closeEvent first asks the application, which
// knows whether other windows show the document. The document is only pointed to, not owned.
CHexFrame::CHexFrame(CCalvoraDoc* doc, QWidget* parent) : QMdiSubWindow(parent), m_pDocument(doc)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/icons/document-16.png")));
    connect(doc, &CCalvoraDoc::titleChanged, this, &CHexFrame::UpdateTitle);
    UpdateTitle();
}

bool CHexFrame::OnCreateClient()
{
    m_wndSplitter = new CHexSplitter(m_pDocument, this);
    setWidget(m_wndSplitter);
    return true;
}

bool CHexFrame::OnCmdMsg(int, CCmdUI*) { return false; }

CCalvoraView* CHexFrame::GetActiveView() const
{
    // The QPointer turns null when its view is deleted, as happens when a split is removed; the
    // first pane's view then takes over.
    if (m_pActiveView)
        return m_pActiveView;
    return m_wndSplitter ? m_wndSplitter->View(0) : nullptr;
}

void CHexFrame::SetActiveView(CCalvoraView* view) { m_pActiveView = view; }

void CHexFrame::ActivateNextPane(CCalvoraView* from, bool)
{
    // With at most two panes, next and previous are the same pane.
    if (!m_wndSplitter || m_wndSplitter->PaneCount() < 2)
        return;
    // A view that is not in the first pane leads to the first pane.
    CCalvoraView* other = m_wndSplitter->View(0) == from ? m_wndSplitter->View(1) : m_wndSplitter->View(0);
    other->setFocus(Qt::OtherFocusReason);
    SetActiveView(other);
}

CHexFrame* CHexFrame::FrameOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CHexFrame*>(w))
            return frame;
    return nullptr;
}

void CHexFrame::SetWindowNumber(int number)
{
    m_nWindow = number;
    UpdateTitle();
}

void CHexFrame::UpdateTitle()
{
    const QString title = m_pDocument->GetTitle();
    setWindowTitle(m_nWindow > 0 ? QStringLiteral("%1:%2").arg(title).arg(m_nWindow) : title);
}

void CHexFrame::closeEvent(QCloseEvent* event)
{
    // An ignored close event keeps the window open, for instance when the user cancels the
    // question about saving.
    if (!AfxGetApp()->CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
