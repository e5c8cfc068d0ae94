// The view's find and replace commands.

#include "view/CCalvoraView.h"

#include "app/CCalvoraApp.h"
#include "app/CMainFrame.h"
#include "doc/CCalvoraDoc.h"
#include "search/CFindDlg.h"
#include "search/CReplaceDlg.h"
#include "search/FindPattern.h"
#include "search/SearchBars.h"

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

void CCalvoraView::OnReplaceOne() {}

void CCalvoraView::OnReplaceAll() {}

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
