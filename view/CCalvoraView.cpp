// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/CCalvoraView.h"

#include "app/CCalvoraApp.h"
#include "app/CHexFrame.h"
#include "app/CommandTable.h"
#include "codec/Cp1252.h"
#include "codec/HexDigitValue.h"
#include "doc/CCalvoraDoc.h"
#include "platform/FontDesc.h"
#include "view/HexLayout.h"
#include "view/HexLine.h"
#include "view/HexLinePainter.h"
#include "view/ViewAccessible.h"
#include "view/Selection.h"

#include <QApplication>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <vector>
#include <cmath>

// Shows a document as lines of hex digits and text, and turns keys, typed characters, the mouse
// and scrolling into changes of caret, selection and bytes. Handlers change m_lCaret, m_lAnchor
// and m_lTop and then invalidate; painting works out the layout afresh, draws the lines and places
// the caret last. An anchor of -1 means no selection. The variables here describe a half-typed
// byte and are shared by all views, so a view has to check that the pending digit is its own.
bool g_bNibblePending = false;
// The byte that took the first digit. OnChar still reads it after the second digit has cleared the
// pending flag, to find the line to repaint.
std::int64_t g_lNibbleOffset = 0;
// Must point to a live view while a digit is pending, as DropNibbleOfOtherDocument follows it
// without a test. The destructor clears both together for that reason.
const CCalvoraView* g_pNibbleView = nullptr;
// Tells a byte that typing has just inserted from one that was there before: its second digit
// replaces the low half only, and undo takes both digits as one insertion.
bool g_bNibbleInserted = false;

namespace {

// A digit pending for one document never completes a byte of another.
void DropNibbleOfOtherDocument(const CCalvoraDoc* doc)
{
    if (g_bNibblePending && g_pNibbleView->GetDocument() != doc)
        g_bNibblePending = false;
}

const MessageEntry<CCalvoraView> kMessageMap[] = {
    OnCommand(ID_NEXT_PANE, &CCalvoraView::OnNextPane),
    OnCommand(ID_PREV_PANE, &CCalvoraView::OnPrevPane),
    OnCommand(ID_JUMP, &CCalvoraView::OnJump),
    OnCommand(ID_FONT, &CCalvoraView::OnFont),
    OnUpdate(ID_INDICATOR_HEXOFFSET, &CCalvoraView::OnUpdateIndicatorHexOffset),
    OnUpdate(ID_INDICATOR_OFFSET, &CCalvoraView::OnUpdateIndicatorOffset),
    OnUpdate(ID_INDICATOR_READ, &CCalvoraView::OnUpdateIndicatorRead),
    OnUpdate(ID_INDICATOR_INSERT, &CCalvoraView::OnUpdateIndicatorInsert),
    OnCommandRange(ID_LINE_FIT, ID_LINE_16, &CCalvoraView::OnLineRule, &CCalvoraView::OnUpdateLineRule),
    OnCommand(ID_FIND, &CCalvoraView::OnFind),
    OnCommand(ID_REPLACE, &CCalvoraView::OnReplace, &CCalvoraView::OnUpdateReplace),
    OnCommand(ID_FIND_NEXT, &CCalvoraView::OnFindNext),
    OnCommand(ID_REPLACE_NEXT, &CCalvoraView::OnReplaceNext),
    OnCommand(ID_REPLACE_ONE, &CCalvoraView::OnReplaceOne),
    OnCommand(ID_REPLACE_ALL, &CCalvoraView::OnReplaceAll),
    OnCommand(ID_FIND_CLOSE, &CCalvoraView::OnFindClose),
    OnCommand(ID_REPLACE_CLOSE, &CCalvoraView::OnReplaceClose),
    OnCommand(ID_FILE_PRINT, &CCalvoraView::OnFilePrint),
    OnCommand(ID_FILE_PRINT_PREVIEW, &CCalvoraView::OnFilePrintPreview),
};

// While dragging beyond an edge the view scrolls one line per tick.
constexpr int kDragScrollMs = 15;

} // namespace

CCalvoraView::CCalvoraView(CCalvoraDoc* doc, QWidget* parent) : QWidget(parent), m_pDocument(doc)
{
    // Painting draws every line in full, so nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Dead keys and compose sequences arrive as the input method's commit text.
    setAttribute(Qt::WA_InputMethodEnabled);
    m_pDocument->AddView(this);
    // The stored number is checked before the cast; one outside 0 to 3 leaves the member's initial
    // rule.
    if (const CCalvoraApp* app = AfxGetApp(); app && app->m_nLineRule >= 0 && app->m_nLineRule <= 3)
        m_lineRule = static_cast<LineRule>(app->m_nLineRule);
    // Each tick flips the phase and repaints only the caret's cell; OnDraw leaves the caret out
    // while the phase is off.
    connect(&m_caretTimer, &QTimer::timeout, this, [this] {
        m_caretBlinkOn = !m_caretBlinkOn;
        UpdateCaretRect();
    });
    m_dragTimer.setInterval(kDragScrollMs);
    connect(&m_dragTimer, &QTimer::timeout, this, &CCalvoraView::OnDragTick);
}

