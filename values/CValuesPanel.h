// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/Digests.h"
#include "values/ValueRows.h"

#include <QDockWidget>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>

class CCalvoraDoc;
class CCalvoraView;
class CMainFrame;
class ChecksumRun;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
struct ValuesSettings;

// The dock beside the document windows: the bytes at the active view's caret
// read as numbers, characters and a time, a typed value written back there,
// and the checksums of its selection (or of the whole document).
class CValuesPanel : public QDockWidget {
    Q_OBJECT
public:
    // Regions smaller than this are digested at once; larger ones on Compute.
    static constexpr std::int64_t kComputeAtOnceBelow = 1 << 20;

    explicit CValuesPanel(CMainFrame* frame);
    ~CValuesPanel() override;

    // Follows the active view. Cheap when nothing it shows has changed, so
    // the frame calls it at every idle time.
    void Refresh();
    // Shows the panel with the focus in its first field; hides it when the
    // focus is in it already.
    void Toggle();
    bool HasFocusInside() const;

    void ApplySettings(const ValuesSettings& settings);
    void StoreSettings(ValuesSettings& settings) const;

    ByteOrder Order() const { return m_order; }
    void SetOrder(ByteOrder order);
    QLineEdit* Field(ValueRow row) const { return m_fields[static_cast<std::size_t>(row)]; }
    QPlainTextEdit* DigestField(DigestKind kind) const { return m_digests[static_cast<std::size_t>(kind)]; }
    QString Message() const;
    // What the checksums are of, as the panel says it.
    QString Heading() const;
    QPushButton* ComputeButton() const { return m_pCompute; }
    QPushButton* StopButton() const { return m_pStop; }
    QPushButton* CopyButton() const { return m_pCopy; }
    bool Computing() const;
    // What Copy puts on the clipboard: a Name<TAB>Value line per row and digest shown.
    QString CopyText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Key {
        const CCalvoraView* view = nullptr;
        std::uint64_t content = 0;
        std::int64_t size = 0;
        std::int64_t caret = 0;
        std::int64_t anchor = -1;
        bool readOnly = false;
        ByteOrder order = ByteOrder::Little;
        bool operator==(const Key&) const = default;
    };

    void Refresh(bool force);
    void ShowRows(CCalvoraView* view);
    void FollowRegion(CCalvoraDoc* doc, std::int64_t start, std::int64_t length, bool selection);
    void StartChecksums();
    void StopChecksums();
    void OnChecksumsDone();
    void ShowChecksumState();
    void WriteRow(ValueRow row);
    void SetMessage(const QString& text);
    void OnCopy();
    void GiveFocusToView();
    void PlaceDock();
    // Fits the floating panel, whose frame is `frame`, to a screen's area.
    void FitFloating(const QRect& frame);
    void FitFrame();

    CMainFrame* m_pFrame;
    std::array<QLineEdit*, kValueRowCount> m_fields{};
    std::array<QPlainTextEdit*, kDigestKindCount> m_digests{};
    QRadioButton* m_pLittle = nullptr;
    QRadioButton* m_pBig = nullptr;
    QLabel* m_pMessage = nullptr;
    QLabel* m_pRegion = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pCompute = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pCopy = nullptr;
    ByteOrder m_order = ByteOrder::Little;
    // A docked panel's stored width (or height across the frame), 0 for its
    // own, applied when it is next shown.
    int m_nDockExtent = 0;
    bool m_bPlaceDock = false;
    bool m_bFitFrame = false;  // a stored floating place waits for its border

    Key m_key;
    QPointer<CCalvoraView> m_pView;  // the view m_key was taken from
    bool m_bKeyValid = false;
    ValueTexts m_texts;

    // The region whose digests are shown, running or wanted.
    QPointer<CCalvoraDoc> m_pRegionDoc;
    std::int64_t m_lRegionStart = 0;
    std::int64_t m_lRegionLength = -1;
    bool m_bRegionIsSelection = false;
    bool m_bWanted = false;  // Compute was pressed for this large region
    std::unique_ptr<ChecksumRun> m_run;
};
