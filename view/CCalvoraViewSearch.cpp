// The view's find and replace commands.

#include "view/CCalvoraView.h"

#include "app/CCalvoraApp.h"
#include "app/CMainFrame.h"
#include "doc/CCalvoraDoc.h"
#include "search/CFindDlg.h"
#include "search/CReplaceDlg.h"
#include "search/FindPattern.h"
#include "search/SearchBars.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>

namespace {

// The bar's window goes later: a close can arrive while one of its own
// buttons is still being handled.
template <class Bar>
void CloseBar(QPointer<Bar>& bar)
{
    if (bar)
        bar->deleteLater();
    bar = nullptr;
}

template <class Bar>
void OpenBar(QPointer<Bar>& bar)
{
    bar = new Bar(AfxGetApp()->m_pMainWnd);
    bar->show();
}

} // namespace

std::int32_t CCalvoraView::SearchData(const BYTEPATTERN& pattern, int direction, int ignoreCase, std::int32_t start)
{
    if (!m_pDocument->m_hData)
        return -1;
    MovableBlock::Lock lock(*m_pDocument->m_hData);
    return FindPattern(pattern.bytes, pattern.length, lock.Bytes().data(), m_pDocument->m_lSize, direction,
                       ignoreCase, start);
}

std::int32_t CCalvoraView::SearchPastCaret(const BYTEPATTERN& pattern, int direction, int ignoreCase)
{
    const std::int32_t d = SearchData(pattern, direction, ignoreCase, m_lCaret);
    if (d != m_lCaret)
        return d;
    return SearchData(pattern, direction, ignoreCase, direction == 0 ? m_lCaret + 1 : m_lCaret - 1);
}

void CCalvoraView::SelectMatch(std::int32_t d, std::int32_t n)
{
    MoveCaretTo(d);
    m_lAnchor = d + n - 1;
    update();
}

void CCalvoraView::OnFind()
{
    OnFindClose();
    if (g_findDlg.DoModal(AfxGetApp()->m_pMainWnd) != QDialog::Accepted)
        return;
    const std::int32_t d = SearchData(g_findDlg.m_find, g_findDlg.m_nDirection, g_findDlg.m_bIgnoreCase, m_lCaret);
    if (d < 0)
        return;
    SelectMatch(d, g_findDlg.m_find.length);
    OpenBar(g_pFindNextDlg);
}

void CCalvoraView::OnReplace()
{
    if (m_pDocument->m_bReadOnly)
        return;
    OnReplaceClose();
    if (g_replaceDlg.DoModal(AfxGetApp()->m_pMainWnd) != QDialog::Accepted)
        return;
    const std::int32_t d =
        SearchData(g_replaceDlg.m_find, g_replaceDlg.m_nDirection, g_replaceDlg.m_bIgnoreCase, m_lCaret);
    if (d < 0)
        return;
    SelectMatch(d, g_replaceDlg.m_find.length);
    OpenBar(g_pReplaceNextDlg);
}

void CCalvoraView::OnUpdateReplace(CCmdUI* ui) { ui->Enable(!m_pDocument->m_bReadOnly); }

void CCalvoraView::OnFindNext()
{
    const std::int32_t d = SearchPastCaret(g_findDlg.m_find, g_findDlg.m_nDirection, g_findDlg.m_bIgnoreCase);
    if (d >= 0)
        SelectMatch(d, g_findDlg.m_find.length);
}

void CCalvoraView::OnReplaceNext()
{
    const std::int32_t d =
        SearchPastCaret(g_replaceDlg.m_find, g_replaceDlg.m_nDirection, g_replaceDlg.m_bIgnoreCase);
    if (d >= 0)
        SelectMatch(d, g_replaceDlg.m_find.length);
}

bool CCalvoraView::ReplaceAtCaret()
{
    const BYTEPATTERN& replace = g_replaceDlg.m_replace;
    const std::int32_t n = g_replaceDlg.m_find.length;
    const std::int32_t r = replace.length;
    const std::int32_t c = m_lCaret;
    // The caret may have been moved since the search: stay inside the data.
    if (n <= 0 || c > m_pDocument->m_lSize - n)
        return false;
    if (n == r) {
        // Without memory for the record the bytes are still replaced; that
        // change then cannot be undone.
        RecordUndo(n, UNDO_BLOCK);
    } else if (!DeleteData(c, n, true)) {
        return false;
    } else if (!InsertData(c, r, 0, true)) {
        m_lAnchor = -1;
        return false;
    }
    if (r > 0) {
        MovableBlock::Lock lock(*m_pDocument->m_hData);
        std::memcpy(lock.Bytes().data() + c, replace.bytes, static_cast<std::size_t>(r));
    }
    // An empty replacement at the end leaves nothing at c to anchor on.
    m_lAnchor = std::min(c, m_pDocument->m_lSize - 1);
    m_lCaret = c + r;
    return true;
}

std::int32_t CCalvoraView::SearchAfterReplacement()
{
    // Up starts before the replaced bytes, so a replacement holding the
    // pattern is not found again and Replace all always ends.
    const int direction = g_replaceDlg.m_nDirection;
    return SearchData(g_replaceDlg.m_find, direction, g_replaceDlg.m_bIgnoreCase,
                      direction == 0 ? m_lCaret : m_lAnchor - 1);
}

void CCalvoraView::OnReplaceOne()
{
    if (m_pDocument->m_bReadOnly)
        return;
    const bool replaced = ReplaceAtCaret();
    update();
    if (!replaced) {
        KeepCaretOnData();
        PlaceCaret();
        return;
    }
    m_pDocument->SetModifiedFlag();
    m_pDocument->UpdateAllViews(this, 0);
    PlaceCaret();
    const std::int32_t d = SearchAfterReplacement();
    if (d >= 0) {
        SelectMatch(d, g_replaceDlg.m_find.length);
        return;
    }
    KeepCaretOnData();
    PlaceCaret();
}

void CCalvoraView::OnReplaceAll()
{
    if (m_pDocument->m_bReadOnly)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool replaced = false;
    while (ReplaceAtCaret()) {
        replaced = true;
        const std::int32_t d = SearchAfterReplacement();
        if (d < 0)
            break;
        MoveCaretTo(d);
        m_lAnchor = d + g_replaceDlg.m_find.length - 1;
    }
    KeepCaretOnData();
    QGuiApplication::restoreOverrideCursor();
    update();
    if (replaced) {
        m_pDocument->SetModifiedFlag();
        m_pDocument->UpdateAllViews(this, 0);
    }
    PlaceCaret();
    OnReplaceClose();
}

void CCalvoraView::OnFindClose()
{
    CloseBar(g_pFindNextDlg);
    PlaceCaret();
}

void CCalvoraView::OnReplaceClose()
{
    CloseBar(g_pReplaceNextDlg);
    PlaceCaret();
}