CCalvoraView::~CCalvoraView()
{
    if (g_pNibbleView == this) {
        g_bNibblePending = false;
        g_pNibbleView = nullptr;
    }
    // The document is used here, so it has to outlive its views.
    m_pDocument->RemoveView(this);
}

bool CCalvoraView::OnCmdMsg(int id, CCmdUI* ui)
{
    // The view's own table goes first; the edit commands are tried only for what it leaves
    // unhandled.
    return DispatchCommand<CCalvoraView>(*this, kMessageMap, id, ui) ||
           DispatchCommand<CCalvoraView>(*this, EditMessageMap(), id, ui);
}

void CCalvoraView::SetScrollBar(QScrollBar* bar)
{
    m_pScrollBar = bar;
    if (!bar)
        return;
    // The range goes first, since the bar clamps a value to the range it has.
    bar->setRange(0, m_scrollMap.units);
    bar->setValue(ScrollUnitFor(m_scrollMap, m_lTop));
    bar->installEventFilter(this);
    // Qt sends this signal with the slider position already moved but the value not yet taken
    // over. OnVScroll ends up in SetScrollPos, so the position that follows from m_lTop replaces
    // the one the bar had picked.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (!m_pScrollBar)
            return;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: OnVScroll(ScrollCode::LineUp, 0); break;
        case QAbstractSlider::SliderSingleStepAdd: OnVScroll(ScrollCode::LineDown, 0); break;
        case QAbstractSlider::SliderPageStepSub: OnVScroll(ScrollCode::PageUp, 0); break;
        case QAbstractSlider::SliderPageStepAdd: OnVScroll(ScrollCode::PageDown, 0); break;
        case QAbstractSlider::SliderToMinimum: OnVScroll(ScrollCode::Top, 0); break;
        case QAbstractSlider::SliderToMaximum: OnVScroll(ScrollCode::Bottom, 0); break;
        // A dragged thumb hands over its position in bar units; the other actions say all by their
        // code and pass 0.
        case QAbstractSlider::SliderMove:
            OnVScroll(ScrollCode::ThumbTrack, m_pScrollBar->sliderPosition());
            break;
        default: break;
        }
    });
}

void CCalvoraView::SetScrollPos(int pos)
{
    if (!m_pScrollBar)
        return;
    // The bar is told, not asked: keep its own action handling out of this.
    const QSignalBlocker block(m_pScrollBar);
    m_pScrollBar->setSliderPosition(pos);
    m_pScrollBar->setValue(pos);
}

// Built anew at each call, so code that has changed m_lTop must ask again and not keep an old one.
// The offset digits follow the document's size, not the m_lDataSize this view last took over.
HexLayout CCalvoraView::Layout() const
{
    HexLayout layout;
    layout.top = m_lTop;
    layout.bytesPerLine = m_nBytesPerLine;
    layout.lineHeight = m_nLineHeight;
    layout.charWidth = m_nCharWidth;
    layout.clientHeight = m_rectClient.bottom() + 1;
    layout.offsetDigits = OffsetDigitsFor(m_pDocument->m_lSize);
    return layout;
}

// The order matters: the bytes per line need the character width, and the scroll page needs the
// bytes per line. It runs at each paint, so a new font or a longer offset column is taken up
// there.
void CCalvoraView::RecalcLayout()
{
    m_rectClient = rect();
    m_nClientWidth = std::max(0, width());
    const LineMetrics metrics = LineMetricsFor(m_hFont, this);
    m_nLineHeight = metrics.lineHeight;
    m_nCharWidth = metrics.charWidth;
    m_nAscent = metrics.ascent;
    m_bExactAdvance = metrics.exactAdvance;
    m_nBytesPerLine = BytesPerLineFor(m_nClientWidth, m_nCharWidth, m_lineRule, OffsetDigitsFor(m_pDocument->m_lSize));
    // A thumb as long as the page is of the file, where the scale allows it.
    // Units of lines change with the bytes per line.
    if (m_scrollMap.bytesPerLine != 0)
        ApplyScrollMap();
    else if (m_pScrollBar)
        m_pScrollBar->setPageStep(ScrollPageStepFor(m_scrollMap, Layout().PageBytes()));
}

void CCalvoraView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0);
    if (auto font = CreateFontFrom(AfxGetApp()->DefaultFontDesc())) {
        m_hFont = *font;
        m_bOwnFont = true;
        setFont(m_hFont);
    } else {
        UseDefaultFont();
    }

    const QString path = m_pDocument->GetPathName();
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        // No write bit for anyone, or none for this user.
        constexpr auto kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        // A file without any write bit counts as read-only even for an account the system lets
        // write to it, such as root. The flag belongs to the document, so it holds for its other
        // views too.
        if (info.exists() && (!(info.permissions() & kAnyWrite) || !info.isWritable()))
            m_pDocument->m_bReadOnly = true;
    }

    m_lDataSize = m_pDocument->m_lSize;
    RecalcLayout();
    ApplyScrollMap();
    ShowFileSize();
}

