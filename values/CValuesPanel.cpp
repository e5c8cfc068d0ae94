// SPDX-License-Identifier: GPL-3.0-or-later
#include "values/CValuesPanel.h"

#include "app/CCalvoraApp.h"
#include "app/CMainFrame.h"
#include "app/Settings.h"
#include "doc/CCalvoraDoc.h"
#include "platform/Clipboard.h"
#include "values/ChecksumRun.h"
#include "view/CCalvoraView.h"
#include "view/Selection.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The order here is the order of the digest rows, of m_digests and of the results that
// OnChecksumsDone copies into the fields, so the three are matched by index alone. The list must
// hold kDigestKindCount entries, because the constructor and CopyText loop up to that count.
constexpr DigestKind kDigestKinds[] = {DigestKind::Crc32, DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256};

// The tab order within the panel: the rows, then the other controls; Tab
// from the last comes back to the first.
class PanelContents : public QWidget {
public:
    // Filled by the panel's constructor in the order the controls are built. The pointers are
    // borrowed: the widgets belong to Qt's parent tree.
    std::vector<QWidget*> m_chain;
    QScrollArea* m_pScroll = nullptr;

protected:
    // Walks m_chain in a circle from the focused widget, passing over what is disabled or hidden
    // and the radio button that is not checked, so the byte order counts as one stop. At most n
    // steps are taken, so a chain with nothing to focus ends in false instead of looping.
    bool focusNextPrevChild(bool next) override
    {
        const auto n = static_cast<int>(m_chain.size());
        const auto here = std::find(m_chain.begin(), m_chain.end(), focusWidget());
        // When the focus is on none of the chain's widgets, the start lies just outside: -1 going
        // forward becomes 0, the first entry, and 0 going backward becomes n - 1, the last.
        int at = here == m_chain.end() ? (next ? -1 : 0) : static_cast<int>(here - m_chain.begin());
        for (int step = 0; step < n; ++step) {
            // Adding n before the remainder keeps the index from going negative: with n = 10,
            // stepping back from 0 gives (0 - 1 + 10) % 10 = 9.
            at = ((next ? at + 1 : at - 1) + n) % n;
            QWidget* w = m_chain[static_cast<std::size_t>(at)];
            const auto* radio = qobject_cast<QRadioButton*>(w);
            if (w->isEnabled() && w->isVisible() && (!radio || radio->isChecked())) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                if (m_pScroll)
                    m_pScroll->ensureWidgetVisible(w);
                return true;
            }
        }
        return false;
    }
};

// The value column holds this many characters of the fixed font: every
// number row, an MD5, and a SHA-1 or SHA-256 in two lines.
constexpr int kValueColumnChars = 32;

// A digest in the fixed font, wrapped anywhere onto as many lines as the
// value column's width needs, so that no digest widens the panel or hides.
class DigestText : public QPlainTextEdit {
public:
    // The length is the number of hex digits the finished digest will have. The height is worked
    // out from it and not from the current text, so the row keeps its size while the field is
    // empty.
    DigestText(int length, QWidget* parent) : QPlainTextEdit(parent), m_length(length)
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::StrongFocus);
        setTabChangesFocus(true);
        setFrameShape(QFrame::NoFrame);
        setWordWrapMode(QTextOption::WrapAnywhere);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The margin must be the same kMargin that heightForWidth and sizeHint count in, or the
        // last line of a wrapped digest could be cut off with the scroll bars switched off.
        document()->setDocumentMargin(kMargin);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // Divides the digits by how many fit on one line, rounding up. With room for 32 digits, a
    // 40-digit digest takes (40 + 31) / 32 = 2 lines and a 32-digit one takes 63 / 32 = 1. At
    // least one digit per line is assumed, so a very narrow width cannot lead to a division by
    // zero.
    int heightForWidth(int width) const override
    {
        const QFontMetricsF metrics(font());
        const int perLine = std::max(1, static_cast<int>((width - 2 * kMargin) / metrics.horizontalAdvance(u'0')));
        const int lines = (m_length + perLine - 1) / perLine;
        return static_cast<int>(std::ceil(lines * metrics.lineSpacing())) + 2 * kMargin + 1;
    }
    QSize sizeHint() const override
    {
        // The extra pixel keeps rounding from leaving room for one digit too few, which would push
        // a 32-digit digest onto a second line.
        const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(u'0') * kValueColumnChars)) +
                          2 * kMargin + 1;
        return {width, heightForWidth(width)};
    }
    // The small width lets the column shrink below the preferred size; the height is the one that
    // belongs to the preferred width, since a height for the tiny width would be very large.
    QSize minimumSizeHint() const override { return {4 * kMargin, heightForWidth(sizeHint().width())}; }

