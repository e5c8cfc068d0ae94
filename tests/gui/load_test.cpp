// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "view/CCalvoraView.h"
#include "doc/CCalvoraDoc.h"
#include "platform/ModalDialog.h"
#include "platform/MovableBlock.h"
#include "platform/ParallelRead.h"

#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// Loads a file large enough for the parallel reader, first straight through a document's
// SerializeLoad and then through the application. The first test compares the loaded bytes with a
// generated pattern under three stated sizes. The second holds the reader's pieces in a hook, so
// that a timer callback can look at the half-done load and cancel it before letting the pieces go.
// The hook and the allocation limit are global settings, so the test resets both after use.
constexpr qint64 kBig = CCalvoraDoc::kParallelLoadFrom + ParallelRead::kPiece + 5;

// Bytes that differ from piece to piece, so a piece read into the wrong place shows.
QByteArray Bytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The i / 4096 term shifts the pattern in each 4096-byte block: byte 4096 is (28672 + 1) % 253
    // = 84, not 83.
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 4096) % 253);
    return bytes;
}

QByteArray Contents(const CCalvoraDoc& doc)
{
    EXPECT_EQ(doc.m_hData.Size(), doc.m_lSize);
    return DocumentBytes(doc);
}

} // namespace

class Load : public AppTest {
protected:
    QString StatusText() const { return m_app->m_pMainWnd->statusBar()->currentMessage(); }
};

TEST_F(Load, BigFileTakesExactlyTheBytesThereAreWhateverItsStatedSize)
{
    const QByteArray bytes = Bytes(kBig);
    const QString path = MakeFile("big.bin", bytes);
    // The stated sizes are exact, too large, and too small by one piece and five bytes; all must
    // load kBig bytes.
    for (const qint64 stated : {kBig, 3 * kBig, CCalvoraDoc::kParallelLoadFrom}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        CCalvoraDoc doc;
        ASSERT_EQ(doc.SerializeLoad(file, stated), CCalvoraDoc::LoadResult::Ok) << "stated " << stated;
        EXPECT_EQ(doc.m_hData.Size(), kBig) << "stated " << stated;
        EXPECT_TRUE(Contents(doc) == bytes) << "stated " << stated;
    }
}

TEST_F(Load, LongLoadIsModalShowsItsProgressAndEscapeCancelsIt)
{
    const QString other = MakeFile("other.bin", "abcd");
    const QString path = MakeFile("big.bin", Bytes(kBig));
    Start({other});
    const QString before = StatusText();
    m_app->AddToRecentFileList(path);

    std::atomic<bool> held{true};
    ParallelRead::SetPieceHook([&] {
        while (held.load())
            std::this_thread::yield();
    });
    bool ran = false;
    // Fires once the load below runs an event loop; `ran` proves that it did.
    QTimer::singleShot(0, [&] {
        ran = true;
        EXPECT_TRUE(ModalIsOpen()) << "commands from the socket wait";
        EXPECT_EQ(StatusText().toStdString(),
                  QStringLiteral("Loading %1: 0% read. Press Esc to cancel.").arg(QDir::toNativeSeparators(path))
                      .toStdString());
        EXPECT_EQ(m_app->OpenDocumentFile(path), nullptr) << "a second load of the file is not started";
        QTest::keyClick(ActiveView(), Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(ActiveView(), Qt::Key_Escape);
        // Released last, because the 0% expected above holds just as long as no piece can finish.
        held = false;
    });
    ASSERT_TRUE(before.endsWith(" 4 bytes")) << before.toStdString();
    // With the text blanked, the line expected after the cancel can't be a leftover.
    m_app->SetStatusText({});  // as the menu's prompt leaves it
    m_app->OnOpenRecentFile(ID_FILE_MRU_FILE1);
    // The hook refers to the local `held`, and the load further down must run without it.
    ParallelRead::SetPieceHook(nullptr);
    ASSERT_TRUE(ran);

    EXPECT_FALSE(ModalIsOpen());
    EXPECT_TRUE(m_boxes.empty()) << "a cancel is no failure to report";
    EXPECT_EQ(m_app->Documents().size(), 1u) << "neither the file nor Ctrl+N's new document opened";
    EXPECT_EQ(StatusText().toStdString(), before.toStdString()) << "the active document's path and size again";
    EXPECT_EQ(m_app->RecentFiles().value(0).toStdString(), path.toStdString())
        << "a cancelled file stays in the recent list";

    // Nothing of the cancelled load is left: the next one gets all the memory it needs.
    MovableBlock::SetAllocationLimit(4 + kBig);
    // The limit covers the 4 bytes of other.bin plus this file, so memory kept by the cancelled
    // load would make this fail.
    CCalvoraDoc* doc = m_app->OpenDocumentFile(path);
    MovableBlock::SetAllocationLimit(std::nullopt);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(Contents(*doc) == Bytes(kBig));
    EXPECT_EQ(m_app->Documents().size(), 2u);
}