void CCalvoraView::OnUpdate(CCalvoraView*, long hint)
{
    if (hint != 0)
        return;
    // Another view may have changed the size: keep caret and anchor on the data.
    if (m_lDataSize != -1 && m_lDataSize != m_pDocument->m_lSize) {
        // After this m_lDataSize is the new size, which the limits below build on. If it is now
        // 10, a caret at 50 goes to 9 in overwrite mode and to 10 in insert mode, and an anchor at
        // 50 goes to 9.
        TakeDocumentSize();
        const std::int64_t last = std::max<std::int64_t>(m_lDataSize - 1, 0);
        m_lCaret = std::min(m_lCaret, LastCaretPlace());
        if (m_lAnchor > last)
            m_lAnchor = m_lDataSize > 0 ? last : -1;
    }
    update();
}

void CCalvoraView::ShowFileSize()
{
    AfxGetApp()->SetStatusText(QStringLiteral("%1 %2 bytes").arg(m_pDocument->GetPathName()).arg(m_lDataSize));
}

bool CCalvoraView::IsLineSelected(std::int64_t lLineStart) const
{
    return IsLineInSelection(lLineStart, m_nBytesPerLine, m_lAnchor, m_lCaret);
}

// ---- painting

void CCalvoraView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OnDraw(painter);
}

void CCalvoraView::OnDraw(QPainter& painter)
{
    // The document or the font may have changed since the last paint, so nothing below may use
    // sizes read before this call.
    RecalcLayout();
    painter.setFont(m_hFont);
    const QPalette& pal = palette();
    const int clientHeight = m_rectClient.height();
    const int digits = OffsetDigitsFor(m_pDocument->m_lSize);
    const int lineWidth = HexLineCells(m_nBytesPerLine, digits) * m_nCharWidth;
    // Windows narrower than the lines leave nothing stale to the right.
    if (lineWidth < width())
        painter.fillRect(QRect(lineWidth, 0, width() - lineWidth, clientHeight), pal.color(QPalette::Base));

    int y = 0;
    std::int64_t o = m_lTop;
    const std::int64_t size = m_pDocument->m_lSize;
    if (m_pDocument->m_hData.HasBlock()) {
        std::string line;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(m_nBytesPerLine, 0)));
        // Stops after the line that holds the last byte, so 32 bytes at 16 a line draw two lines
        // and no empty third. With no bytes at all one line is drawn, with its offset alone.
        while (y < clientHeight) {
            const std::int64_t count =
                o < size ? std::min<std::int64_t>(m_nBytesPerLine, size - o) : 0;
            const std::span<std::uint8_t> shown = std::span(bytes).first(static_cast<std::size_t>(count));
            m_pDocument->m_hData.Read(o, shown);
            FormatHexLine(line, o, shown, m_nBytesPerLine, digits);
            DrawLine(painter, line, o, y);
            y += m_nLineHeight;
            // With no bytes per line no row holds the last byte: every row shows the same offset.
            const bool holdsLast = m_nBytesPerLine > 0 && std::int64_t{o} + m_nBytesPerLine >= size;
            if (o >= size || holdsLast)
                break;
            o += m_nBytesPerLine;
        }
    } else {
        DrawLine(painter, FormatHexLine(o, {}, m_nBytesPerLine), o, y);
        y += m_nLineHeight;
    }
    // The rest of the window still has to be painted, as Qt does not erase it. The line start of
    // -1 keeps DrawLine from looking for a selection there.
    const std::string blank = BlankHexLine(m_nBytesPerLine, digits);
    for (; y < clientHeight; y += m_nLineHeight)
        DrawLine(painter, blank, -1, y);

    if (CaretShown() && m_caretBlinkOn) {
        // XOR with white inverts the pixels below, so plain and highlighted cells need no caret
        // colour of their own.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // A thin bar between cells in insert mode, the cell's block in overwrite.
        const int caretWidth = m_bInsertMode ? std::min(2, m_nCharWidth) : m_nCharWidth;
        painter.fillRect(QRect(m_caretPos, QSize(caretWidth, m_nLineHeight)), Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Last, so that the caret goes by the layout of this paint. If its cell has changed,
    // SetCaretPos asks for a paint of both the old and the new place.
    PlaceCaret();
    m_bPainted = true;
    // Posted, so the check does not run in the middle of a paint. With the document as context Qt
    // drops the call if the document is destroyed first.
    if (m_pDocument->m_hData.Gone())
        QTimer::singleShot(0, m_pDocument, &CCalvoraDoc::CheckFileStillWhole);
}

void CCalvoraView::DrawLine(QPainter& painter, const std::string& line, std::int64_t lLineStart, int y)
{
    const QPalette& pal = palette();
    const LineStyle style{pal.color(QPalette::Text), pal.color(QPalette::Base), pal.color(QPalette::Highlight),
                          pal.color(QPalette::HighlightedText)};
    std::optional<ByteSpan> highlight;
    const auto range = SelectedRange(m_lAnchor, m_lCaret);
    if (lLineStart >= 0 && range && IsLineSelected(lLineStart)) {
        // Bytes of this line inside the selection.
        const int b = m_nBytesPerLine;
        // Turns file offsets into positions within the line: with 16 bytes a line, a range of 20
        // to 40 gives 4 to 16 on the line at 16 and 0 to 8 on the line at 32.
        highlight = ByteSpan{
            static_cast<int>(std::clamp<std::int64_t>(std::int64_t{range->start} - lLineStart, 0, b)),
            static_cast<int>(std::clamp<std::int64_t>(std::int64_t{range->end} - lLineStart, 0, b))};
    }
    DrawHexLine(painter, line, m_nBytesPerLine, -1, {m_nCharWidth, m_nLineHeight, m_nAscent, m_bExactAdvance}, y,
                style, highlight);
}

// ---- the caret

void CCalvoraView::CreateSolidCaret()
{
    m_caretShown = false;
    m_caretBlinkOn = true;
    // The flash time covers one full cycle, so each phase takes half of it. At zero or less the
    // timer is not started and the caret stays lit.
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0)
        m_caretTimer.start(flash / 2);
}