private:
    static constexpr int kMargin = 2;
    int m_length;
};

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

// Builds the controls from top to bottom: value rows, byte order, message, region heading,
// digests, progress and buttons. The order matters twice, since it sets both the grid line and the
// place in the tab chain. ShowChecksumState comes last because it touches the progress bar, the
// buttons and the heading.
CValuesPanel::CValuesPanel(CMainFrame* frame) : QDockWidget(QStringLiteral("Values"), frame), m_pFrame(frame)
{
    setObjectName(QStringLiteral("values"));
    setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);

    // One grid for everything, so that every value starts at the same place.
    auto* contents = new PanelContents;
    auto* grid = new QGridLayout(contents);
    grid->setVerticalSpacing(2);
    int line = 0;
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Adds a labelled field on the next grid line and appends it to the tab chain. The label is
    // aligned to the top so that it stands beside the first line of a digest that wraps.
    const auto addRow = [&](const QString& name, QWidget* field) {
        field->setObjectName(name);
        field->setAccessibleName(name);
        field->setFont(fixed);
        auto* label = new QLabel(name, contents);
        label->setBuddy(field);
        grid->addWidget(label, line, 0, Qt::AlignTop);
        grid->addWidget(field, line++, 1);
        contents->m_chain.push_back(field);
    };
    // For widgets that span both columns. These do not enter the tab chain here; the radio buttons
    // and push buttons inside them are appended separately.
    const auto addWide = [&](QWidget* widget) { grid->addWidget(widget, line++, 0, 1, 2); };
    for (int i = 0; i < kValueRowCount; ++i) {
        const auto row = static_cast<ValueRow>(i);
        auto* field = new QLineEdit(contents);
        field->setFrame(false);
        field->setReadOnly(!RowEditable(row));
        addRow(QString::fromLatin1(RowName(row)), field);
        connect(field, &QLineEdit::returnPressed, this, [this, row] { WriteRow(row); });
        // textEdited comes from the user's typing and not from setText, so an error message goes
        // at the next keystroke but survives ShowRows refilling the fields.
        connect(field, &QLineEdit::textEdited, this, [this] { SetMessage({}); });
        m_fields[static_cast<std::size_t>(i)] = field;
    }

    auto* orderBox = new QWidget(contents);
    auto* order = new QHBoxLayout(orderBox);
    order->setContentsMargins(0, 0, 0, 0);
    m_pLittle = new QRadioButton(QStringLiteral("Little endian"), orderBox);
    m_pBig = new QRadioButton(QStringLiteral("Big endian"), orderBox);
    // Checked before the toggled signal is connected, so this does not call Refresh on a panel
    // that is only half built.
    m_pLittle->setChecked(true);
    order->addWidget(m_pLittle);
    order->addWidget(m_pBig);
    order->addStretch();
    addWide(orderBox);
    // The two buttons share a parent and so exclude each other, which means this one signal
    // reports a change in either direction. An unforced refresh is enough, as the order is part of
    // the key that Refresh compares.
    connect(m_pBig, &QRadioButton::toggled, this, [this](bool big) {
        m_order = big ? ByteOrder::Big : ByteOrder::Little;
        Refresh(false);
    });
    contents->m_chain.push_back(m_pLittle);
    contents->m_chain.push_back(m_pBig);

    m_pMessage = new QLabel(contents);
    m_pMessage->setObjectName(QStringLiteral("message"));
    m_pMessage->setWordWrap(true);
    addWide(m_pMessage);

    m_pRegion = new QLabel(contents);
    m_pRegion->setWordWrap(true);
    addWide(m_pRegion);
    for (int i = 0; i < kDigestKindCount; ++i) {
        const DigestKind kind = kDigestKinds[i];
        auto* field = new DigestText(DigestHexLength(kind), contents);
        addRow(QString::fromLatin1(DigestName(kind)), field);
        m_digests[static_cast<std::size_t>(i)] = field;
    }
    m_pProgress = new QProgressBar(contents);
    m_pProgress->setRange(0, 1000);
    m_pProgress->setTextVisible(false);
    m_pProgress->setAccessibleName(QStringLiteral("Checksum progress"));
    // Its place stays when it goes, so the buttons below never jump.
    QSizePolicy keep = m_pProgress->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_pProgress->setSizePolicy(keep);
    m_pProgress->setVisible(false);
    addWide(m_pProgress);

    auto* buttonBox = new QWidget(contents);
    auto* buttons = new QHBoxLayout(buttonBox);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_pCompute = new QPushButton(QStringLiteral("Compute"), buttonBox);
    m_pStop = new QPushButton(QStringLiteral("Stop"), buttonBox);
    m_pCopy = new QPushButton(QStringLiteral("Copy"), buttonBox);
    for (QPushButton* button : {m_pCompute, m_pStop, m_pCopy}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
        contents->m_chain.push_back(button);
    }
    buttons->addStretch();
    addWide(buttonBox);
    // The line after the last widget takes the spare height, which keeps the rows together at the
    // top of a tall panel.
    grid->setRowStretch(line, 1);
    grid->setColumnStretch(1, 1);
    connect(m_pCompute, &QPushButton::clicked, this, [this] {
        m_bWanted = true;
        StartChecksums();
    });
    connect(m_pStop, &QPushButton::clicked, this, [this] {
        m_bWanted = false;
        StopChecksums();
    });
    connect(m_pCopy, &QPushButton::clicked, this, &CValuesPanel::OnCopy);

    for (std::size_t i = 0; i + 1 < contents->m_chain.size(); ++i)
        setTabOrder(contents->m_chain[i], contents->m_chain[i + 1]);
    // The filter is needed on the widgets themselves, since that is where the focus and key events
    // arrive; eventFilter tells value rows from the rest.
    for (QWidget* w : contents->m_chain)
        w->installEventFilter(this);

    auto* scroll = new QScrollArea(this);
    // The contents follow the width of the scroll area, so the digests wrap anew when the panel is
    // resized and no horizontal scroll bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(contents);
    contents->m_pScroll = scroll;
    setWidget(scroll);
    ShowChecksumState();
}

