// SPDX-License-Identifier: GPL-3.0-or-later
// The view's find and replace commands.

#include "view/CCalvoraView.h"

#include "app/CCalvoraApp.h"
#include "app/CMainFrame.h"
#include "doc/CCalvoraDoc.h"
#include "doc/LoadWait.h"
#include "search/CFindDlg.h"
#include "search/CReplaceDlg.h"
#include "search/FindPattern.h"
#include "search/PieceSearch.h"
#include "search/ReplaceAll.h"
#include "search/SearchBars.h"
#include "view/HexLayout.h"

#include <QGuiApplication>

#include <algorithm>

bool g_bReplaceAllStepwise = false;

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

std::int64_t CCalvoraView::SearchData(const BYTEPATTERN& pattern, int direction, int ignoreCase, std::int64_t start)
{
    const ByteStore& bytes = m_pDocument->m_hData;
    if (!bytes.HasBlock())
        return -1;
    // Windows of this many bytes: progress and Escape are looked at between them.
    constexpr std::int64_t kWindow = std::int64_t{64} << 20;
    BusyWait wait(QStringLiteral("Searching"));
    const std::int64_t found = FindInPieces(
        pattern.bytes, pattern.length, std::min(m_pDocument->m_lSize, bytes.Size()), direction, ignoreCase, start,
        kWindow,
        [&](std::int64_t offset, std::int64_t length, const std::function<bool(std::span<const std::uint8_t>)>& visit) {
            bytes.ForEachPiece(offset, length, visit);
        },
        [&](std::int64_t done, std::int64_t total) { return wait.Step(done, total); });
    // Stopped by the user: found nothing, and the caret stays.
    return found == kSearchStopped ? -1 : found;
}

std::int64_t CCalvoraView::SearchPastCaret(const BYTEPATTERN& pattern, int direction, int ignoreCase)
{
    const std::int64_t d = SearchData(pattern, direction, ignoreCase, m_lCaret);
    if (d != m_lCaret)
        return d;
    return SearchData(pattern, direction, ignoreCase, direction == 0 ? m_lCaret + 1 : m_lCaret - 1);
}

void CCalvoraView::SelectMatch(std::int64_t d, std::int64_t n)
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
    const std::int64_t d = SearchData(g_findDlg.m_find, g_findDlg.m_nDirection, g_findDlg.m_bIgnoreCase, m_lCaret);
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
    const std::int64_t d =
        SearchData(g_replaceDlg.m_find, g_replaceDlg.m_nDirection, g_replaceDlg.m_bIgnoreCase, m_lCaret);
    if (d < 0)
        return;
    SelectMatch(d, g_replaceDlg.m_find.length);
    OpenBar(g_pReplaceNextDlg);
}

void CCalvoraView::OnUpdateReplace(CCmdUI* ui) { ui->Enable(!m_pDocument->m_bReadOnly); }

void CCalvoraView::OnFindNext()
{
    const std::int64_t d = SearchPastCaret(g_findDlg.m_find, g_findDlg.m_nDirection, g_findDlg.m_bIgnoreCase);
    if (d >= 0)
        SelectMatch(d, g_findDlg.m_find.length);
}

void CCalvoraView::OnReplaceNext()
{
    const std::int64_t d =
        SearchPastCaret(g_replaceDlg.m_find, g_replaceDlg.m_nDirection, g_replaceDlg.m_bIgnoreCase);
    if (d >= 0)
        SelectMatch(d, g_replaceDlg.m_find.length);
}

CCalvoraView::EditStatus CCalvoraView::ReplaceAtCaret()
{
    const BYTEPATTERN& replace = g_replaceDlg.m_replace;
    const std::int64_t n = g_replaceDlg.m_find.length;
    const std::int64_t r = replace.length;
    const std::int64_t c = m_lCaret;
    // The caret may have been moved since the search: stay inside the data.
    if (n <= 0 || c > m_pDocument->m_lSize - n)
        return EditStatus::Refused;
    if (n == r) {
        // A replacement that could not be undone would make the history untrue.
        if (RecordUndo(n, UNDO_BLOCK) != 0)
            return EditStatus::Refused;
    } else if (const EditStatus status = ReplaceData(c, n, r); status != EditStatus::Done) {
        return status;
    }
    if (r > 0) {
        m_pDocument->m_hData.Overwrite(c, {replace.bytes, static_cast<std::size_t>(r)});
        m_pDocument->JournalOverwrite(c, r);
    }
    // An empty replacement at the end leaves nothing at c to anchor on.
    m_lAnchor = std::min(c, m_pDocument->m_lSize - 1);
    m_lCaret = c + r;
    return EditStatus::Done;
}

std::int64_t CCalvoraView::SearchAfterReplacement()
{
    // Up starts before the replaced bytes, so a replacement holding the
    // pattern is not found again and Replace all always ends.
    const int direction = g_replaceDlg.m_nDirection;
    return SearchData(g_replaceDlg.m_find, direction, g_replaceDlg.m_bIgnoreCase,
                      direction == 0 ? m_lCaret : m_lCaret - g_replaceDlg.m_replace.length - 1);
}

