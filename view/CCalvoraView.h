// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "copyas/TextForms.h"
#include "doc/UndoHistory.h"
#include "platform/CmdTarget.h"
#include "view/HexLayout.h"
#include "view/ScrollMath.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class CCalvoraDoc;
class CCalvoraView;
class CHexFrame;
class QPainter;
struct CPrintInfo;
class QScrollBar;
struct BYTEPATTERN;
struct ByteRange;

// Test seam: Replace all goes one match at a time, the outcome that the
// one-pass path must have.
extern bool g_bReplaceAllStepwise;

// The pending first hex digit of typing, shared by every view, and the view
// that took it (never null while a digit is pending).
extern bool g_bNibblePending;
extern std::int64_t g_lNibbleOffset;
extern const CCalvoraView* g_pNibbleView;
// The pending digit began a byte that typing inserted: it is the byte's high
// half, and the next digit fills in the low half.
extern bool g_bNibbleInserted;

// Shows one document as hex dump lines, with a caret, a selection and typing.
class CCalvoraView : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    explicit CCalvoraView(CCalvoraDoc* doc, QWidget* parent = nullptr);
    ~CCalvoraView() override;

    CCalvoraDoc* GetDocument() const { return m_pDocument; }
    // The pane's scroll bar that this view drives (may be null).
    void SetScrollBar(QScrollBar* bar);
    QScrollBar* ScrollBar() const { return m_pScrollBar; }

    bool OnCmdMsg(int id, CCmdUI* ui) override;

    void OnInitialUpdate();
    void OnUpdate(CCalvoraView* sender, long hint);
    // Another view inserted delta bytes at offset, or removed -delta from
    // there: the histories follow their bytes.
    void FollowBytesMoved(std::int64_t offset, std::int64_t delta);
    void RecalcLayout();
    void ShowFileSize();

    void PlaceCaret();
    void MoveCaretTo(std::int64_t lOffset);
    // The y of the shown line holding lOffset (and that line's start), or -1.
    int GetLineY(std::int64_t lOffset, std::int64_t& lLineStart) const;
    bool IsLineSelected(std::int64_t lLineStart) const;

    void OnKeyDown(int key, bool shift, bool ctrl);
    // A Shift+key shortcut is about to run. A one-byte selection that the
    // press of Shift alone began, before that key, is withdrawn: the Shift
    // only began the shortcut, which then acts as its Ctrl twin would.
    void OnShiftShortcut();
    void OnChar(unsigned int nChar);
    void OnVScroll(ScrollCode code, int pos);
    void OnLButtonDown(bool shift, QPoint point);
    void OnMouseMove(bool leftDown, QPoint point);
    void OnLButtonUp();
    void DragTo(int x, int y);

    void OnNextPane();
    void OnPrevPane();

    void OnJump();
    void OnFont();
    void OnUpdateIndicatorHexOffset(CCmdUI* ui);
    void OnUpdateIndicatorOffset(CCmdUI* ui);
    void OnUpdateIndicatorRead(CCmdUI* ui);
    void OnUpdateIndicatorInsert(CCmdUI* ui);
    // Bytes per line: the view's rule, which also becomes the default of new views.
    void OnLineRule(int id);
    void OnUpdateLineRule(CCmdUI* ui);
    void OnFind();
    void OnReplace();
    void OnUpdateReplace(CCmdUI* ui);
    void OnFindNext();
    void OnReplaceNext();
    void OnReplaceOne();
    void OnReplaceAll();
    void OnFindClose();
    void OnReplaceClose();

    // Edit primitives (CCalvoraViewEdit.cpp). Each records its change in this
    // view's undo history when `record` is set, and notifies the other views.
    // REQUIRES: 0 <= offset <= size, count >= 0 (and offset + count <= size
    // for DeleteData). Callers pass the caret as offset.
    // False, with nothing changed, when the document is read-only or there is
    // no memory to grow the block.
    bool InsertData(std::int64_t offset, std::int64_t count, std::uint8_t fill, bool record);
    // False, with nothing changed, when the document is read-only or, with
    // `record` set, there is no memory for the copy of the bytes to go.
    bool DeleteData(std::int64_t offset, std::int64_t count, bool record);
    enum class EditStatus { Done, Refused, TooLarge };
    // Puts newCount zero bytes in the place of the count bytes at offset, in
    // one move of the bytes after them, recorded as DeleteData and then
    // InsertData record it. All or nothing: Refused, with nothing changed,
    // when the document is read-only or there is no memory for the block or
    // for the copy of the bytes to go; TooLarge when the size would pass the
    // largest. REQUIRES: offset + count <= size, newCount >= 0.
    EditStatus ReplaceData(std::int64_t offset, std::int64_t count, std::int64_t newCount);
    // Records a change about to be made at the caret. UNDO_DELETE and
    // UNDO_BLOCK copy `length` bytes from the caret: 1 when there is no memory
    // for that or the run passes the end (no record is made), else 0.
    int RecordUndo(std::int64_t length, int kind);
    void RecordUndoByte(std::uint8_t value);

    void OnEditUndo();
    void OnUpdateEditUndo(CCmdUI* ui);
    void OnRedo();
    void OnUpdateRedo(CCmdUI* ui);
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI* ui);
    void OnEditCut();
    void OnUpdateEditCut(CCmdUI* ui);
    void OnEditPaste();
    void OnUpdateEditPaste(CCmdUI* ui);
    // Edit > Copy as: only that text on the clipboard.
    void OnCopyAs(int id);
    // Paste hex text: the bytes the clipboard's text spells, pasted as Paste
    // pastes; a text that spells none is refused with a message.
    void OnPasteHex();
    void OnUpdatePasteHex(CCmdUI* ui);
    void OnDeleteKey();
    void OnInsertBytes();
    void OnDeleteBytes();
    // Delete key, Insert bytes and Delete bytes: enabled unless read-only.
    void OnUpdateEditable(CCmdUI* ui);
    // Anchor on the first byte, caret one past the last: every byte selected.
    void OnEditSelectAll();
    void OnUpdateEditSelectAll(CCmdUI* ui);
    // The Insert key: typing inserts before the caret instead of overwriting.
    // Switching on asks first while the insertion warning is set; a read-only
    // document stays in overwrite.
    void ToggleInsertMode();
    void OnFilePrint();
    // OnFilePrint's job: true once it printed, false when it was cancelled or failed.
    bool PrintDocument();
    void OnFilePrintPreview();
    bool OnPreparePrinting(CPrintInfo& info);
    void OnBeginPrinting(QPainter& painter, CPrintInfo& info);
    void OnPrint(QPainter& painter, CPrintInfo& info);
    void OnEndPrinting(QPainter& painter, CPrintInfo& info);
    // Before a job of very many pages: whether to print them all.
    bool ConfirmPrintPages(std::int64_t pages);

    // Whether the caret block is on screen (it may be in its blink's dark phase).
    bool CaretShown() const { return m_bHasCaret && m_caretShown; }

    std::int64_t m_lTop = 0;
    std::int64_t m_lDataSize = -1;
    std::int64_t m_lCaret = 0;
    bool m_bAsciiColumn = false;
    int m_nClientWidth = 0;
    int m_nLineHeight = 0;
    int m_nCharWidth = 0;
    int m_nBytesPerLine = 0;
    // How the bytes per line follow the width; Fit is the plain rule.
    LineRule m_lineRule = LineRule::Fit;
    // Typing inserts bytes rather than overwriting them.
    bool m_bInsertMode = false;
    std::int64_t m_lAnchor = -1;
    // Where Shift pressed alone began the selection, until another key or a click; else -1.
    std::int64_t m_lShiftAlone = -1;
    ScrollMap m_scrollMap;
    QRect m_rectClient;
    QFont m_hFont;
    bool m_bOwnFont = true;
    bool m_bHasCaret = false;
    bool m_bPainted = false;
    bool m_bCaretHidden = false;
    UndoHistory m_undo;
    UndoHistory m_redo;
    std::int32_t m_nUndo = 0;
    std::int32_t m_nRedo = 0;
    bool m_bUndoLost = false;
    // The page geometry of the last print job or preview.
    int m_nPrintLines = 0;
    int m_nPrintBytesPerLine = 0;
    std::int64_t m_lPrintPageBytes = 0;
    // The bytes the job prints, from the start of its first page.
    std::int64_t m_lPrintOrigin = 0;
    std::int64_t m_lPrintEnd = 0;
    // The caret's description last told to screen readers.
    QString m_accessibleCaret;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Draws with the application's default font object, which the view does not own.
    void UseDefaultFont();
    void OnDraw(QPainter& painter);
    void DrawLine(QPainter& painter, const std::string& line, std::int64_t lLineStart, int y);
    void OnSize();
    HexLayout Layout() const;
    void SetScrollPos(int pos);
    void InvalidateBand(int top, int bottom);
    // Each character of text through OnChar, those outside the code page dropped.
    void TypeText(const QString& text);
    // Typing in insert mode: a new byte before the caret, holding the
    // character, or a hex digit as its high half.
    void TypeInserting(unsigned int nChar);
    // The caret stands before its byte: insert mode, unless the byte awaits its low digit.
    bool CaretBeforeByte() const;
    // The last place the caret may take: the last byte, or in insert mode
    // one past it, where typing appends (0 in an empty document).
    std::int64_t LastCaretPlace() const;
    void OnDragTick();

    // Search and replace.
    std::int64_t SearchData(const BYTEPATTERN& pattern, int direction, int ignoreCase,
                            std::int64_t start);
    // From the caret, stepping over a match that begins there.
    std::int64_t SearchPastCaret(const BYTEPATTERN& pattern, int direction, int ignoreCase);
    void SelectMatch(std::int64_t d, std::int64_t n);
    // Replaces the find pattern's length of bytes at the caret by the
    // replacement and selects it. Anything but Done leaves all as it was:
    // too few bytes left, no memory, or a size past the largest.
    EditStatus ReplaceAtCaret();
    // The next match after the replacement just made, or -1.
    std::int64_t SearchAfterReplacement();
    struct ReplaceAllResult {
        bool replaced = false;  // at least one replacement was made
        bool tooLarge = false;  // stopped before a replacement that would pass the largest size
    };
    // Replace all one match at a time.
    ReplaceAllResult ReplaceAllStepwise();
    // Replace all in one pass with the same outcome; nullopt, with nothing
    // changed, when that pass cannot have the memory it needs.
    std::optional<ReplaceAllResult> ReplaceAllAtOnce();
    // Lets the other views see the document pass through a smaller size.
    void NotifyThroughSize(std::int64_t smallest);

    static std::span<const MessageEntry<CCalvoraView>> EditMessageMap();
    ByteBuffer Buffer();
    // After the document's size changed: the view's copy of it, the scroll
    // range and the top line follow. The caret and anchor are left alone.
    void TakeDocumentSize();
    // The scroll bar's units, range, thumb and position for the size and the line.
    void ApplyScrollMap();
    std::optional<UNDOREC> MakeRecordAt(std::int64_t offset, std::int64_t length, int kind);
    void AppendUndo(UNDOREC rec);
    void AfterChange(std::int64_t offset, bool record);
    void StepHistory(bool undo);
    // Tells the user a command stopped before passing the largest size.
    void ReportTooLarge();
    // Puts the selection on the clipboard as text in `form`, made when a program
    // asks for it, and with `binary` as "Binary Data" too; false, with nothing
    // done, when nothing is selected, there is no memory for the copy, or
    // nothing would be offered. A text past the largest is not offered, and
    // the status bar says so.
    bool CopySelection(TextForm form, bool binary);
    // The document's bytes of `range` into `out` (exactly as long).
    void ReadDocumentBytes(ByteRange range, std::span<std::uint8_t> out);
    // Paste's change once the user agreed: the bytes take the selection's
    // place, or go in at the caret, as one recorded change or none.
    void PasteBytes(std::span<const std::uint8_t> bytes);
    // The selected run, kept within the document's bytes.
    std::optional<ByteRange> SelectionInData() const;
    // False, once told so, when the document keeps its length (a large one).
    bool LengthMayChange();
    // Asks the question before a change of the file's length: true for Yes.
    bool ConfirmLengthChange(int stringId);
    // A removal that reached the end leaves the anchor on the last byte and
    // the caret on its last place.
    void KeepCaretOnData();
    // Removes the selection as a recorded change; the caret goes to its start.
    // False when nothing is selected or the document is read-only.
    bool DeleteSelection();

    // The system caret of the platform, drawn by the view.
    void CreateSolidCaret();
    void DestroyCaret();
    void ShowCaret();
    void HideCaret();
    void SetCaretPos(QPoint pos);
    void UpdateCaretRect();

    CCalvoraDoc* m_pDocument;
    QPointer<QScrollBar> m_pScrollBar;
    QPoint m_caretPos;
    bool m_caretShown = false;
    bool m_caretBlinkOn = true;
    QTimer m_caretTimer;
    bool m_bCaptured = false;
    bool m_bLButtonDown = false;
    QPoint m_dragPoint;
    QTimer m_dragTimer;
    int m_nWheelDelta = 0;  // wheel movement short of a line, kept for the next turn
    bool m_bExactAdvance = true;
    int m_nAscent = 0;
};