// The run's workers are joined before the panel's widgets go.
CValuesPanel::~CValuesPanel() { m_run.reset(); }

// True when the focus is on a descendant of the panel; focus on the dock widget itself does not
// count.
bool CValuesPanel::HasFocusInside() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && isAncestorOf(focus);
}

// Hides the panel only if it is visible and has the focus inside. A panel that is visible but
// without focus is raised and given the focus instead, so a second call is then needed to hide it.
// Handing the focus back to the view is left to hideEvent.
void CValuesPanel::Toggle()
{
    if (isVisible() && HasFocusInside()) {
        hide();
        return;
    }
    show();
    raise();
    if (isFloating())
        activateWindow();
    Refresh(true);
    Field(ValueRow::Binary)->setFocus(Qt::ShortcutFocusReason);
}

// Does nothing without an active view. A floating panel is a window of its own, so the main frame
// has to be activated before the view can receive the keyboard.
void CValuesPanel::GiveFocusToView()
{
    if (CCalvoraView* view = m_pFrame->ActiveView()) {
        if (isFloating())
            m_pFrame->activateWindow();
        view->setFocus(Qt::OtherFocusReason);
    }
}

bool CValuesPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The editing keys act on the field's text, not through the frame's
        // shortcuts on the document; the field takes those it knows itself.
        auto* key = static_cast<QKeyEvent*>(event);
        if (qobject_cast<QLineEdit*>(watched) && key->key() == Qt::Key_Backspace) {
            // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary key press to
            // the field instead of triggering a matching shortcut.
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving a field shows the bytes' value again, whatever was typed;
        // a context menu or another program's window is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Finds which value row lost the focus; for a digest, radio button or push button the
        // search ends at end() and nothing is restored. The event still goes on to the widget, as
        // the filter does not consume it.
        const auto row = std::find(m_fields.begin(), m_fields.end(), watched);
        if (row != m_fields.end() && (*row)->isModified() && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason) {
            (*row)->setModified(false);
            (*row)->setText(FromUtf8(m_texts[static_cast<std::size_t>(row - m_fields.begin())]));
            (*row)->setCursorPosition(0);
        }
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Moving the focus to the view makes the field lose it, and the FocusOut branch then puts
        // the old value back, so Escape also discards what was typed.
        GiveFocusToView();
        return true;
    }
    return QDockWidget::eventFilter(watched, event);
}

