// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "platform/DdeServer.h"

#include <QDialog>
#include <QLocalSocket>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Checks the application's command channel from the sending side. Commands go in through the
// Channel fixture's Send or a raw QLocalSocket on the same path, and their effects are read back
// from the recorded message boxes and the list of open documents. The application runs in the
// test's own process, so the tests wait with WaitFor, which polls a condition while the event loop
// keeps turning. The application has to be started before anything is sent, and an action meant to
// run under a box has to be stored before the command that raises the box.
bool WaitFor(const std::function<bool()>& done, int ms = 3000)
{
    // Counts nominal 10 ms slices, not real time: the default of 3000 allows 300 of them, and slow
    // work done inside a slice makes the wait longer.
    for (int waited = 0; !done() && waited < ms; waited += 10)
        QTest::qWait(10);
    // The condition runs once more after it first came true, so it must bear being repeated. One
    // that sends a command sends it twice.
    return done();
}

} // namespace

class Channel : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Each box runs the event loop while it is up, as a real one does.
        SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            // Counts the handler calls still on the stack. A command run inside another box's
            // event loop that raised a box of its own would bring m_maxDepth to 2.
            ++m_depth;
            m_maxDepth = std::max(m_maxDepth, m_depth);
            m_boxes.push_back(request);
            // Pushed together with the box, so the same index in both lists tells which documents
            // were open when that box appeared.
            m_docsAtBox.push_back(m_app->Documents().size());
            if (m_whileUp) {
                // Moved out and cleared before it runs, so a box raised meanwhile does not start
                // the action again.
                auto whileUp = std::move(m_whileUp);
                m_whileUp = nullptr;
                whileUp();
            }
            QTest::qWait(5);
            --m_depth;
            return MbResult::Ok;
        });
    }
    static bool Send(const QString& command) { return DdeServer::Send(CCalvoraApp::DdeService(), "system", command); }

    int m_depth = 0;
    int m_maxDepth = 0;
    std::vector<std::size_t> m_docsAtBox;
    std::function<void()> m_whileUp;
};

TEST_F(Channel, CommandsWaitWhileAMessageBoxIsUpThenRunInOrder)
{
    const QString b = MakeFile("b.bin", "BB");
    Start();
    EXPECT_EQ(DdeServer::SocketPath(CCalvoraApp::DdeService(), "system", false).toStdString(),
              (qEnvironmentVariable("XDG_RUNTIME_DIR") + "/" + CCalvoraApp::DdeService() + "-system").toStdString());
    m_whileUp = [&] {
        ASSERT_TRUE(Send("open(" + b + ")"));
        ASSERT_TRUE(Send("open(/missing/c)"));
        // Turns the loop with both commands already sent, so an empty list shows that they were
        // held back.
        QTest::qWait(200);
        EXPECT_TRUE(m_app->Documents().empty()) << "ran under the box";
    };
    ASSERT_TRUE(Send("open(/missing/a)"));
    // Opening b raises no box, so the two boxes belong to a and c.
    ASSERT_TRUE(WaitFor([&] { return m_boxes.size() == 2; }));
    EXPECT_EQ(m_maxDepth, 1);
    EXPECT_TRUE(m_boxes[0].text.contains("/missing/a"));
    EXPECT_TRUE(m_boxes[1].text.contains("/missing/c"));
    EXPECT_EQ(m_docsAtBox[1], 1u) << "b opened before c was tried";
}

