// The view's edit primitives, its undo and redo histories and the commands
// built on them.
#include "view/CCalvoraView.h"

#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "view/HexLayout.h"

#include <QScrollBar>

#include <algorithm>

namespace {

const MessageEntry<CCalvoraView> kEditMessageMap[] = {
    OnCommand(ID_EDIT_UNDO, &CCalvoraView::OnEditUndo, &CCalvoraView::OnUpdateEditUndo),
    OnCommand(ID_REDO, &CCalvoraView::OnRedo, &CCalvoraView::OnUpdateRedo),
};

} // namespace

std::span<const MessageEntry<CCalvoraView>> CCalvoraView::EditMessageMap() { return kEditMessageMap; }

ByteBuffer CCalvoraView::Buffer() { return {m_pDocument->m_hData, m_pDocument->m_lSize}; }

void CCalvoraView::TakeDocumentSize()
{
    m_lDataSize = m_pDocument->m_lSize;
    m_nScrollScale = ScrollScaleFor(m_lDataSize);
    m_lTop = ResizedTop(m_lTop, m_nBytesPerLine, m_nBytesPerLine, m_lDataSize);
    if (m_pScrollBar) {
        const QSignalBlocker block(m_pScrollBar);
        m_pScrollBar->setRange(0, m_lDataSize / m_nScrollScale);
        m_pScrollBar->setPageStep(std::max(1, Layout().PageBytes() / m_nScrollScale));
        m_pScrollBar->setValue(m_lTop / m_nScrollScale);
    }
}

void CCalvoraView::AppendUndo(UNDOREC rec)
{
    if (AppendRecord(m_undo, m_nUndo, std::move(rec)))
        m_bUndoLost = true;
}

int CCalvoraView::RecordUndo(std::int32_t length, int kind)
{
    std::optional<UNDOREC> rec;
    if (m_pDocument->m_hData) {
        MovableBlock::Lock lock(*m_pDocument->m_hData);
        rec = MakeRecord(lock.Bytes(), m_lCaret, length, kind);
    } else {
        rec = MakeRecord({}, m_lCaret, length, kind);
    }
    if (!rec)
        return 1;
    AppendUndo(std::move(*rec));
    return 0;
}

void CCalvoraView::RecordUndoByte(std::uint8_t value) { AppendUndo(MakeByteRecord(m_lCaret, value)); }

void CCalvoraView::AfterChange(std::int32_t offset, bool record)
{
    // A pending first digit belongs to a byte that has moved.
    if (g_bNibblePending && offset <= g_lNibbleOffset)
        g_bNibblePending = false;
    TakeDocumentSize();
    update();
    if (record)
        m_pDocument->SetModifiedFlag();
    m_pDocument->UpdateAllViews(this, 0);
}

bool CCalvoraView::InsertData(std::int32_t offset, std::int32_t count, std::uint8_t fill, bool record)
{
    if (m_pDocument->m_bReadOnly || !InsertBytes(Buffer(), offset, count, fill))
        return false;
    if (record)
        AppendUndo(*MakeRecord({}, offset, count, UNDO_INSERT));
    AfterChange(offset, record);
    return true;
}

bool CCalvoraView::DeleteData(std::int32_t offset, std::int32_t count, bool record)
{
    if (m_pDocument->m_bReadOnly)
        return false;
    std::optional<UNDOREC> rec;
    if (record) {
        // A deletion that could not be undone would leave the history untrue: refuse it.
        MovableBlock::Lock lock(*m_pDocument->m_hData);
        rec = MakeRecord(lock.Bytes(), offset, count, UNDO_DELETE);
        if (!rec)
            return false;
    }
    if (!DeleteBytes(Buffer(), offset, count))
        return false;
    if (rec)
        AppendUndo(std::move(*rec));
    AfterChange(offset, record);
    return true;
}

bool CCalvoraView::OtherViewsClean() const
{
    return std::ranges::all_of(m_pDocument->Views(), [this](const CCalvoraView* v) {
        return v == this || (v->m_nUndo == 0 && !v->m_bUndoLost);
    });
}

void CCalvoraView::HandOverHistory()
{
    // The changes of a closing view can no longer be undone anywhere.
    if (m_nUndo == 0 && !m_bUndoLost)
        return;
    for (CCalvoraView* v : m_pDocument->Views())
        if (v != this)
            v->m_bUndoLost = true;
}

void CCalvoraView::StepHistory(bool undo)
{
    if ((undo ? m_nUndo : m_nRedo) == 0)
        return;
    const StepOutcome step = undo ? ::StepHistory(m_undo, m_nUndo, m_redo, m_nRedo, Buffer())
                                  : ::StepHistory(m_redo, m_nRedo, m_undo, m_nUndo, Buffer());
    if (step.status == ApplyStatus::NoMemory)
        return;
    if (step.status == ApplyStatus::Stale) {
        // The change it described stays in the bytes.
        if (undo)
            m_bUndoLost = true;
        return;
    }
    if (undo) {
        if (m_nUndo == 0 && !m_bUndoLost && OtherViewsClean())
            m_pDocument->SetModifiedFlag(false);
    } else {
        m_pDocument->SetModifiedFlag();
        if (step.dropped)
            m_bUndoLost = true;
    }
    g_bNibblePending = false;
    if (step.kind == UNDO_INSERT || step.kind == UNDO_DELETE)
        TakeDocumentSize();
    // A removal that reached the end leaves the caret on the last byte.
    MoveCaretTo(std::min(step.offset, std::max(m_lDataSize - 1, 0)));
    if (step.kind == UNDO_BYTE) {
        std::int32_t lineStart = 0;
        const int y = GetLineY(m_lCaret, lineStart);
        if (y >= 0)
            InvalidateBand(y, y + m_nLineHeight);
        if (!undo && m_lAnchor != -1) {
            m_lAnchor = -1;
            update();
        }
    } else {
        m_lAnchor = -1;
        update();
    }
    PlaceCaret();
    m_pDocument->UpdateAllViews(this, 0);
}

void CCalvoraView::OnEditUndo() { StepHistory(true); }
void CCalvoraView::OnRedo() { StepHistory(false); }
void CCalvoraView::OnUpdateEditUndo(CCmdUI* ui) { ui->Enable(m_nUndo != 0); }
void CCalvoraView::OnUpdateRedo(CCmdUI* ui) { ui->Enable(m_nRedo != 0); }