// Catches Escape when it reaches the panel itself, for instance with the focus on a widget that is
// not in the tab chain and so has no event filter.
void CValuesPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        GiveFocusToView();
        return;
    }
    QDockWidget::keyPressEvent(event);
}

void CValuesPanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    // The stored dock size is applied once, on the first show after ApplySettings asked for it;
    // later shows leave alone the size the user has chosen.
    if (m_bPlaceDock) {
        m_bPlaceDock = false;
        PlaceDock();
    }
    FitFrame();
    Refresh(true);
}

// Moves and sizes the floating panel so that its whole frame fits the screens. PlaceWindow works
// on the outer rectangle while setGeometry takes the inner one, so the border is added to the
// minimum size and taken off the result. An outer width of 316 around an inner 300 gives a border
// of 16, and a placed width of 400 becomes an inner 384.
void CValuesPanel::FitFloating(const QRect& frame)
{
    const QRect inner = geometry();
    const QSize border(frame.width() - inner.width(), frame.height() - inner.height());
    const QSize least = minimumSizeHint() + border;
    const ScreenRect placed =
        PlaceWindow({frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()},
                    ScreenAreas(), {0, 0, frame.width(), frame.height()}, {0, 0, least.width(), least.height()});
    const QRect fitted(placed.x + inner.x() - frame.x(), placed.y + inner.y() - frame.y(),
                       placed.width - border.width(), placed.height - border.height());
    // Skipping an unchanged rectangle avoids needless move and resize events, which would come
    // back through FitFrame.
    if (fitted != inner)
        setGeometry(fitted);
}

void CValuesPanel::moveEvent(QMoveEvent* event)
{
    QDockWidget::moveEvent(event);
    FitFrame();
}

void CValuesPanel::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    FitFrame();
}

// Runs the second fit that ApplySettings asks for. It is tried from the show, move and resize
// events, because the border appears at no fixed moment; as long as the frame equals the inner
// rectangle there is no border yet, and the request stays pending.
void CValuesPanel::FitFrame()
{
    if (!m_bFitFrame || !isFloating() || !isVisible() || frameGeometry() == geometry())
        return;
    // Cleared before the fit, because setGeometry can send move and resize events that lead
    // straight back here.
    m_bFitFrame = false;
    FitFloating(frameGeometry());
}

// Gives a docked panel its stored extent: a height in the top or bottom area, a width at the
// sides. An extent of 0 means none was stored; the height is then left as it is and the width
// falls back to the size hint.
void CValuesPanel::PlaceDock()
{
    if (isFloating())
        return;
    const Qt::DockWidgetArea area = m_pFrame->dockWidgetArea(this);
    if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea) {
        if (m_nDockExtent > 0)
            m_pFrame->resizeDocks({this}, {m_nDockExtent}, Qt::Vertical);
        return;
    }
    // Beside the document windows, never more than a third of the frame.
    const int wanted = m_nDockExtent > 0 ? m_nDockExtent : sizeHint().width();
    // The minimum width wins over the third. In a frame 1500 wide the limit is 500, so a stored
    // 620 becomes 500; in one 900 wide the third is 300, but a minimum of 340 raises the limit to
    // 340.
    const int most = std::max(m_pFrame->width() / 3, minimumSizeHint().width());
    m_pFrame->resizeDocks({this}, {std::min(wanted, most)}, Qt::Horizontal);
}

