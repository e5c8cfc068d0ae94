// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/LoadWait.h"

#include "app/CCalvoraApp.h"
#include "app/CMainFrame.h"
#include "platform/ModalDialog.h"
#include "platform/ParallelRead.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTimer>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A wait shorter than this shows nothing and holds no input, both for a load and for BusyWait.
constexpr auto kQuietWait = 500ms;
// How often the loop looks at the read: the delay a finished read may wait.
constexpr auto kTick = 20ms;

// While it is installed no input reaches a window; Escape is told to Escaped().
class InputHold : public QObject {
protected:
    // Installed on the application, it sees events before the objects they are for, and returning
    // true keeps them from getting there. Painting and timers take the default branch, so windows
    // still redraw and ModalLoad's tick still fires.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                Escaped();
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // Ignored as well as swallowed, so that the drag is not taken as accepted.
            event->ignore();
            return true;
        case QEvent::Close:
            // Only the user's closing waits; the program's own (the start-up
            // screen's timer) goes on.
            if (!event->spontaneous())
                return false;
            event->ignore();
            return true;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::InputMethod:
        // A status tip would replace the progress message in the status bar.
        case QEvent::StatusTip:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

    virtual void Escaped() = 0;
};

// Waits in an event loop of its own while the read goes on, looking at it on each tick, and puts
// back the cursor and the status text afterwards.
class ModalLoad : public InputHold {
public:
    ModalLoad(ParallelRead& read, const QString& name) : m_read(read), m_name(name) {}

    bool Run()
    {
        const ModalScope modal;
        CMainFrame* frame = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
        const QString before = frame ? frame->statusBar()->currentMessage() : QString();
        qApp->installEventFilter(this);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QEventLoop loop;
        QTimer tick;
        // No percentage is -1, so the first step always shows its message; later ones only when
        // the number changes.
        int shown = -1;
        const auto step = [&] {
            if (m_read.WaitFor(0ms)) {
                loop.quit();
                return;
            }
            const auto percent = static_cast<int>(m_read.BytesDone() * 100 / m_read.Size());
            if (frame && percent != shown)
                AfxGetApp()->SetStatusText(
                    QStringLiteral("Loading %1: %2% read. Press Esc to cancel.").arg(m_name).arg(percent));
            shown = percent;
        };
        QObject::connect(&tick, &QTimer::timeout, &loop, step);
        tick.start(kTick);
        // Shows the first percentage without waiting for a tick. If the read has just finished, a
        // quit before exec has no effect, and the first tick ends the loop instead.
        step();
        loop.exec();
        QGuiApplication::restoreOverrideCursor();
        qApp->removeEventFilter(this);
        if (frame)
            AfxGetApp()->SetStatusText(before);
        // False once Escape was pressed, even if the read was finished by then and only the tick
        // was still to come.
        return !m_cancelled;
    }

protected:
    void Escaped() override
    {
        // The loop is not left here: it runs until a tick finds the read over, so Run does not
        // return while WaitFor still reports it going.
        m_cancelled = true;
        m_read.Cancel();
    }

private:
    ParallelRead& m_read;
    const QString m_name;
    bool m_cancelled = false;
};

} // namespace

// False means that the user cancelled; true says only that the wait ended otherwise.
bool WaitForLoad(ParallelRead& read, const QString& shownName)
{
    if (read.WaitFor(kQuietWait))
        return true;
    // Without windows there is no one to show progress to, nor to cancel.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        read.Finish();
        return true;
    }
    return ModalLoad(read, shownName).Run();
}

// Only notes the key; Step looks at the flag, since this wait has no loop of its own.
class BusyWait::Hold : public InputHold {
public:
    bool escaped = false;

protected:
    void Escaped() override { escaped = true; }
};

BusyWait::BusyWait(QString what) : m_what(std::move(what)) { m_clock.start(); }

BusyWait::~BusyWait()
{
    // Without a hold nothing was shown or changed, so there is nothing to put back.
    if (!m_hold)
        return;
    QGuiApplication::restoreOverrideCursor();
    qApp->removeEventFilter(m_hold.get());
    if (AfxGetApp() && AfxGetApp()->m_pMainWnd)
        AfxGetApp()->SetStatusText(m_before);
}

// To be called again and again by the work itself, which should stop when this returns false.
// Events are handled only in here, so the time between calls is how long the windows stand still.
bool BusyWait::Step(std::int64_t done, std::int64_t total)
{
    if (!m_hold) {
        // Before the quiet time is over, or in a program without windows, the work goes on with no
        // progress shown and no way to cancel.
        if (m_clock.elapsed() < std::chrono::milliseconds(kQuietWait).count()
            || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return true;
        m_hold = std::make_unique<Hold>();
        qApp->installEventFilter(m_hold.get());
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        CMainFrame* frame = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
        if (frame)
            m_before = frame->statusBar()->currentMessage();
    }
    // A total of 0 counts as finished; 30 of 120 gives 25.
    const auto percent = static_cast<int>(total > 0 ? done * 100 / total : 100);
    if (percent != m_shown && AfxGetApp() && AfxGetApp()->m_pMainWnd)
        AfxGetApp()->SetStatusText(QStringLiteral("%1: %2% done. Press Esc to cancel.").arg(m_what).arg(percent));
    m_shown = percent;
    // Delivers a waiting Escape to the hold, so it must come before the flag is read. Other input
    // is swallowed there and cannot start a command in the middle of the work.
    QCoreApplication::processEvents();
    return !m_hold->escaped;
}
