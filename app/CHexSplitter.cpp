// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CHexSplitter.h"

#include "app/CHexFrame.h"
#include "doc/CCalvoraDoc.h"
#include "view/CCalvoraView.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>

// The grip above the first pane's scroll bar that is dragged down to split.
class SplitBox : public QWidget {
public:
    explicit SplitBox(CHexSplitter* owner) : QWidget(owner), m_owner(owner)
    {
        setCursor(Qt::SplitVCursor);
        setFixedHeight(7);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Dark));
        // Qt draws a one-pixel outline one pixel beyond the given width and height, so the
        // rectangle is reduced to keep the right and bottom edges visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        m_band = new QRubberBand(QRubberBand::Line, m_owner);
        Track(e);
        m_band->show();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_band)
            Track(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // No band means that the drag did not begin with the left button.
        if (!m_band)
            return;
        // The band goes before SplitRow, which rearranges the panes and hides this box. If
        // SplitRow refuses the height, the window simply stays unsplit.
        delete m_band;
        m_band = nullptr;
        m_owner->SplitRow(OwnerY(e));
    }

private:
    int OwnerY(QMouseEvent* e) const { return mapTo(m_owner, e->position().toPoint()).y(); }
    void Track(QMouseEvent* e)
    {
        // The mouse can leave the window during a drag: a y of -20 is held at 0. The band is three
        // pixels high, centred on y.
        const int y = std::clamp(OwnerY(e), 0, m_owner->height());
        m_band->setGeometry(0, y - 1, m_owner->width(), 3);
    }

    CHexSplitter* m_owner;
    QRubberBand* m_band = nullptr;
};

CHexSplitter::CHexSplitter(CCalvoraDoc* doc, QWidget* parent)
    : QWidget(parent), m_pDocument(doc), m_splitter(new QSplitter(Qt::Vertical, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    // Lets the divider be dragged right to the edge, which OnDividerMoved takes as a wish to
    // remove that pane.
    m_splitter->setChildrenCollapsible(true);
    // The panes are resized only when the mouse button is released, so no pane is deleted in the
    // middle of a drag.
    m_splitter->setOpaqueResize(false);
    connect(m_splitter, &QSplitter::splitterMoved, this, &CHexSplitter::OnDividerMoved);

    Pane pane = MakePane();
    m_splitBox = new SplitBox(this);
    // Item 1 of the row is the scroll bar's column, which MakePane adds after the view. The cast
    // here and the one in DeletePane depend on that order.
    static_cast<QBoxLayout*>(pane.bar->parentWidget()->layout()->itemAt(1)->layout())->insertWidget(0, m_splitBox);
    m_panes.push_back(pane);
    m_splitter->addWidget(pane.widget);
}

CHexSplitter::Pane CHexSplitter::MakePane()
{
    Pane pane;
    // Has no parent until the caller adds it to the splitter, which then owns it and everything in
    // it.
    pane.widget = new QWidget;
    pane.widget->setMinimumHeight(0);
    auto* row = new QHBoxLayout(pane.widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    pane.view = new CCalvoraView(m_pDocument, pane.widget);
    pane.view->setMinimumHeight(0);
    row->addWidget(pane.view, 1);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pane.bar = new QScrollBar(Qt::Vertical, pane.widget);
    pane.bar->setMinimumHeight(0);
    column->addWidget(pane.bar, 1);
    row->addLayout(column);
    pane.view->SetScrollBar(pane.bar);
    return pane;
}

CCalvoraView* CHexSplitter::View(int pane) const
{
    return pane >= 0 && pane < PaneCount() ? m_panes[static_cast<std::size_t>(pane)].view : nullptr;
}

bool CHexSplitter::SplitRow(int upperHeight)
{
    const int total = m_splitter->height() - m_splitter->handleWidth();
    // Both parts must reach kMinPane. With a height of 405 and a handle of 5, an upper height of
    // 150 leaves 250 for the lower pane.
    if (PaneCount() != 1 || upperHeight < kMinPane || total - upperHeight < kMinPane)
        return false;
    Pane pane = MakePane();
    m_panes.push_back(pane);
    m_splitter->addWidget(pane.widget);
    m_splitter->setSizes({upperHeight, total - upperHeight});
    pane.view->OnInitialUpdate();
    m_splitBox->hide();
    return true;
}

void CHexSplitter::DeletePane(int index)
{
    if (PaneCount() != 2 || index < 0 || index > 1)
        return;
    // A copy, since erase shifts the survivor to index 0.
    const Pane gone = m_panes[static_cast<std::size_t>(index)];
    m_panes.erase(m_panes.begin() + index);
    // Read before hide, which takes the focus away.
    const bool hadFocus = gone.view->hasFocus();
    gone.widget->hide();
    gone.widget->setParent(nullptr);
    // Deferred because this can run inside the splitter's own signal. It also leaves time to
    // rescue the split box, which is a child of the first pane's widget and would be deleted with
    // it; insertWidget below moves it to the survivor.
    gone.widget->deleteLater();
    // The split box lives in the first pane's column.
    if (index == 0) {
        auto* column = static_cast<QBoxLayout*>(m_panes[0].widget->layout()->itemAt(1)->layout());
        column->insertWidget(0, m_splitBox);
    }
    m_splitBox->show();
    if (hadFocus)
        m_panes[0].view->setFocus();
}

void CHexSplitter::OnDividerMoved()
{
    const QList<int> sizes = m_splitter->sizes();
    for (int i = 0; i < sizes.size() && PaneCount() == 2; ++i) {
        // The loop ends after one deletion, because the sizes no longer match the panes.
        if (sizes[i] < kMinPane) {
            DeletePane(i);
            return;
        }
    }
}