void CValuesPanel::hideEvent(QHideEvent* event)
{
    // A minimised main window hides its children too; that stops nothing.
    if (!event->spontaneous()) {
        // Read before StopChecksums, which disables the Stop button and could thereby move the
        // focus.
        const bool hadFocus = HasFocusInside();
        m_bWanted = false;
        StopChecksums();
        // Makes the next Refresh do its work even if caret, size and order are the same as before
        // the panel was hidden.
        m_bKeyValid = false;
        if (hadFocus)
            GiveFocusToView();
    }
    QDockWidget::hideEvent(event);
}

// Checking a button that was unchecked fires the toggled handler, which sets m_order and
// refreshes. The assignment afterwards covers the case where the button was already checked and no
// signal came.
void CValuesPanel::SetOrder(ByteOrder order)
{
    (order == ByteOrder::Big ? m_pBig : m_pLittle)->setChecked(true);
    m_order = order;
}

void CValuesPanel::ApplySettings(const ValuesSettings& s)
{
    SetOrder(s.m_bBigEndian ? ByteOrder::Big : ByteOrder::Little);
    const auto area = static_cast<Qt::DockWidgetArea>(s.m_nArea);
    // Docked first even when it is to float, so that the panel has an area to return to.
    m_pFrame->addDockWidget(area, this);
    if (s.m_bFloating) {
        setFloating(true);
        // Onto a screen, as the main window's stored place is; again with
        // its border once the window system has given it one.
        if (s.m_nWidth > 0 && s.m_nHeight > 0) {
            setGeometry(s.m_nLeft, s.m_nTop, s.m_nWidth, s.m_nHeight);
            // No border is known yet, so the inner rectangle stands in for the frame and the
            // border counts as 0; m_bFitFrame then asks for the second fit.
            FitFloating(geometry());
            m_bFitFrame = true;
        }
    } else {
        const bool across = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
        // Sized once shown, when the frame has its own size.
        m_nDockExtent = across ? s.m_nHeight : s.m_nWidth;
        m_bPlaceDock = !isVisible();
        if (isVisible())
            PlaceDock();
    }
}

void CValuesPanel::StoreSettings(ValuesSettings& s) const
{
    // isHidden looks at the panel's own state, so a panel that is open in a main window not
    // currently visible is still stored as shown.
    s.m_bShown = !isHidden();
    s.m_bBigEndian = m_order == ByteOrder::Big;
    s.m_bFloating = isFloating();
    if (const Qt::DockWidgetArea area = m_pFrame->dockWidgetArea(const_cast<CValuesPanel*>(this));
        area != Qt::NoDockWidgetArea)
        s.m_nArea = static_cast<int>(area);
    // Width and height are stored in both states, and ApplySettings picks the one that suits the
    // dock area. The position is written only for a floating panel, so a docked one leaves the
    // stored place untouched.
    const QRect r = geometry();
    if (isFloating()) {
        s.m_nLeft = r.left();
        s.m_nTop = r.top();
    }
    s.m_nWidth = r.width();
    s.m_nHeight = r.height();
}

QString CValuesPanel::Message() const { return m_pMessage->text(); }

QString CValuesPanel::Heading() const { return m_pRegion->text(); }

void CValuesPanel::SetMessage(const QString& text)
{
    if (m_pMessage->text() != text)
        m_pMessage->setText(text);
}

// m_run has three states: null when nothing was started or it was dropped, present and unfinished
// while computing, and present and finished while its digests are on show.
bool CValuesPanel::Computing() const { return m_run && !m_run->Finished(); }

void CValuesPanel::Refresh() { Refresh(false); }