// The repaint is asked for while m_bHasCaret is still set, as UpdateCaretRect does nothing without
// it; focusOutEvent therefore clears that flag only afterwards.
void CCalvoraView::DestroyCaret()
{
    UpdateCaretRect();
    m_caretShown = false;
    m_caretTimer.stop();
}

void CCalvoraView::ShowCaret()
{
    if (!m_caretShown) {
        m_caretShown = true;
        UpdateCaretRect();
    }
}

void CCalvoraView::HideCaret()
{
    if (m_caretShown) {
        UpdateCaretRect();
        m_caretShown = false;
    }
}

void CCalvoraView::SetCaretPos(QPoint pos)
{
    // Without this test each paint, which ends in PlaceCaret, would ask for another and hold the
    // caret in its lit phase.
    if (pos == m_caretPos)
        return;
    UpdateCaretRect();
    m_caretPos = pos;
    // A caret that moves starts a fresh lit phase, so it does not vanish while a key repeats.
    m_caretBlinkOn = true;
    if (m_caretTimer.isActive())
        m_caretTimer.start();
    UpdateCaretRect();
}

void CCalvoraView::UpdateCaretRect()
{
    // The whole cell is repainted, which covers the thin bar of insert mode as well as the
    // overwrite block.
    if (m_bHasCaret)
        update(QRect(m_caretPos, QSize(m_nCharWidth, m_nLineHeight)));
}

void CCalvoraView::PlaceCaret()
{
    if (!m_bHasCaret)
        return;
    NotifyCaretDescription(*this);
    // A caret outside the shown lines has no cell. It is hidden but keeps its offset, so scrolling
    // back brings it up again on the same byte.
    if (const auto cell = CaretCellFor(Layout(), m_lCaret, m_bAsciiColumn, CaretBeforeByte())) {
        m_bCaretHidden = false;
        SetCaretPos(QPoint(cell->x, cell->y));
        ShowCaret();
        return;
    }
    // Even when already hidden: a focus shows it again before it is placed.
    HideCaret();
    m_bCaretHidden = true;
}

// While the low digit of a byte just inserted is awaited, the caret stands on that byte even in
// insert mode.
bool CCalvoraView::CaretBeforeByte() const
{
    return m_bInsertMode &&
           !(g_bNibblePending && g_bNibbleInserted && g_pNibbleView == this && g_lNibbleOffset == m_lCaret);
}

// Insert mode has one place more, after the last byte: with 10 bytes that is 10, and 9 in
// overwrite mode. No bytes give 0 in both.
std::int64_t CCalvoraView::LastCaretPlace() const
{
    return std::max<std::int64_t>(m_bInsertMode ? m_lDataSize : m_lDataSize - 1, 0);
}

// Does not limit the offset; that is up to the caller. If the offset is already shown, only the
// caret moves. Otherwise the top changes as well, and placing the caret is left to the end of the
// paint that update() brings.
void CCalvoraView::MoveCaretTo(std::int64_t lOffset)
{
    if (m_nBytesPerLine == 0 || Layout().InView(lOffset)) {
        m_lCaret = lOffset;
        PlaceCaret();
        return;
    }
    m_lTop = TopForOffset(lOffset, m_nBytesPerLine, m_lDataSize);
    m_lCaret = lOffset;
    SetScrollPos(ScrollUnitFor(m_scrollMap, m_lTop));
    update();
}

// Returns -1 and leaves lLineStart untouched when the offset is not shown.
int CCalvoraView::GetLineY(std::int64_t lOffset, std::int64_t& lLineStart) const
{
    const auto hit = LineYFor(Layout(), lOffset);
    if (!hit)
        return -1;
    lLineStart = hit->lineStart;
    return hit->y;
}

void CCalvoraView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (auto* frame = CHexFrame::FrameOf(this))
        frame->SetActiveView(this);
    DropNibbleOfOtherDocument(m_pDocument);
    CreateSolidCaret();
    // Set before ShowCaret and PlaceCaret, because without it the first repaints nothing and the
    // second returns at once.
    m_bHasCaret = true;
    ShowCaret();
    ShowFileSize();
    PlaceCaret();
    // Not from within this event: the message box would take the focus back.
    QTimer::singleShot(0, m_pDocument, &CCalvoraDoc::CheckFileStillWhole);
}

void CCalvoraView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    DestroyCaret();
    m_bHasCaret = false;
}

// ---- keys

