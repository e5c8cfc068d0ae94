// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CHexFrame.h"
#include "app/CMainFrame.h"
#include "doc/CCalvoraDoc.h"
#include "platform/ModalDialog.h"
#include "view/CCalvoraView.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTest>

// Runs a real CCalvoraApp inside a test and stands in for its user. SetUp installs handlers that
// record message boxes and hand modal dialogs to the test's callback; Start then creates the
// program, and Pump lets its queued work run. TearDown ends a program that is still running
// through Exit while the handlers are in place, as closing may ask questions. The handlers capture
// this fixture, so they are removed before it goes.
void AppTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    SetMessageBoxHandler([this](const MessageBoxRequest& request) {
        m_boxes.push_back(request);
        if (!m_answers.empty()) {
            const MbResult answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        return request.buttons == MbButtons::Ok ? MbResult::Ok : MbResult::No;
    });
    // A dialog that no test has prepared for is a failure and is rejected at once, so the run
    // never waits for a user.
    SetModalHandler([this](QDialog& dialog) {
        if (!m_nextDialog) {
            ADD_FAILURE() << "unexpected modal dialog " << dialog.windowTitle().toStdString();
            return static_cast<int>(QDialog::Rejected);
        }
        // The callback is taken out and the member cleared before the call, so a callback can set
        // m_nextDialog for a dialog that opens while it runs.
        auto fill = std::move(m_nextDialog);
        m_nextDialog = nullptr;
        return fill(dialog);
    });
}

void AppTest::TearDown()
{
    if (m_app) {
        // Nothing is saved on the way out of a test.
        m_answers.assign(64, MbResult::No);
        Exit();
    }
    SetMessageBoxHandler(nullptr);
    SetModalHandler(nullptr);
    QFile::remove(CCalvoraApp::ProfilePath());
}

void AppTest::Start(const QStringList& arguments, const QByteArray& profile)
{
    // Settings left by an earlier start must not leak into this one, so without a profile the
    // program finds no INI file.
    QFile::remove(CCalvoraApp::ProfilePath());
    if (!profile.isEmpty()) {
        QFile file(CCalvoraApp::ProfilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(profile);
    }
    m_app = std::make_unique<CCalvoraApp>();
    ASSERT_TRUE(m_app->InitInstance(arguments));
    Pump();
}

void AppTest::Exit()
{
    // Needs a started program. A window that the test has already closed is not closed again, but
    // the exit step still runs.
    if (m_app->m_pMainWnd && m_app->m_pMainWnd->isVisible())
        m_app->m_pMainWnd->close();
    Pump();
    m_app->ExitInstance();
    m_app.reset();
    Pump();
}

QString AppTest::MakeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

QByteArray AppTest::ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

CHexFrame* AppTest::ActiveFrame() const { return m_app->m_pMainWnd->ActiveFrame(); }

CCalvoraView* AppTest::ActiveView() const { return m_app->m_pMainWnd->ActiveView(); }

void AppTest::Pump()
{
    for (int i = 0; i < 3; ++i) {
        // With no event loop running, processEvents() leaves deleteLater() objects alive, so their
        // deletion is forced first. Several rounds are made because handling one event can post
        // others.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    if (AfxGetApp() && AfxGetApp()->m_pMainWnd)
        AfxGetApp()->m_pMainWnd->OnIdle();
}

void SizeView(CCalvoraView* view, int bytesPerLine, int lines)
{
    view->RecalcLayout();
    // For 16 bytes per line this is 12 + 4 * 16 = 76 character widths plus half a one. The spare
    // half is too small to hold another character, and likewise the half line below.
    const int width = (12 + 4 * bytesPerLine) * view->m_nCharWidth + view->m_nCharWidth / 2;
    const int height = lines * view->m_nLineHeight + view->m_nLineHeight / 2;
    QWidget* frame = CHexFrame::FrameOf(view);
    for (int i = 0; i < 3 && (view->width() != width || view->height() != height); ++i) {
        // Only the frame is resized, by what the view lacks: a view 500 wide that should be 612
        // widens its frame by 112. The size is measured again after each round, as the layout may
        // not follow exactly.
        frame->resize(frame->width() + width - view->width(), frame->height() + height - view->height());
        AppTest::Pump();
    }
    view->RecalcLayout();
}

QByteArray DocumentBytes(const CCalvoraDoc& doc)
{
    QByteArray bytes(static_cast<qsizetype>(doc.m_hData.Size()), '\0');
    doc.m_hData.Read(0, {reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())});
    return bytes;
}