// Compares a key of everything the panel shows with the last one and returns early if nothing
// differs, which keeps frequent calls cheap. Callers pass force when the key must not decide, as
// after a write or when a run reports itself stale. A hidden panel does nothing and catches up in
// showEvent.
void CValuesPanel::Refresh(bool force)
{
    if (isHidden())
        return;
    CCalvoraView* view = m_pFrame->ActiveView();
    Key key;
    if (view) {
        CCalvoraDoc* doc = view->GetDocument();
        key = {view, doc->Content().current, doc->m_lSize, view->m_lCaret, view->m_lAnchor, doc->m_bReadOnly, m_order};
    }
    // Set here as well for the case without a view, so that a change of byte order is still
    // noticed then.
    key.order = m_order;
    if (!force && m_bKeyValid && key == m_key && m_pView == view)
        return;
    m_key = key;
    m_pView = view;
    m_bKeyValid = true;
    ShowRows(view);
    if (!view) {
        FollowRegion(nullptr, 0, 0, false);
        return;
    }
    CCalvoraDoc* doc = view->GetDocument();
    if (auto range = SelectedRange(view->m_lAnchor, view->m_lCaret)) {
        // The selection is cut to the document: in 100 bytes, a selection from 90 to 120 becomes
        // start 90, end 100, length 10. The start is clamped first because it is the lower bound
        // for the end, and std::clamp needs that bound not to exceed the upper one.
        const std::int64_t start = std::clamp<std::int64_t>(range->start, 0, doc->m_lSize);
        const std::int64_t end = std::clamp(range->end, start, doc->m_lSize);
        FollowRegion(doc, start, end - start, true);
    } else {
        FollowRegion(doc, 0, doc->m_lSize, false);
    }
}

// Decodes the bytes at the caret into m_texts and copies those into the fields. m_texts is also
// the source for CopyText and for restoring a field that loses the focus, so it is refilled even
// for a row whose field is skipped below.
void CValuesPanel::ShowRows(CCalvoraView* view)
{
    if (!view) {
        for (QLineEdit* field : m_fields) {
            field->clear();
            field->setEnabled(false);
        }
        m_texts = {};
        return;
    }
    CCalvoraDoc* doc = view->GetDocument();
    const std::int64_t caret = view->m_lCaret;
    std::array<std::uint8_t, kValueBytesNeeded> bytes{};
    std::size_t n = 0;
    // On the last byte n is 1, and at the end of the file it stays 0, so DecodeRows gets just the
    // bytes that exist and not the zeros that fill the rest of the array.
    if (caret >= 0 && caret < doc->m_lSize) {
        n = static_cast<std::size_t>(std::min<std::int64_t>(kValueBytesNeeded, doc->m_lSize - caret));
        doc->m_hData.Read(caret, std::span(bytes).first(n));
    }
    std::optional<SelectionSpan> selection;
    if (auto range = SelectedRange(view->m_lAnchor, view->m_lCaret))
        selection = SelectionSpan{range->start, std::int64_t{range->end} - range->start};
    DecodeRows({bytes.data(), n}, m_order, selection, m_texts);
    for (int i = 0; i < kValueRowCount; ++i) {
        QLineEdit* field = m_fields[static_cast<std::size_t>(i)];
        field->setEnabled(true);
        field->setReadOnly(!RowEditable(static_cast<ValueRow>(i)) || doc->m_bReadOnly);
        // What the user is typing stays until Enter or another field.
        if (field->hasFocus() && field->isModified())
            continue;
        const QString text = FromUtf8(m_texts[static_cast<std::size_t>(i)]);
        // Setting the same text again would throw away the user's cursor position and selection in
        // the field. After a real change the cursor goes to the start so that the beginning of a
        // long value is visible.
        if (field->text() != text) {
            field->setText(text);
            field->setCursorPosition(0);
        }
    }
}

