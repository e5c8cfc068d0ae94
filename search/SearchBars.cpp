// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchBars.h"

#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "search/BarPlacement.h"
#include "search/PatternFields.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

// Builds the Find and Replace bars and turns their buttons into commands for the main window. The
// base class makes the row and its default button, each bar adds its own buttons and then calls
// Place, which needs them all in to measure the bar. Commands run at once, except the close
// command, which goes through reject and is queued. These pointers turn null by themselves when a
// bar is deleted.
QPointer<CFindNextDlg> g_pFindNextDlg;
QPointer<CReplaceNextDlg> g_pReplaceNextDlg;

namespace {

// QRect::right() is left + width - 1; these edges lie one past the last pixel, so left 100 and
// width 50 give 150.
BarRect ToBarRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

} // namespace

CSearchBar::CSearchBar(CMainFrame* owner, const QString& caption, int nextCommand, int closeCommand)
    : QDialog(owner, kDialogFrame), m_pOwner(owner), m_pRow(new QHBoxLayout(this)), m_nNextCommand(nextCommand),
      m_nCloseCommand(closeCommand)
{
    setWindowTitle(caption);
    setModal(false);
    auto* next = new QPushButton(QStringLiteral("&Find next"), this);
    next->setObjectName(QStringLiteral("1"));
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, &CSearchBar::accept);
    m_pRow->addWidget(next);
}

void CSearchBar::AddButton(int id, const QString& text, int command)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::number(id));
    // Takes the same path as Escape, so closing is queued here too.
    if (command == m_nCloseCommand)
        connect(button, &QPushButton::clicked, this, &CSearchBar::reject);
    else
        connect(button, &QPushButton::clicked, this, [this, command] { m_pOwner->ExecuteCommand(command); });
    m_pRow->addWidget(button);
}

void CSearchBar::Place()
{
    adjustSize();
    // The bar has no frame before it is shown: count the owner's.
    const QRect owner = m_pOwner->frameGeometry();
    // An owner of 816 by 639 around an 800 by 600 interior adds 16 and 39.
    const QSize frame = owner.size() - m_pOwner->geometry().size();
    const QRect screen = m_pOwner->screen() ? m_pOwner->screen()->geometry() : QRect();
    const BarPoint p = PlaceBar(ToBarRect(owner), ToBarRect(screen), width() + frame.width(),
                                height() + frame.height());
    move(p.left, p.top);
}

// Leaves out QDialog::accept, which would hide the bar after the first search.
void CSearchBar::accept() { m_pOwner->ExecuteCommand(m_nNextCommand); }

void CSearchBar::reject()
{
    // Posted: the view deletes the bar once this handler has returned.
    CMainFrame* owner = m_pOwner;
    // Copied to locals so that the queued call does not touch the bar, which may be gone by then.
    const int command = m_nCloseCommand;
    QMetaObject::invokeMethod(owner, [owner, command] { owner->ExecuteCommand(command); }, Qt::QueuedConnection);
    QDialog::reject();
}

CFindNextDlg::CFindNextDlg(CMainFrame* owner)
    : CSearchBar(owner, QStringLiteral("Find"), ID_FIND_NEXT, ID_FIND_CLOSE)
{
    AddButton(2, QStringLiteral("Cancel"), ID_FIND_CLOSE);
    Place();
}

CReplaceNextDlg::CReplaceNextDlg(CMainFrame* owner)
    : CSearchBar(owner, QStringLiteral("Replace"), ID_REPLACE_NEXT, ID_REPLACE_CLOSE)
{
    AddButton(1014, QStringLiteral("&Replace"), ID_REPLACE_ONE);
    AddButton(1015, QStringLiteral("Replace &all"), ID_REPLACE_ALL);
    AddButton(2, QStringLiteral("Cancel"), ID_REPLACE_CLOSE);
    Place();
}