void CCalvoraView::OnReplaceOne()
{
    if (m_pDocument->m_bReadOnly)
        return;
    const EditStatus status = ReplaceAtCaret();
    update();
    if (status != EditStatus::Done) {
        KeepCaretOnData();
        PlaceCaret();
        if (status == EditStatus::TooLarge)
            ReportTooLarge();
        return;
    }
    m_pDocument->UpdateAllViews(this, 0);
    PlaceCaret();
    const std::int64_t d = SearchAfterReplacement();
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
    const bool large = m_pDocument->m_hData.IsLarge();
    if (large && g_replaceDlg.m_find.length != g_replaceDlg.m_replace.length) {
        ReportTooLarge();
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<ReplaceAllResult> atOnce;
    // The one pass works on the bytes whole, which a large document never is.
    if (!g_bReplaceAllStepwise && !large)
        atOnce = ReplaceAllAtOnce();
    const ReplaceAllResult result = atOnce ? *atOnce : ReplaceAllStepwise();
    KeepCaretOnData();
    QGuiApplication::restoreOverrideCursor();
    update();
    if (result.replaced)
        m_pDocument->UpdateAllViews(this, 0);
    PlaceCaret();
    OnReplaceClose();
    if (result.tooLarge)
        ReportTooLarge();
}

CCalvoraView::ReplaceAllResult CCalvoraView::ReplaceAllStepwise()
{
    ReplaceAllResult result;
    for (;;) {
        const EditStatus status = ReplaceAtCaret();
        if (status != EditStatus::Done) {
            result.tooLarge = status == EditStatus::TooLarge;
            break;
        }
        result.replaced = true;
        const std::int64_t d = SearchAfterReplacement();
        if (d < 0)
            break;
        MoveCaretTo(d);
        m_lAnchor = d + g_replaceDlg.m_find.length - 1;
    }
    return result;
}

std::optional<CCalvoraView::ReplaceAllResult> CCalvoraView::ReplaceAllAtOnce()
{
    const BYTEPATTERN& find = g_replaceDlg.m_find;
    const BYTEPATTERN& replace = g_replaceDlg.m_replace;
    const std::int64_t n = find.length;
    const std::int64_t r = replace.length;
    // The view scrolls as it would have on the way: to each match that is
    // not shown, and into the data at every change of size.
    HexLayout layout = Layout();
    const int b = m_nBytesPerLine;
    std::int64_t size = m_lDataSize;
    // The smallest size on the way, and the smallest one before it.
    std::int64_t smallest = size, beforeSmallest = size;
    bool first = true;
    // The journal keeps 32-bit offsets: a document it journals holds no more.
    std::vector<std::int32_t> starts;
    const std::size_t kept = m_pDocument->JournalReplacementsKept();
    // Every start, for the other views' histories, when the bytes move.
    std::vector<std::int64_t> moved;
    const auto& views = m_pDocument->Views();
    const bool othersRecorded = n != r && std::any_of(views.begin(), views.end(), [this](const CCalvoraView* v) {
        return v != this && (v->m_nUndo > 0 || v->m_nRedo > 0);
    });
    const auto follow = [&](std::int64_t c) {
        if (starts.size() < kept)
            starts.push_back(static_cast<std::int32_t>(c));
        if (othersRecorded)
            moved.push_back(c);
        if (!first && b != 0 && !layout.InView(c))
            layout.top = TopForOffset(c, b, size);
        first = false;
        if (n != r) {
            layout.top = ResizedTop(layout.top, b, b, size - n);
            if (size - n < smallest) {
                beforeSmallest = smallest;
                smallest = size - n;
            }
            size += r - n;
            layout.top = ResizedTop(layout.top, b, b, size);
        }
    };
    auto outcome = ::ReplaceAllAtOnce(
        Buffer(),
        {{find.bytes, static_cast<std::size_t>(std::max<std::int64_t>(n, 0))},
         {replace.bytes, static_cast<std::size_t>(std::max<std::int64_t>(r, 0))},
         g_replaceDlg.m_nDirection,
         g_replaceDlg.m_bIgnoreCase},
        m_lCaret, follow);
    if (!outcome)
        return std::nullopt;
    if (outcome->replacements == 0)
        return ReplaceAllResult{false, outcome->stoppedAt >= 0};
    m_pDocument->JournalReplacements(starts, outcome->replacements, n,
                                     {replace.bytes, static_cast<std::size_t>(std::max<std::int64_t>(r, 0))});
    for (const std::int64_t c : moved) {
        m_pDocument->BytesMoved(this, c, -n);
        m_pDocument->BytesMoved(this, c, r);
    }
    // Records the history could not keep leave contents no record returns to.
    if (outcome->recordsMade > static_cast<std::int64_t>(outcome->records.size()))
        m_pDocument->Content().Changed();
    for (UNDOREC& rec : outcome->records)
        AppendUndo(std::move(rec));
    if (outcome->recordsMade > kHistorySize)
        m_bUndoLost = true;
    m_lTop = layout.top;
    if (n != r) {
        if (g_bNibblePending && std::min(m_lCaret, outcome->last) <= g_lNibbleOffset)
            g_bNibblePending = false;
        // The smallest size counts for the larger ones before it, but for the
        // anchor: pulled onto byte 0 at size 1 it outlives the emptying, while
        // one further on is dropped. The size before the smallest tells which.
        NotifyThroughSize(beforeSmallest);
        NotifyThroughSize(smallest);
        TakeDocumentSize();
    }
    if (outcome->stoppedAt >= 0) {
        // The match that would pass the largest size stays selected, unreplaced.
        MoveCaretTo(outcome->stoppedAt);
        m_lAnchor = outcome->stoppedAt + n - 1;
    } else {
        m_lAnchor = std::min(outcome->last, m_pDocument->m_lSize - 1);
        m_lCaret = outcome->last + r;
    }
    SetScrollPos(ScrollUnitFor(m_scrollMap, m_lTop));
    return ReplaceAllResult{true, outcome->stoppedAt >= 0};
}

void CCalvoraView::NotifyThroughSize(std::int64_t smallest)
{
    // Replacing one at a time, each other view kept its caret, anchor and top
    // within every size on the way.
    const std::int64_t size = m_pDocument->m_lSize;
    m_pDocument->m_lSize = smallest;
    m_pDocument->UpdateAllViews(this, 0);
    m_pDocument->m_lSize = size;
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