bool CCalvoraView::focusNextPrevChild(bool)
{
    // Tab belongs to the dump: it switches the caret's column.
    return false;
}

void CCalvoraView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Alt combinations are the menus' and the system's.
    if (mods & Qt::AltModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Qt reports Shift+Tab as a key of its own; here it counts as Tab with Shift.
    const int key = event->key() == Qt::Key_Backtab ? Qt::Key_Tab : event->key();
    // Ctrl on its own must keep the selection, or Ctrl+C and Ctrl+X would
    // always find it gone.
    if (key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_AltGr)
        return;
    // The press of a modifier key itself does not always carry its own modifier.
    const bool shift = (mods & Qt::ShiftModifier) || key == Qt::Key_Shift;
    const bool ctrl = (mods & Qt::ControlModifier) || key == Qt::Key_Control;
    // Comes before the typing below, so that a key without Shift has dropped the selection, and a
    // caret scrolled out of view is back, when its character is written.
    OnKeyDown(key, shift, ctrl);

    QString text = event->text();
    if (ctrl) {
        // Ctrl with a letter types its control code, whatever text the platform
        // attached; with a digit or punctuation it types nothing. Keys without a
        // character of their own (Enter, Backspace, ...) keep the platform's text.
        const bool characterKey = key > Qt::Key_Space && key < Qt::Key_Escape;
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            text = QChar(key - Qt::Key_A + 1);
        else if (characterKey)
            text.clear();
    }
    TypeText(text);
}

void CCalvoraView::TypeText(const QString& text)
{
    // UCS-4 makes one character of a surrogate pair, so it is looked up whole. A character without
    // a Windows-1252 byte is skipped, and the rest of the text still goes in.
    for (const char32_t c : text.toUcs4()) {
        if (const auto byte = UnicodeToCp1252(c))
            OnChar(*byte);
    }
}

void CCalvoraView::inputMethodEvent(QInputMethodEvent* event)
{
    TypeText(event->commitString());
    event->accept();
}

QVariant CCalvoraView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // A candidate window opens at the caret.
    if (query == Qt::ImCursorRectangle)
        return QRect(m_caretPos, QSize(m_nCharWidth, m_nLineHeight));
    return QWidget::inputMethodQuery(query);
}

void CCalvoraView::InvalidateBand(int top, int bottom)
{
    if (bottom > top)
        update(QRect(0, top, std::max(m_nClientWidth, 1), bottom - top));
}

void CCalvoraView::OnShiftShortcut()
{
    // m_lShiftAlone holds the caret offset at which a press of Shift began a selection by itself.
    // If anchor and caret are both still there, that one-byte selection was a by-product and goes;
    // any other selection stays.
    if (m_lShiftAlone != -1 && m_lAnchor == m_lShiftAlone && m_lCaret == m_lShiftAlone) {
        m_lAnchor = -1;
        update();
    }
    m_lShiftAlone = -1;
}

