// SPDX-License-Identifier: GPL-3.0-or-later
// The view's edit primitives, its undo and redo histories and the commands
// built on them.
#include "view/CCalvoraView.h"

#include "app/CCalvoraApp.h"
#include "app/CommandTable.h"
#include "app/LengthWarning.h"
#include "codec/HexDigitValue.h"
#include "copyas/HexText.h"
#include "dialogs/CountDialogs.h"
#include "doc/CCalvoraDoc.h"
#include "doc/ClipboardData.h"
#include "platform/Clipboard.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "view/HexLayout.h"
#include "view/HexLine.h"
#include "view/Selection.h"

#include <QScrollBar>

#include <algorithm>

namespace {

// Changes the document's bytes on behalf of the edit commands and takes those changes back. A
// command picks a range and asks the user. InsertData, DeleteData or ReplaceData then alters the
// buffer, writes the journal, has the other views' histories follow the moved bytes and files this
// view's undo record, in that order. AfterChange ends each of them by taking the new size and
// notifying the other views. Undo and redo records belong to the view, while the bytes, the
// journal and the content state belong to the document. The half-typed hex digit is global and
// names its view in g_pNibbleView.
const MessageEntry<CCalvoraView> kEditMessageMap[] = {
    OnCommand(ID_EDIT_UNDO, &CCalvoraView::OnEditUndo, &CCalvoraView::OnUpdateEditUndo),
    OnCommand(ID_REDO, &CCalvoraView::OnRedo, &CCalvoraView::OnUpdateRedo),
    OnCommand(ID_EDIT_COPY, &CCalvoraView::OnEditCopy, &CCalvoraView::OnUpdateEditCopy),
    OnCommand(ID_EDIT_CUT, &CCalvoraView::OnEditCut, &CCalvoraView::OnUpdateEditCut),
    OnCommand(ID_EDIT_PASTE, &CCalvoraView::OnEditPaste, &CCalvoraView::OnUpdateEditPaste),
    OnCommandRange(ID_COPY_AS_HEX, ID_COPY_AS_DUMP, &CCalvoraView::OnCopyAs, &CCalvoraView::OnUpdateEditCopy),
    OnCommand(ID_PASTE_HEX, &CCalvoraView::OnPasteHex, &CCalvoraView::OnUpdatePasteHex),
    OnCommand(ID_DELETE_KEY, &CCalvoraView::OnDeleteKey, &CCalvoraView::OnUpdateEditable),
    OnCommand(ID_INSERT_BYTES, &CCalvoraView::OnInsertBytes, &CCalvoraView::OnUpdateEditable),
    OnCommand(ID_DELETE_BYTES, &CCalvoraView::OnDeleteBytes, &CCalvoraView::OnUpdateEditable),
    OnCommand(ID_EDIT_SELECT_ALL, &CCalvoraView::OnEditSelectAll, &CCalvoraView::OnUpdateEditSelectAll),
};

// ConfirmLengthChange compares against this value alone: it gives the question about inserting,
// and anything else gives the one about deleting.
constexpr int IDS_WARN_INSERT = 4;
constexpr int IDS_WARN_DELETE = 5;

// Past this a text form is not offered: programs asking for it would hold
// several times as much.
constexpr std::uint64_t kLargestText = std::uint64_t{256} << 20;

// What Copy and Cut offer as text: the column the caret is in, as it shows.
TextForm ColumnTextForm(bool asciiColumn) { return asciiColumn ? TextForm::Characters : TextForm::HexText; }

// The span borrows the array's storage, so the array must outlive it and stay unmodified
// meanwhile.
std::span<const std::uint8_t> AsBytes(const QByteArray& data)
{
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

QString HexTextRefusal(const HexTextError& error)
{
    // This kind has no character or place to report, so it is answered before either is formatted.
    if (error.kind == HexTextError::Kind::NoBytes)
        return QStringLiteral("The Clipboard's text holds no hex bytes.\nNothing was pasted.");
    // A character that would not show is named by its code point in at least four digits: a
    // zero-width space is formatted as U+200b and raised to U+200B.
    const QString character = QChar::isPrint(error.character)
                                  ? QStringLiteral("\"%1\"").arg(QString::fromUcs4(&error.character, 1))
                                  : QStringLiteral("U+%1").arg(static_cast<uint>(error.character), 4, 16, QChar('0')).toUpper();
    const QString where = QStringLiteral("line %1, column %2").arg(error.line).arg(error.column);
    // Both values go in with one arg call, so the inserted character is not itself searched for
    // place markers.
    return (error.kind == HexTextError::Kind::OddDigits
                ? QStringLiteral("The Clipboard's text is not hex bytes: the digit %1 at %2 has no second digit.")
                : QStringLiteral("The Clipboard's text is not hex bytes: %1 at %2 is neither a hex digit nor a separator."))
               .arg(character, where) +
           QStringLiteral("\nNothing was pasted.");
}

} // namespace

std::span<const MessageEntry<CCalvoraView>> CCalvoraView::EditMessageMap() { return kEditMessageMap; }

ByteBuffer CCalvoraView::Buffer() { return {m_pDocument->m_hData, m_pDocument->m_lSize}; }

// Brings the view in line with the document after its size has changed. m_lDataSize is set first
// because the scroll map is computed from it.
void CCalvoraView::TakeDocumentSize()
{
    m_lDataSize = m_pDocument->m_lSize;
    m_lTop = ResizedTop(m_lTop, m_nBytesPerLine, m_nBytesPerLine, m_lDataSize);
    ApplyScrollMap();
    // The message pane names the focused view's document with its size.
    if (m_bHasCaret)
        ShowFileSize();
}

void CCalvoraView::ApplyScrollMap()
{
    m_scrollMap = ScrollMapFor(m_lDataSize, m_nBytesPerLine);
    if (!m_pScrollBar)
        return;
    // A slot on the bar's valueChanged would otherwise take these settings for a scroll by the
    // user and could move m_lTop to a rounded place.
    const QSignalBlocker block(m_pScrollBar);
    // The range goes in before the value, because Qt clamps a value to the range in force when it
    // is set.
    m_pScrollBar->setRange(0, m_scrollMap.units);
    m_pScrollBar->setPageStep(ScrollPageStepFor(m_scrollMap, Layout().PageBytes()));
    m_pScrollBar->setValue(ScrollUnitFor(m_scrollMap, m_lTop));
}

// Files a record as the newest undo step, stamped with the content states on both sides of the
// change. Call it once for each recorded change: it moves the document's content state on, which
// is why AfterChange leaves the modified flag alone then.
void CCalvoraView::AppendUndo(UNDOREC rec)
{
    ContentState& content = m_pDocument->Content();
    // Read before Changed() runs, which gives the state that follows this one.
    rec.before = content.current;
    rec.after = content.Changed();
    if (AppendRecord(m_undo, m_nUndo, std::move(rec)))
        m_bUndoLost = true;
}

std::optional<UNDOREC> CCalvoraView::MakeRecordAt(std::int64_t offset, std::int64_t length, int kind)
{
    return MakeRecord(m_pDocument->m_hData, offset, length, kind);
}

// Records the bytes at the caret and returns 0, or 1 when no record could be made. Call it before
// overwriting them, as ReplaceAtCaret does, and give the change up on 1.
int CCalvoraView::RecordUndo(std::int64_t length, int kind)
{
    auto rec = MakeRecordAt(m_lCaret, length, kind);
    if (!rec)
        return 1;
    AppendUndo(std::move(*rec));
    return 0;
}

void CCalvoraView::RecordUndoByte(std::uint8_t value) { AppendUndo(MakeByteRecord(m_lCaret, value)); }

// Shifts this view's records when bytes move under them. A positive delta stands for an insertion
// at offset and a negative one for a deletion: five bytes inserted give 5, five deleted give -5.
void CCalvoraView::FollowBytesMoved(std::int64_t offset, std::int64_t delta)
{
    if (ShiftHistory(m_undo, m_nUndo, offset, delta))
        m_bUndoLost = true;
    // The result is not needed here: m_bUndoLost tells of the undo history alone.
    ShiftHistory(m_redo, m_nRedo, offset, delta);
}

// The common end of the three primitives. Bytes, journal and history must be finished before it,
// because UpdateAllViews makes the other views look at the document. A digit pending at offset 10
// is dropped by a change at 10 or before and kept by one at 11.
void CCalvoraView::AfterChange(std::int64_t offset, bool record)
{
    // A pending first digit belongs to a byte that has moved.
    if (g_bNibblePending && offset <= g_lNibbleOffset)
        g_bNibblePending = false;
    // The view takes its own new size before the others are told, so that nothing they set off
    // finds it with the old one.
    TakeDocumentSize();
    update();
    // A recorded change moved the document's contents on already.
    if (!record)
        m_pDocument->SetModifiedFlag();
    m_pDocument->UpdateAllViews(this, 0);
}

// Inserts count bytes of the value fill. False means that nothing was inserted, journaled or
// recorded. With record false the history gets no entry and the document is just marked modified.
bool CCalvoraView::InsertData(std::int64_t offset, std::int64_t count, std::uint8_t fill, bool record)
{
    if (m_pDocument->m_bReadOnly || !InsertBytes(Buffer(), offset, count, fill))
        return false;
    m_pDocument->JournalInsert(offset, count, fill);
    m_pDocument->BytesMoved(this, offset, count);
    if (record)
        AppendUndo(*MakeRecordAt(offset, count, UNDO_INSERT));
    AfterChange(offset, record);
    return true;
}

// Deletes count bytes. It returns false with the bytes untouched when the document is read-only or
// large, or when a wanted undo record cannot be made. The caret and anchor are left to the caller.
bool CCalvoraView::DeleteData(std::int64_t offset, std::int64_t count, bool record)
{
    if (m_pDocument->m_bReadOnly || m_pDocument->m_hData.IsLarge())
        return false;
    std::optional<UNDOREC> rec;
    if (record) {
        // A deletion that could not be undone would leave the history untrue: refuse it.
        rec = MakeRecordAt(offset, count, UNDO_DELETE);
        if (!rec)
            return false;
    }
    // The record had to be made above, while the bytes were still there to be kept. It is filed
    // after the deletion has been journaled.
    DeleteBytes(Buffer(), offset, count);
    m_pDocument->JournalDelete(offset, count);
    m_pDocument->BytesMoved(this, offset, -count);
    if (rec)
        AppendUndo(std::move(*rec));
    AfterChange(offset, record);
    return true;
}

// Puts newCount zero bytes in the place of count bytes and leaves the real values to the caller,
// which overwrites and journals them afterwards. The history sees a deletion followed by an
// insertion. A status other than Done means that no byte changed.
CCalvoraView::EditStatus CCalvoraView::ReplaceData(std::int64_t offset, std::int64_t count, std::int64_t newCount)
{
    const std::int64_t size = m_pDocument->m_lSize;
    if (m_pDocument->m_bReadOnly)
        return EditStatus::Refused;
    // Only the net growth counts: 10 bytes in place of 4 need room for 6. A large document gets
    // through when both counts are equal.
    if (!SizeFits(size, newCount - count) || (newCount != count && m_pDocument->m_hData.IsLarge()))
        return EditStatus::TooLarge;
    // Made first, because ReplaceBytes destroys the bytes that this record has to keep.
    auto removed = MakeRecordAt(offset, count, UNDO_DELETE);
    if (!removed || !ReplaceBytes(Buffer(), offset, count, newCount, 0))
        return EditStatus::Refused;
    m_pDocument->JournalReplace(offset, count, newCount);
    // Two moves rather than one of the difference, matching the two records below: replacing 4
    // bytes by 10 reports -4 and then 10 at the same offset.
    m_pDocument->BytesMoved(this, offset, -count);
    m_pDocument->BytesMoved(this, offset, newCount);
    AppendUndo(std::move(*removed));
    AppendUndo(*MakeRecordAt(offset, newCount, UNDO_INSERT));
    // Every view passes through the size of the deletion, as if it had been made on its own.
    m_lTop = ResizedTop(m_lTop, m_nBytesPerLine, m_nBytesPerLine, size - count);
    NotifyThroughSize(size - count);
    AfterChange(offset, true);
    return EditStatus::Done;
}

// The document's state picks the text, not the caller: a large one is told that its length is
// fixed, any other that it has reached the largest size.
void CCalvoraView::ReportTooLarge()
{
    if (m_pDocument->m_hData.IsLarge()) {
        ShowMessageBox({this,
                        QStringLiteral("A file of more than %1 bytes keeps its length: bytes can be overwritten, "
                                       "not inserted or deleted.\nNothing was changed.")
                            .arg(std::numeric_limits<std::int32_t>::max()),
                        QString::fromLatin1(CCalvoraApp::kTitle), MbButtons::Ok, MbIcon::Exclamation});
        return;
    }
    ShowMessageBox({this,
                    QStringLiteral("The file cannot grow past %1 bytes, the largest size the editor holds.\n"
                                   "The command stopped before the change that would pass it.")
                        .arg(MaxDocumentSize()),
                    QString::fromLatin1(CCalvoraApp::kTitle), MbButtons::Ok, MbIcon::Exclamation});
}

// Takes one step back or forward. A step that fails leaves caret and selection as they were. One
// that succeeds is journaled, makes the other histories follow, and moves the caret to the place
// of the change.
void CCalvoraView::StepHistory(bool undo)
{
    if ((undo ? m_nUndo : m_nRedo) == 0 || m_pDocument->m_bReadOnly)
        return;
    ContentState& content = m_pDocument->Content();
    // The same free function serves both directions: undo takes from m_undo and files in m_redo,
    // and redo swaps the two.
    const StepOutcome step = undo ? ::StepHistory(m_undo, m_nUndo, m_redo, m_nRedo, Buffer(), content)
                                  : ::StepHistory(m_redo, m_nRedo, m_undo, m_nUndo, Buffer(), content);
    if (step.status == ApplyStatus::NoMemory) {
        // The record waits for a later try; a size past the largest is worth a word.
        if (step.kind == UNDO_DELETE && !SizeFits(m_pDocument->m_lSize, step.length))
            ReportTooLarge();
        return;
    }
    if (step.status == ApplyStatus::Stale) {
        // The change it described stays in the bytes.
        if (undo)
            m_bUndoLost = true;
        return;
    }
    m_pDocument->JournalRecordApplied(step.kind, step.offset, step.length);
    // The signs are the reverse of the record's kind, because applying a record reverses the
    // change it describes. Undoing an insertion of 5 bytes at 20 takes them out and reports -5;
    // applying a deletion record of 5 puts them back and reports 5.
    if (step.kind == UNDO_INSERT || step.kind == UNDO_DELETE)
        m_pDocument->BytesMoved(this, step.offset, step.kind == UNDO_INSERT ? -step.length : step.length);
    // On redo the receiving history is the undo one, so what it drops can no longer be undone. On
    // undo it is the redo history, which this flag does not cover.
    if (!undo && step.dropped)
        m_bUndoLost = true;
    g_bNibblePending = false;
    // This must come before KeepCaretOnData, which measures against m_lDataSize.
    if (step.kind == UNDO_INSERT || step.kind == UNDO_DELETE)
        TakeDocumentSize();
    // The place may now lie past the data: undoing 5 bytes appended to 10 gives offset 10, where
    // no byte is left. KeepCaretOnData then applies the limit.
    MoveCaretTo(step.offset);
    KeepCaretOnData();
    if (step.kind == UNDO_BYTE) {
        std::int64_t lineStart = 0;
        // A negative result means that the line is not on screen and needs no repaint. One changed
        // byte otherwise costs one line, not the window.
        const int y = GetLineY(m_lCaret, lineStart);
        if (y >= 0)
            InvalidateBand(y, y + m_nLineHeight);
        // Redoing a byte drops the selection, while undoing one keeps it.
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
void CCalvoraView::OnUpdateEditUndo(CCmdUI* ui) { ui->Enable(m_nUndo != 0 && !m_pDocument->m_bReadOnly); }
void CCalvoraView::OnUpdateRedo(CCmdUI* ui) { ui->Enable(m_nRedo != 0 && !m_pDocument->m_bReadOnly); }

std::optional<ByteRange> CCalvoraView::SelectionInData() const
{
    auto range = SelectedRange(m_lAnchor, m_lCaret);
    if (range) {
        // Never reach past the bytes, whatever the caret and anchor say.
        range->start = std::clamp<std::int64_t>(range->start, 0, m_pDocument->m_lSize);
        // The lower bound is the start as already clamped, so the ends stay in order. In 10 bytes,
        // 8 to 14 becomes 8 to 10, and 12 to 14 becomes 10 to 10, which is an empty range and not
        // an absent one.
        range->end = std::clamp(range->end, range->start, m_pDocument->m_lSize);
    }
    return range;
}

// Pulls caret and anchor back after the data shrank; TakeDocumentSize must have run. With 4 bytes
// left an anchor at 8 goes to 3. With none left it is dropped to -1, though an anchor at 0 stays.
void CCalvoraView::KeepCaretOnData()
{
    const std::int64_t last = std::max<std::int64_t>(m_lDataSize - 1, 0);
    if (m_lCaret > LastCaretPlace())
        MoveCaretTo(LastCaretPlace());
    // Delete bytes leaves the anchor where it was, perhaps beyond the bytes now.
    if (m_lAnchor > last)
        m_lAnchor = m_lDataSize > 0 ? last : -1;
}

// Asks whether bytes may be inserted or deleted at all, and tells the user itself when not, so
// callers just return.
bool CCalvoraView::LengthMayChange()
{
    if (!m_pDocument->m_hData.IsLarge())
        return true;
    ReportTooLarge();
    return false;
}

bool CCalvoraView::ConfirmLengthChange(int stringId)
{
    if (!LengthMayChange())
        return false;
    return ::ConfirmLengthChange(this, stringId == IDS_WARN_INSERT ? LengthChange::Insert : LengthChange::Delete);
}

// Only the start of the range is used: the length of out decides how many bytes are read.
void CCalvoraView::ReadDocumentBytes(ByteRange range, std::span<std::uint8_t> out)
{
    m_pDocument->m_hData.Read(range.start, out);
}

// Offers the selection to the clipboard and returns true only if something was offered, which Cut
// relies on before it deletes. With binary false the text form is all there is, so a text that is
// too large means failure.
bool CCalvoraView::CopySelection(TextForm form, bool binary)
{
    const auto range = SelectionInData();
    if (!range || !m_pDocument->m_hData.HasBlock())
        return false;
    // The one copy of the bytes: "Binary Data" and every text are made from it.
    auto data = ClipboardBuffer(qsizetype{kBinaryDataHeader} + (range->end - range->start));
    if (!data)
        return false;
    const std::span block(reinterpret_cast<std::uint8_t*>(data->data()), static_cast<std::size_t>(data->size()));
    WriteBinaryDataCount(block);
    ReadDocumentBytes(*range, block.subspan(kBinaryDataHeader));
    const auto bytes = block.subspan(kBinaryDataHeader);
    const DumpPlace place{range->start, m_nBytesPerLine, OffsetDigitsFor(m_pDocument->m_lSize)};
    // Copy and Cut offer only "Binary Data" unless the user asked for text too.
    const bool wanted = !binary || AfxGetApp()->m_bCopyText;
    // The byte count is tested first, so a selection already past the limit is not measured in its
    // text form.
    const bool text = wanted && bytes.size() <= kLargestText && TextFormSize(form, bytes, place) <= kLargestText;
    if (wanted && !text)
        AfxGetApp()->SetStatusText(binary ? QStringLiteral("Copied as \"Binary Data\" only: as text it would pass 256 MiB.")
                                          : QStringLiteral("Not copied: as text it would pass 256 MiB."));
    if (!text && !binary)
        return false;
    ClipboardOffer offer;
    if (binary) {
        offer.format = AfxGetApp()->m_cfBinaryData;
        offer.data = *data;
    }
    if (text) {
        // The function holds its own share of the copied bytes and its own place, so text made
        // later shows what was copied, even if the document has changed since.
        offer.text = [data = *data, form, place] {
            const std::string made = MakeTextForm(form, *BinaryDataBytes(AsBytes(data)), place);
            return QByteArray(made.data(), static_cast<qsizetype>(made.size()));
        };
    }
    PutClipboard(std::move(offer));
    return true;
}

void CCalvoraView::OnEditCopy() { CopySelection(ColumnTextForm(m_bAsciiColumn), true); }

void CCalvoraView::OnUpdateEditCopy(CCmdUI* ui) { ui->Enable(m_lAnchor != -1 && m_lAnchor != m_lCaret); }

void CCalvoraView::OnCopyAs(int id)
{
    // The order must match the command ids counted up from ID_COPY_AS_HEX: the id two above it
    // picks Base64. A new form needs its place in both.
    constexpr TextForm kForms[] = {TextForm::HexText, TextForm::CArray, TextForm::Base64, TextForm::Escaped,
                                   TextForm::HexDump};
    CopySelection(kForms[id - ID_COPY_AS_HEX], false);
}

// Copies first and asks afterwards, so a user who declines the deletion still has the bytes on the
// clipboard.
void CCalvoraView::OnEditCut()
{
    if (m_pDocument->m_bReadOnly || m_lAnchor == -1)
        return;
    MoveCaretTo(m_lCaret);
    // Bytes the clipboard could not take stay where they are.
    if (CopySelection(ColumnTextForm(m_bAsciiColumn), true) && ConfirmLengthChange(IDS_WARN_DELETE))
        OnDeleteKey();
}

void CCalvoraView::OnUpdateEditCut(CCmdUI* ui)
{
    ui->Enable(m_lAnchor != -1 && m_lAnchor != m_lCaret && !m_pDocument->m_bReadOnly);
}

void CCalvoraView::OnEditPaste()
{
    const QString& format = AfxGetApp()->m_cfBinaryData;
    const bool binary = ClipboardHasFormat(format);
    if (m_pDocument->m_bReadOnly || (!binary && !ClipboardHasText()))
        return;
    if (!ConfirmLengthChange(IDS_WARN_INSERT))
        return;
    // Both formats on offer: our own keeps every byte, text stops at a zero.
    if (binary) {
        // The clipboard may have changed while the question was open, so the data can be absent
        // despite the check above.
        const auto data = ClipboardData(format);
        if (!data)
            return;
        if (const auto carried = BinaryDataBytes(AsBytes(*data)))
            PasteBytes(*carried);
    } else if (const auto text = ClipboardText()) {
        PasteBytes(TextPasteBytes(text->toStdU32String()));
    }
}

void CCalvoraView::OnPasteHex()
{
    const auto text = m_pDocument->m_bReadOnly ? std::nullopt : ClipboardText();
    if (!text)
        return;
    // The whole text is parsed before the question and before any edit, so one bad character
    // leaves the document as it was.
    const HexTextBytes parsed = ParseHexText(text->toStdString());
    if (parsed.error) {
        ShowMessageBox({this, HexTextRefusal(*parsed.error), QString::fromLatin1(CCalvoraApp::kTitle), MbButtons::Ok,
                        MbIcon::Exclamation});
        return;
    }
    if (ConfirmLengthChange(IDS_WARN_INSERT))
        PasteBytes(parsed.bytes);
}

void CCalvoraView::OnUpdatePasteHex(CCmdUI* ui) { ui->Enable(!m_pDocument->m_bReadOnly && ClipboardHasText()); }

// Read-only and length questions are the callers' work; this checks the size, edits, and leaves
// the pasted bytes selected.
void CCalvoraView::PasteBytes(std::span<const std::uint8_t> bytes)
{
    MoveCaretTo(m_lCaret);
    // The pasted bytes take the selection's place, at the end of the data
    // too, or nothing changes at all.
    const auto n = static_cast<std::int64_t>(bytes.size());
    const auto range = SelectionInData();
    // Without a selection, a caret beyond the data pastes at its end.
    const std::int64_t at = range ? range->start : std::min(m_lCaret, m_pDocument->m_lSize);
    const std::int64_t removed = range ? range->end - range->start : 0;
    if (!SizeFits(m_pDocument->m_lSize, std::int64_t{n} - removed)) {
        ReportTooLarge();
        return;
    }
    if (range) {
        // The caret and anchor are kept aside because a refused replacement must give the user the
        // selection back.
        const std::int64_t caret = m_lCaret;
        const std::int64_t anchor = m_lAnchor;
        m_lCaret = at;
        m_lAnchor = -1;
        if (ReplaceData(at, removed, n) != EditStatus::Done) {
            m_lCaret = caret;
            m_lAnchor = anchor;
            return;
        }
    } else if (!InsertData(at, n, 0, true)) {
        return;
    }
    // The primitives made room filled with zeros, so the real bytes go in now and are journaled on
    // their own.
    m_pDocument->m_hData.Overwrite(at, bytes);
    m_pDocument->JournalOverwrite(at, n);
    // Three bytes pasted at 20 leave the anchor at 20 and the caret at 23.
    m_lAnchor = at;
    m_lCaret = at + n;
    update();
    // The first notice, from AfterChange, came while the new bytes were still zeros.
    m_pDocument->UpdateAllViews(this, 0);
    PlaceCaret();
}

void CCalvoraView::OnUpdateEditPaste(CCmdUI* ui)
{
    ui->Enable(!m_pDocument->m_bReadOnly &&
               (ClipboardHasFormat(AfxGetApp()->m_cfBinaryData) || ClipboardHasText()));
}

bool CCalvoraView::DeleteSelection()
{
    const auto range = SelectionInData();
    if (m_pDocument->m_bReadOnly || !range || !LengthMayChange())
        return false;
    // The selection is dissolved before the deletion, since DeleteData touches neither end of it.
    m_lCaret = range->start;
    m_lAnchor = -1;
    DeleteData(range->start, range->end - range->start, true);
    return true;
}

void CCalvoraView::OnDeleteKey()
{
    // With nothing selected the key does nothing, even to a caret past the end.
    if (!DeleteSelection())
        return;
    KeepCaretOnData();
    PlaceCaret();
}

void CCalvoraView::OnInsertBytes()
{
    if (!LengthMayChange())
        return;
    const std::int64_t size = m_pDocument->m_lSize;
    // The dialog is given the room left up to the largest size as its limit.
    CInsertBytesDlg dialog(MaxDocumentSize() - size, this);
    MoveCaretTo(m_lCaret);
    if (RunModal(dialog) != QDialog::Accepted || !ConfirmLengthChange(IDS_WARN_INSERT))
        return;
    // A caret past the last byte inserts at the end of the data.
    InsertData(std::min(m_lCaret, size), dialog.m_lCount, 0, true);
}

void CCalvoraView::OnDeleteBytes()
{
    if (!LengthMayChange())
        return;
    const std::int64_t at = std::min(m_lCaret, m_pDocument->m_lSize);
    // The limit is what lies from the caret on: at 7 of 10 bytes it is 3, and at the end it is 0.
    CDeleteBytesDlg dialog(m_pDocument->m_lSize - at, this);
    MoveCaretTo(m_lCaret);
    if (RunModal(dialog) != QDialog::Accepted || !ConfirmLengthChange(IDS_WARN_DELETE))
        return;
    DeleteData(at, dialog.m_lCount, true);
    KeepCaretOnData();
    PlaceCaret();
}

void CCalvoraView::OnUpdateEditable(CCmdUI* ui) { ui->Enable(!m_pDocument->m_bReadOnly); }

void CCalvoraView::OnEditSelectAll()
{
    const std::int64_t size = m_pDocument->m_lSize;
    if (size <= 0)
        return;
    // The anchor before the caret selects up to the caret: the caret goes one past the last byte.
    m_lAnchor = 0;
    m_lShiftAlone = -1;
    // The view stays where it is: scrolling to the caret would show only the last line.
    m_lCaret = size;
    update();
    PlaceCaret();
}

void CCalvoraView::OnUpdateEditSelectAll(CCmdUI* ui) { ui->Enable(m_pDocument->m_lSize > 0); }

void CCalvoraView::ToggleInsertMode()
{
    // One question when the mode goes on, rather than one at every key.
    if (!m_bInsertMode && (m_pDocument->m_bReadOnly || !ConfirmLengthChange(IDS_WARN_INSERT)))
        return;
    m_bInsertMode = !m_bInsertMode;
    // A digit half typed under the other mode stays as it stands.
    if (g_pNibbleView == this)
        g_bNibblePending = false;
    if (m_lCaret > LastCaretPlace())
        MoveCaretTo(LastCaretPlace());
    UpdateCaretRect();
    PlaceCaret();
}

// Inserts one byte for a typed key. In the hex column the first digit makes the byte and leaves it
// pending for the second.
void CCalvoraView::TypeInserting(unsigned int nChar)
{
    // The text column takes 0 here just to pass the test below, where -1 turns away a key that is
    // no hex digit.
    const int d = m_bAsciiColumn ? 0 : HexDigitValue(nChar);
    if (d == -1 || m_nBytesPerLine == 0)
        return;
    if (!Layout().InView(m_lCaret)) {
        MoveCaretTo(m_lCaret);
        PlaceCaret();
    }
    const std::int64_t size = m_pDocument->m_lSize;
    if (!SizeFits(size, 1)) {
        ReportTooLarge();
        return;
    }
    // A caret one past the last byte appends.
    const std::int64_t at = std::clamp<std::int64_t>(m_lCaret, 0, size);
    // The digit fills the high half and the low half starts at 0: typing A inserts A0.
    const auto value = static_cast<std::uint8_t>(m_bAsciiColumn ? nChar & 0xFF : d << 4);
    m_lCaret = at;
    if (!InsertData(at, 1, value, true))
        return;
    if (m_bAsciiColumn) {
        // The caret stays on the byte it stood on, now one place on.
        ++m_lCaret;
        if (m_lCaret > Layout().LastShown())
            OnVScroll(ScrollCode::LineDown, 0);
    } else {
        // Set after InsertData, whose AfterChange clears a digit pending at or after the insertion
        // and would clear this one too.
        g_lNibbleOffset = at;
        g_bNibblePending = true;
        g_bNibbleInserted = true;
        g_pNibbleView = this;
    }
    PlaceCaret();
}
