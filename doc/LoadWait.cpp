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

constexpr auto kQuietWait = 500ms;
// How often the loop looks at the read: the delay a finished read may wait.
constexpr auto kTick = 20ms;

class ModalLoad : public QObject {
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
        step();
        loop.exec();
        QGuiApplication::restoreOverrideCursor();
        qApp->removeEventFilter(this);
        if (frame)
            AfxGetApp()->SetStatusText(before);
        return !m_cancelled;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                m_cancelled = true;
                m_read.Cancel();
            }
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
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
        case QEvent::StatusTip:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    ParallelRead& m_read;
    const QString m_name;
    bool m_cancelled = false;
};

} // namespace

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