void CCalvoraView::OnKeyDown(int key, bool shift, bool ctrl)
{
    if (key != Qt::Key_Shift)
        m_lShiftAlone = -1;
    if (shift) {
        // An anchor already set stays, so further moves with Shift extend the same selection.
        if (m_lAnchor == -1) {
            if (key == Qt::Key_Shift)
                m_lShiftAlone = m_lCaret;
            m_lAnchor = m_lCaret;
            // The anchor byte is selected at once: show it.
            std::int64_t lineStart = 0;
            const int y = GetLineY(m_lCaret, lineStart);
            if (y >= 0)
                InvalidateBand(y, y + m_nLineHeight);
        }
    } else {
        if (m_lAnchor != -1)
            update();
        m_lAnchor = -1;
    }
    // After scrolling away, a key first brings the caret back, so the move below starts from a
    // visible place.
    if (m_nBytesPerLine != 0 && !Layout().InView(m_lCaret)) {
        MoveCaretTo(m_lCaret);
        PlaceCaret();
    }
    // Insert alone: Shift+Insert and Ctrl+Insert are the clipboard's.
    if (key == Qt::Key_Insert && !shift && !ctrl) {
        ToggleInsertMode();
        return;
    }
    // Without bytes on a line there is nowhere to move, and the line size is a divisor below.
    if (m_nBytesPerLine == 0)
        return;
    const std::int64_t page = Layout().PageBytes();
    const std::int64_t b = m_nBytesPerLine;
    const std::int64_t oldCaret = m_lCaret;
    std::int64_t bandOffset = -1;  // the line whose highlight changed
    int bandLines = 1;
    bool scrolledUp = false;
    bool scrolledDown = false;

    auto lineUpIfAbove = [&] {
        PlaceCaret();
        if (m_lCaret < m_lTop) {
            OnVScroll(ScrollCode::LineUp, 0);
            PlaceCaret();
            scrolledUp = true;
        }
    };
    auto lineDownIfBeyond = [&] {
        PlaceCaret();
        if (m_lCaret > Layout().LastShown()) {
            OnVScroll(ScrollCode::LineDown, 0);
            PlaceCaret();
            scrolledDown = true;
        }
    };

    switch (key) {
    case Qt::Key_Tab:
        m_bAsciiColumn = !m_bAsciiColumn;
        PlaceCaret();
        return;
    case Qt::Key_PageUp: {
        if (m_lCaret - page < 0)
            return;
        const std::int64_t top = m_lTop;
        // The caret follows the distance the top really moved and so keeps its row even when the
        // scroll is cut short: if the top goes from 160 to 0, a caret at 400 goes to 240.
        // OnVScroll has placed it by its old offset, hence the second PlaceCaret.
        OnVScroll(ScrollCode::PageUp, 0);
        m_lCaret -= top - m_lTop;
        PlaceCaret();
        break;
    }
    case Qt::Key_PageDown: {
        if (std::int64_t{m_lCaret} + page >= m_lDataSize)
            return;
        const std::int64_t top = m_lTop;
        OnVScroll(ScrollCode::PageDown, 0);
        m_lCaret += m_lTop - top;
        PlaceCaret();
        break;
    }
    case Qt::Key_End:
        if (ctrl) {
            m_lCaret = LastCaretPlace();
            OnVScroll(ScrollCode::Bottom, 0);
        } else {
            // With 16 bytes a line and the caret at 37 this is 37 / 16 * 16 + 15, or 47, which is
            // then cut to the last caret place if the data ends sooner.
            const std::int64_t lineEnd = std::int64_t{m_lCaret} / b * b + b - 1;
            m_lCaret = static_cast<std::int64_t>(std::min<std::int64_t>(lineEnd, LastCaretPlace()));
        }
        PlaceCaret();
        bandOffset = m_lCaret;
        break;
    case Qt::Key_Home:
        if (ctrl) {
            m_lCaret = 0;
            OnVScroll(ScrollCode::Top, 0);
        } else {
            m_lCaret = m_lCaret / b * b;
        }
        PlaceCaret();
        bandOffset = m_lCaret;
        break;
    case Qt::Key_Left:
        if (m_lCaret <= 0)
            return;
        --m_lCaret;
        lineUpIfAbove();
        // The byte that changes is the new caret's, on the line above at a line start.
        bandOffset = m_lCaret;
        bandLines = 2;
        break;
    case Qt::Key_Up:
        if (m_lCaret - b < 0)
            return;
        m_lCaret -= b;
        lineUpIfAbove();
        bandOffset = m_lCaret;
        bandLines = 2;
        break;
    case Qt::Key_Right:
        if (m_lCaret >= LastCaretPlace())
            return;
        ++m_lCaret;
        lineDownIfBeyond();
        bandOffset = oldCaret;
        bandLines = 2;
        break;
    case Qt::Key_Down:
        // Needs a byte straight below: with 40 bytes at 16 a line a caret at 30 stays, as there is
        // no byte 46, though the next line has some bytes.
        if (std::int64_t{m_lCaret} + b >= m_lDataSize)
            return;
        m_lCaret += b;
        lineDownIfBeyond();
        bandOffset = oldCaret;
        bandLines = 2;
        break;
    default:
        return;
    }

    // Only a selection being extended changes colours here. Without Shift the old highlight was
    // dealt with above, and the caret repaints its own cell.
    if (shift && bandOffset >= 0) {
        std::int64_t lineStart = 0;
        const int y = GetLineY(bandOffset, lineStart);
        if (y >= 0) {
            int top = y;
            int bottom = y + bandLines * m_nLineHeight;
            if (scrolledUp)
                bottom += m_nLineHeight;
            if (scrolledDown)
                top -= m_nLineHeight;
            InvalidateBand(top, bottom);
        }
    }
    SetScrollPos(ScrollUnitFor(m_scrollMap, m_lTop));
}

