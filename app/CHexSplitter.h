// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <vector>

class CCalvoraDoc;
class CCalvoraView;
class QSplitter;
class QScrollBar;

// The client of a document window: one pane, or two one above the other, each
// a view with its own vertical scroll bar. Dragging the split box above the
// scroll bar splits; dragging the divider to an edge joins the panes again.
class CHexSplitter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinPane = 10;

    CHexSplitter(CCalvoraDoc* doc, QWidget* parent = nullptr);

    int PaneCount() const { return static_cast<int>(m_panes.size()); }
    CCalvoraView* View(int pane) const;
    // Splits with the upper pane `upperHeight` pixels high. Nothing happens
    // when the window is already split or either pane would be too small.
    bool SplitRow(int upperHeight);
    // Removes one pane of a split window; the other keeps its view.
    void DeletePane(int pane);
    QSplitter* Divider() const { return m_splitter; }

private:
    struct Pane {
        QWidget* widget;
        CCalvoraView* view;
        QScrollBar* bar;
    };
    Pane MakePane();
    void OnDividerMoved();
    void UpdateSplitBox();

    CCalvoraDoc* m_pDocument;
    QSplitter* m_splitter;
    QWidget* m_splitBox = nullptr;
    std::vector<Pane> m_panes;

    friend class SplitBox;
};
