#pragma once

#include "platform/CmdTarget.h"
#include "view/ScrollMath.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <string>

class CCalvoraDoc;
class CHexFrame;
class QPainter;
struct CPrintInfo;
class QScrollBar;
struct HexLayout;

// The pending first hex digit of typing, shared by every view.
extern bool g_bNibblePending;
extern std::int32_t g_lNibbleOffset;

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
    void RecalcLayout();
    void ShowFileSize();

    void PlaceCaret();
    void MoveCaretTo(std::int32_t lOffset);
    // The y of the shown line holding lOffset (and that line's start), or -1.
    int GetLineY(std::int32_t lOffset, std::int32_t& lLineStart) const;
    bool IsLineSelected(std::int32_t lLineStart) const;

    void OnKeyDown(int key, bool shift, bool ctrl);
    void OnChar(unsigned int nChar);
    void OnVScroll(ScrollCode code, int pos);
    void OnLButtonDown(bool shift, QPoint point);
    void OnMouseMove(bool leftDown, QPoint point);
    void OnLButtonUp();
    void DragTo(int x, int y);

    void OnNextPane();
    void OnPrevPane();

    void OnFilePrint();
    void OnFilePrintPreview();
    bool OnPreparePrinting(CPrintInfo& info);
    void OnBeginPrinting(QPainter& painter, CPrintInfo& info);
    void OnPrint(QPainter& painter, CPrintInfo& info);
    void OnEndPrinting(QPainter& painter, CPrintInfo& info);

    // Whether the caret block is on screen (it may be in its blink's dark phase).
    bool CaretShown() const { return m_bHasCaret && m_caretShown; }

    std::int32_t m_lTop = 0;
    std::int32_t m_lDataSize = -1;
    std::int32_t m_lCaret = 0;
    bool m_bAsciiColumn = false;
    int m_nClientWidth = 0;
    int m_nLineHeight = 0;
    int m_nCharWidth = 0;
    int m_nBytesPerLine = 0;
    std::int32_t m_lAnchor = -1;
    int m_nScrollScale = 1;
    QRect m_rectClient;
    QFont m_hFont;
    bool m_bOwnFont = true;
    bool m_bHasCaret = false;
    bool m_bPainted = false;
    bool m_bCaretHidden = false;
    // The page geometry of the last print job or preview.
    int m_nPrintLines = 0;
    int m_nPrintBytesPerLine = 0;
    std::int32_t m_lPrintPageBytes = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void OnDraw(QPainter& painter);
    void DrawLine(QPainter& painter, const std::string& line, std::int32_t lLineStart, int y);
    void OnSize();
    HexLayout Layout() const;
    void SetScrollPos(int pos);
    void InvalidateBand(int top, int bottom);
    void OnDragTick();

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
    bool m_bExactAdvance = true;
    int m_nAscent = 0;
};