void CCalvoraView::OnChar(unsigned int nChar)
{
    // Tab has already switched the column in OnKeyDown, and its character must not be written as
    // well.
    if (nChar == 9 || m_pDocument->m_bReadOnly)
        return;
    // A pending digit belongs to the view that typed it, at the byte it was typed into.
    if (g_bNibblePending && (g_pNibbleView != this || m_lCaret != g_lNibbleOffset))
        g_bNibblePending = false;
    // In insert mode only the low digit of a byte just inserted overwrites.
    if (m_bInsertMode && (m_bAsciiColumn || !(g_bNibblePending && g_bNibbleInserted))) {
        TypeInserting(nChar);
        return;
    }
    if (m_nBytesPerLine == 0 || m_pDocument->m_lSize == 0)
        return;
    if (!Layout().InView(m_lCaret)) {
        MoveCaretTo(m_lCaret);
        PlaceCaret();
    }
    // Never write at or past the end: a caret left there comes back onto the last byte.
    if (m_lCaret >= m_pDocument->m_lSize) {
        m_lCaret = m_pDocument->m_lSize - 1;
        g_bNibblePending = false;
    }

    ByteStore& bytes = m_pDocument->m_hData;
    const std::uint8_t v = bytes.At(m_lCaret);
    const std::int64_t b = m_nBytesPerLine;
    // The smaller of the size this view last took over and the document's own, as the two can
    // differ until OnUpdate has run.
    const std::int64_t lastByte = std::min(m_lDataSize, m_pDocument->m_lSize) - 1;
    int bandTop = 0;
    int bandLines = 1;

    if (m_bAsciiColumn) {
        // The old value has to be recorded before Fill replaces it.
        RecordUndoByte(v);
        bytes.Fill(m_lCaret, 1, static_cast<std::uint8_t>(nChar & 0xFF));
        m_pDocument->JournalOverwrite(m_lCaret, 1);
    } else {
        const int d = HexDigitValue(nChar);
        if (d != -1) {
            // Both digits of a byte are one change while the first digit's
            // record is this view's last and nothing changed the bytes since;
            // otherwise the second digit is a change of its own.
            // A byte that typing inserted is one insertion with both its digits.
            UNDOREC* first = g_bNibblePending && g_pNibbleView == this && m_nUndo > 0
                                 ? &m_undo[static_cast<std::size_t>(m_nUndo - 1)]
                                 : nullptr;
            const bool firstKind = first && (g_bNibbleInserted ? first->kind == UNDO_INSERT && first->length == 1
                                                                : first->kind == UNDO_BYTE);
            // The first digit's record is stretched over the second by moving its after mark to
            // the new state. A new record would hold the half-typed byte as the value to go back
            // to.
            if (firstKind && first->offset == m_lCaret && first->after == m_pDocument->Content().current)
                first->after = m_pDocument->Content().Changed();
            else
                RecordUndoByte(v);
            const bool lowHalf = g_bNibblePending && g_bNibbleInserted;
            // In an existing byte the digit is shifted in from the right: 12 becomes 2A on A and
            // AB on B, so two digits replace it whole. An inserted byte has its first digit on the
            // left already, so only the low half changes: A0 becomes AB.
            bytes.Fill(m_lCaret, 1, static_cast<std::uint8_t>(lowHalf ? (v & 0xF0) | d : (v * 16 + d) & 0xFF));
            m_pDocument->JournalOverwrite(m_lCaret, 1);
            // The first digit leaves the caret where it is and the second moves it on, except on
            // the last byte in overwrite mode. There a third digit starts the same byte anew.
            if (!g_bNibblePending) {
                g_lNibbleOffset = m_lCaret;
                g_bNibblePending = true;
                g_bNibbleInserted = false;
                g_pNibbleView = this;
            } else {
                // In insert mode the caret goes on to the byte it stood on before.
                if (m_lCaret < lastByte || m_bInsertMode) {
                    ++m_lCaret;
                    if (m_lCaret > Layout().LastShown())
                        OnVScroll(ScrollCode::LineDown, 0);
                }
                g_bNibblePending = false;
            }
        }
    }

    // Worked out after the caret may have moved on. When the second digit ended a line, the byte
    // written and the caret are on different lines, and the band of two starts at the byte's.
    const std::int64_t caretLine = (m_lCaret - m_lTop) / b;
    const std::int64_t nibbleLine = (g_lNibbleOffset - m_lTop) / b;
    if (!m_bAsciiColumn && nibbleLine != caretLine) {
        bandTop = nibbleLine * m_nLineHeight;
        bandLines = 2;
    } else {
        bandTop = caretLine * m_nLineHeight;
    }

    // The step follows the choice of the band, which has to cover the byte just written. The paint
    // of that band also places the caret.
    if (m_bAsciiColumn && m_lCaret < lastByte) {
        ++m_lCaret;
        if (m_lCaret > Layout().LastShown())
            OnVScroll(ScrollCode::LineDown, 0);
    }
    InvalidateBand(bandTop, bandTop + bandLines * m_nLineHeight);
    m_pDocument->UpdateAllViews(this, 0);
}

// ---- scrolling and the mouse

void CCalvoraView::OnVScroll(ScrollCode code, int pos)
{
    ScrollInput in;
    in.top = m_lTop;
    in.bytesPerLine = m_nBytesPerLine;
    in.wholeLines = Layout().WholeLines();
    in.docSize = m_pDocument->m_lSize;
    in.dataSize = m_lDataSize;
    in.scroll = m_scrollMap;
    m_lTop = ScrolledTop(in, code, pos);
    SetScrollPos(ScrollUnitFor(m_scrollMap, m_lTop));
    update();
    // The caret keeps its offset while the lines move, so this finds its new row or hides it.
    // Callers that want the caret to follow change m_lCaret themselves and place it again.
    PlaceCaret();
}

void CCalvoraView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize();
}

void CCalvoraView::OnSize()
{
    // RecalcLayout overwrites the bytes per line, and ResizedTop needs the old count beside the
    // new one.
    const int oldBytesPerLine = m_nBytesPerLine;
    RecalcLayout();
    m_lTop = ResizedTop(m_lTop, oldBytesPerLine, m_nBytesPerLine, m_lDataSize);
    if (m_scrollMap.bytesPerLine != 0)
        SetScrollPos(ScrollUnitFor(m_scrollMap, m_lTop));
}

void CCalvoraView::wheelEvent(QWheelEvent* event)
{
    // Three lines a notch of 120; finer wheels and touchpads add up to a line.
    constexpr int kDeltaPerLine = 40;
    // The remainder stays for the next event: a delta of 50 scrolls one line and keeps 10, and a
    // further 30 completes the second. Division toward zero treats downward deltas the same way.
    m_nWheelDelta += event->angleDelta().y();
    const int steps = m_nWheelDelta / kDeltaPerLine;
    m_nWheelDelta -= steps * kDeltaPerLine;
    for (int i = 0; i < std::abs(steps); ++i)
        OnVScroll(steps > 0 ? ScrollCode::LineUp : ScrollCode::LineDown, 0);
    event->accept();
}