// Parses the typed text into bytes and overwrites as many at the caret; the file's size does not
// change. The checks and the undo record come before the write, so each early return leaves the
// bytes as they were, and the typed text stays in the field to be corrected.
void CValuesPanel::WriteRow(ValueRow row)
{
    QLineEdit* field = Field(row);
    CCalvoraView* view = m_pFrame->ActiveView();
    // Enter on a value the user did not type changes nothing.
    if (!view || !RowEditable(row) || !field->isModified())
        return;
    CCalvoraDoc* doc = view->GetDocument();
    const QString name = QString::fromLatin1(RowName(row));
    if (doc->m_bReadOnly) {
        SetMessage(QStringLiteral("The file is read-only."));
        return;
    }
    const QByteArray text = field->text().toUtf8();
    const ParsedValue value = ParseRow(row, {text.constData(), static_cast<std::size_t>(text.size())}, m_order);
    if (!value.error.empty()) {
        SetMessage(QStringLiteral("%1: %2.").arg(name, FromUtf8(value.error)));
        return;
    }
    const auto n = static_cast<std::int64_t>(value.bytes.size());
    const std::int64_t caret = view->m_lCaret;
    // The value may end exactly at the end of the file. With 100 bytes and a 4-byte value, a caret
    // at 96 passes and one at 97 is refused. A value longer than the file makes the right side
    // negative, which refuses every caret.
    if (caret < 0 || caret > doc->m_lSize - n) {
        SetMessage(n == 1 ? QStringLiteral("%1: the byte would run past the end of the file.").arg(name)
                          : QStringLiteral("%1: the %2 bytes would run past the end of the file.").arg(name).arg(n));
        return;
    }
    // Typing's order: caret on the change, record, write, journal, repaint, notify.
    view->MoveCaretTo(caret);
    if (view->RecordUndo(n, UNDO_BLOCK) != 0) {
        SetMessage(QStringLiteral("%1: no memory to record the change.").arg(name));
        return;
    }
    doc->m_hData.Overwrite(caret, value.bytes);
    doc->JournalOverwrite(caret, n);
    // A first hex digit pending on these bytes no longer goes with them.
    if (g_bNibblePending && g_lNibbleOffset >= caret && g_lNibbleOffset < caret + n)
        g_bNibblePending = false;
    view->update();
    view->PlaceCaret();
    doc->UpdateAllViews(view, 0);
    // Must come before the refresh: the field still has the focus, and ShowRows skips a focused
    // field that is marked as modified, so the value decoded from the new bytes would not appear.
    field->setModified(false);
    SetMessage({});
    Refresh(true);
}

// Decides what happens to the checksums when the document, selection or bytes may have changed. A
// run that still matches is kept, with its progress or results, so moving the caret without a
// selection does not start the work over. Otherwise the old digests are cleared, and a new run
// starts if the region is small or the user's request still holds.
void CValuesPanel::FollowRegion(CCalvoraDoc* doc, std::int64_t start, std::int64_t length, bool selection)
{
    if (m_run && m_run->Matches(doc, start, length)) {
        // The same bytes, now the selection or now the whole file.
        m_bRegionIsSelection = selection;
        ShowChecksumState();
        return;
    }
    // The whole file stays the same region when its length changes.
    const bool sameRegion = doc && m_pRegionDoc == doc && m_lRegionLength >= 0 &&
                            (selection ? m_bRegionIsSelection && m_lRegionStart == start && m_lRegionLength == length
                                       : !m_bRegionIsSelection);
    if (!sameRegion)
        m_bWanted = false;
    m_run.reset();
    for (QPlainTextEdit* field : m_digests)
        field->clear();
    m_pRegionDoc = doc;
    m_lRegionStart = start;
    // A length of -1 marks that there is no region, which keeps it apart from an empty file with
    // length 0.
    m_lRegionLength = doc ? length : -1;
    m_bRegionIsSelection = selection;
    // A change to the bytes starts again what was under way or wanted.
    if (doc && (length < kComputeAtOnceBelow || m_bWanted))
        StartChecksums();
    else
        ShowChecksumState();
}