TEST_F(Channel, AFloodBeyondTheBoundIsDroppedAndItsConnectionClosed)
{
    Start();
    QLocalSocket peer;
    peer.connectToServer(DdeServer::SocketPath(CCalvoraApp::DdeService(), "system", false));
    ASSERT_TRUE(peer.waitForConnected(2000));
    QByteArray flood;
    for (int i = 0; i < 300; ++i)
        flood += "open(/missing/f" + QByteArray::number(i) + ")\n";
    peer.write(flood);
    ASSERT_TRUE(peer.waitForBytesWritten(2000));

    EXPECT_TRUE(WaitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
    const std::size_t bound = DdeServer::kMaxWaiting;
    ASSERT_TRUE(WaitFor([&] { return m_boxes.size() >= bound; }, 10000));
    // Leaves time for a box beyond the bound to appear; the exact count below would otherwise be
    // taken too early.
    QTest::qWait(200);
    ASSERT_EQ(m_boxes.size(), bound);
    // Numbering starts at 0, so f63 is the 64th command: the earliest ones are kept and the later
    // ones dropped.
    EXPECT_TRUE(m_boxes.back().text.contains("/missing/f63"));
    EXPECT_EQ(m_maxDepth, 1);
    ASSERT_TRUE(Send("open(/missing/after)")) << "the channel still takes commands";
    EXPECT_TRUE(WaitFor([&] { return m_boxes.size() == bound + 1; }));
}

TEST_F(Channel, ListensAgainOnceDescriptorsAreFree)
{
    const QString a = MakeFile("a.bin", "A");
    Start();
    QLocalSocket peer;
    peer.connectToServer(DdeServer::SocketPath(CCalvoraApp::DdeService(), "system", false));
    ASSERT_TRUE(peer.waitForConnected(2000));
    // No descriptor left for the server to accept the peer with.
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    // dup returns the lowest free number, so the numbers below it are in use. If that is 42, a
    // soft limit of 42 allows 0 to 41 and leaves no descriptor to hand out.
    const int lowestFree = dup(0);
    close(lowestFree);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    QTest::qWait(100);
    // The limit holds for the whole process, so it is put back before a later assertion can end
    // the test.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);

    ASSERT_TRUE(WaitFor([&] { return Send("open(" + a + ")"); }));
    EXPECT_TRUE(WaitFor([&] { return m_app->Documents().size() == 1; }));
}

TEST_F(Channel, IdleConnectionsBeyondTheBoundAreClosedOldestFirst)
{
    const QString a = MakeFile("a.bin", "A");
    Start();
    const QString path = DdeServer::SocketPath(CCalvoraApp::DdeService(), "system", false);
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // With four connections too many, indexes 0 to 3 have to go and index 4 is the oldest that
    // stays.
    for (std::size_t i = 0; i < DdeServer::kMaxConnections + 4; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(path);
        ASSERT_TRUE(idle.back()->waitForConnected(2000));
        // Lets the server take the connections one by one, in index order.
        QTest::qWait(5);
    }
    EXPECT_TRUE(WaitFor([&] { return idle[3]->state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(idle[0]->state(), QLocalSocket::UnconnectedState);
    EXPECT_EQ(idle[4]->state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(idle.back()->state(), QLocalSocket::ConnectedState);
    ASSERT_TRUE(Send("open(" + a + ")"));
    EXPECT_TRUE(WaitFor([&] { return m_app->Documents().size() == 1; }));
}

TEST_F(Channel, ACommandSentAsAPrintJobStartsWaitsForItsEnd)
{
    const QString b = MakeFile("b.bin", "BB");
    Start({MakeFile("long.bin", QByteArray(64 * 1024, 'z'))});
    m_nextDialog = [&](QDialog& dialog) {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(Path("long.pdf"));
        EXPECT_TRUE(Send("open(" + b + ")"));
        return static_cast<int>(QDialog::Accepted);
    };
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_FALSE(m_nextDialog) << "the job ran";
    EXPECT_EQ(m_app->Documents().size(), 1u) << "the command ran inside the job";
    EXPECT_TRUE(WaitFor([&] { return m_app->Documents().size() == 2; }));
}

TEST_F(Channel, PrintingAFileThatDidNotOpenPrintsNothing)
{
    // A document is open beforehand, so there would be something to print if the command went on
    // after the failed open.
    Start({MakeFile("a.bin", "AAAA")});
    ASSERT_TRUE(Send("print(/nonexistent)"));
    ASSERT_TRUE(WaitFor([&] { return m_boxes.size() == 1; }));
    QTest::qWait(100);
    EXPECT_TRUE(m_boxes[0].text.contains("/nonexistent"));
    EXPECT_EQ(m_app->Documents().size(), 1u);
    // A Print dialog would have met no handler and failed the test.
}