bool CCalvoraView::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel over the pane's scroll bar scrolls by lines, not by scaled bar units.
    if (watched == m_pScrollBar && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        // Keeps the bar from scrolling a second time for the same wheel turn.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CCalvoraView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_bLButtonDown = true;
    OnLButtonDown(event->modifiers() & Qt::ShiftModifier, event->position().toPoint());
}

void CCalvoraView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(m_bLButtonDown && (event->buttons() & Qt::LeftButton), event->position().toPoint());
}

void CCalvoraView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_bLButtonDown = false;
    OnLButtonUp();
}

void CCalvoraView::OnLButtonDown(bool shift, QPoint point)
{
    m_lShiftAlone = -1;
    // Shift keeps an existing anchor, or sets it at the caret before the caret goes to the click.
    if (shift) {
        if (m_lAnchor == -1)
            m_lAnchor = m_lCaret;
    } else if (m_lAnchor != -1) {
        update();
        m_lAnchor = -1;
    }
    // LastCaretPlace() + 1 is the number of caret places, so insert mode also offers the one after
    // the last byte.
    const auto hit = HitTest(Layout(), point.x(), point.y(), LastCaretPlace() + 1);
    if (!hit)
        return;
    m_bAsciiColumn = hit->asciiColumn;
    m_lCaret = hit->offset;
    if (shift)
        update();
    PlaceCaret();
    SetScrollPos(ScrollUnitFor(m_scrollMap, m_lTop));
    // A click on the offset or between the columns moves the caret but starts no drag.
    if (hit->area == HitArea::OffsetField || hit->area == HitArea::Separator)
        return;
    m_bCaptured = true;
    if (!m_bCaretHidden) {
        HideCaret();
        m_bCaretHidden = true;
    }
}

void CCalvoraView::DragTo(int x, int y)
{
    // The first move of a drag anchors at the byte that was pressed, where OnLButtonDown put the
    // caret.
    if (m_lAnchor == -1)
        m_lAnchor = m_lCaret;
    if (const auto hit = HitTest(Layout(), x, y, LastCaretPlace() + 1)) {
        m_bAsciiColumn = hit->asciiColumn;
        m_lCaret = hit->offset;
    }
    update();
    PlaceCaret();
    // Back on the starting byte there is no selection. The anchor is not lost, as the next call
    // sets it again from the caret, which stands on that byte.
    if (m_lCaret == m_lAnchor)
        m_lAnchor = -1;
    SetScrollPos(ScrollUnitFor(m_scrollMap, m_lTop));
}

void CCalvoraView::OnMouseMove(bool leftDown, QPoint point)
{
    if (!leftDown || !m_bPainted || !m_bCaptured)
        return;
    if (!m_bCaretHidden) {
        HideCaret();
        m_bCaretHidden = true;
    }
    // Kept for OnDragTick, which goes on scrolling while the mouse rests outside and sends no more
    // moves.
    m_dragPoint = point;
    if (point.y() >= m_rectClient.top() && point.y() <= m_rectClient.bottom() + 1) {
        m_dragTimer.stop();
        DragTo(point.x(), point.y());
        return;
    }
    // Beyond the top or bottom edge: scroll for as long as the button is held there.
    if (!m_dragTimer.isActive()) {
        // The first line scrolls at once, not one interval later.
        OnDragTick();
        m_dragTimer.start();
    }
}

void CCalvoraView::OnDragTick()
{
    const QPoint p = m_dragPoint;
    const int bottom = m_rectClient.bottom() + 1;
    if (!m_bLButtonDown || (p.y() >= m_rectClient.top() && p.y() <= bottom)) {
        m_dragTimer.stop();
        return;
    }
    const bool below = p.y() > bottom;
    // Scrolling comes before the hit test, so the edge row that DragTo looks up is the line just
    // brought in. The pointer itself lies outside the lines, so the edge is passed in place of its
    // y.
    OnVScroll(below ? ScrollCode::LineDown : ScrollCode::LineUp, 0);
    DragTo(p.x(), below ? bottom : m_rectClient.top());
    // Draws at once, where update() would wait for the event loop, so each step shows before the
    // next tick.
    repaint();
}

void CCalvoraView::OnLButtonUp()
{
    m_dragTimer.stop();
    m_bCaptured = false;
    if (m_bCaretHidden) {
        ShowCaret();
        m_bCaretHidden = false;
        // Has the last word: it hides the caret again if its byte is out of view.
        PlaceCaret();
    }
}

void CCalvoraView::OnNextPane()
{
    // A view without a frame ignores the command.
    if (auto* frame = CHexFrame::FrameOf(this))
        frame->ActivateNextPane(this, true);
}

void CCalvoraView::OnPrevPane()
{
    if (auto* frame = CHexFrame::FrameOf(this))
        frame->ActivateNextPane(this, false);
}