// Drops the current run and its digests before starting another on the stored region. The signals
// are connected before Start, so none sent early is lost.
void CValuesPanel::StartChecksums()
{
    m_run.reset();
    for (QPlainTextEdit* field : m_digests)
        field->clear();
    if (!m_pRegionDoc || m_lRegionLength < 0) {
        ShowChecksumState();
        return;
    }
    m_run = std::make_unique<ChecksumRun>(m_pRegionDoc, m_lRegionStart, m_lRegionLength, kDigestKinds);
    connect(m_run.get(), &ChecksumRun::progressed, this, [this] {
        if (m_run)
            m_pProgress->setValue(static_cast<int>(m_run->Progress() * 1000));
    });
    connect(m_run.get(), &ChecksumRun::finished, this, &CValuesPanel::OnChecksumsDone);
    // Not from within the run's own signal: the refresh replaces the run.
    connect(m_run.get(), &ChecksumRun::stale, this, [this] { Refresh(true); }, Qt::QueuedConnection);
    // On failure the run is dropped, which leaves the panel in the same state as before Compute,
    // with that button enabled for another try.
    if (!m_run->Start()) {
        m_run.reset();
        SetMessage(QStringLiteral("The checksums cannot be computed: the system has no threads or memory to spare."));
    }
    ShowChecksumState();
}

// Only an unfinished run is dropped. A finished one stays with its digests, so hiding the panel
// does not discard results already computed.
void CValuesPanel::StopChecksums()
{
    if (m_run && !m_run->Finished()) {
        m_run.reset();
        for (QPlainTextEdit* field : m_digests)
            field->clear();
    }
    ShowChecksumState();
}

void CValuesPanel::OnChecksumsDone()
{
    const std::vector<std::string> results = m_run->Results();
    for (std::size_t i = 0; i < results.size() && i < m_digests.size(); ++i) {
        m_digests[i]->setPlainText(FromUtf8(results[i]));
    }
    ShowChecksumState();
}

// Derives the progress bar, the buttons and the heading from m_run and the region, so it has to be
// called after a change to either. Compute is available when there is a region and no run, Stop
// while one is running.
void CValuesPanel::ShowChecksumState()
{
    const bool running = Computing();
    const bool done = m_run && m_run->Finished();
    const bool region = m_pRegionDoc && m_lRegionLength >= 0;
    m_pProgress->setVisible(running);
    if (running)
        m_pProgress->setValue(static_cast<int>(m_run->Progress() * 1000));
    m_pCompute->setEnabled(region && !running && !done);
    m_pStop->setEnabled(running);
    QString text;
    if (region) {
        text = (m_bRegionIsSelection ? QStringLiteral("Checksums of the selection, %1 bytes")
                                     : QStringLiteral("Checksums of the whole file, %1 bytes"))
                   .arg(m_lRegionLength);
        if (!running && !done)
            text += QStringLiteral(": press Compute");
    } else {
        text = QStringLiteral("Checksums: no document");
    }
    if (m_pRegion->text() != text)
        m_pRegion->setText(text);
}

// Writes one line per value, with name and value separated by a tab. Rows without a value are left
// out, and so are digests that are not computed yet. The wrapping of a digest is display only, so
// toPlainText returns it as a single line.
QString CValuesPanel::CopyText() const
{
    QString text = QStringLiteral("Byte order\t%1\n")
                       .arg(m_order == ByteOrder::Big ? QStringLiteral("Big endian") : QStringLiteral("Little endian"));
    // The bytes' values, never what is being typed over one.
    for (int i = 0; i < kValueRowCount; ++i)
        if (const QString value = FromUtf8(m_texts[static_cast<std::size_t>(i)]); !value.isEmpty())
            text += QStringLiteral("%1\t%2\n").arg(QString::fromLatin1(RowName(static_cast<ValueRow>(i))), value);
    for (int i = 0; i < kDigestKindCount; ++i)
        if (const QString value = m_digests[static_cast<std::size_t>(i)]->toPlainText(); !value.isEmpty())
            text += QStringLiteral("%1\t%2\n").arg(QString::fromLatin1(DigestName(kDigestKinds[i])), value);
    return text;
}

void CValuesPanel::OnCopy() { PutClipboardText(CopyText()); }
