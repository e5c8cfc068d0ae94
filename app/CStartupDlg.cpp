// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CStartupDlg.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

QPointer<CStartupDlg> g_pStartupDlg;

CStartupDlg::CStartupDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_timer(this)
{
    // The user goes on working in the main window meanwhile.
    setAttribute(Qt::WA_ShowWithoutActivating);

    // No caption, but the raised border of a dialog.
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto* icon = new QLabel(frame);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/calvora-32.png")).pixmap(32, 32));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->setHorizontalSpacing(18);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    const char* const lines[] = {"Velm Calvora for Microsoft Windows", "Version 1.1", "Build date: 03-17-95"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromLatin1(lines[i]), frame);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, i, 1);
    }
    grid->setColumnStretch(1, 1);

    // About 188 by 83 dialog units of the dialog font.
    const QFontMetrics metrics(font());
    setMinimumSize(188 * metrics.averageCharWidth() / 4, 83 * metrics.height() / 8);
    adjustSize();
    create();
    if (parent)
        parent->installEventFilter(this);
    OnInitDialog();
    show();
    // Platforms that activate every new window anyway give the focus back.
    if (parent && parent->isVisible())
        parent->activateWindow();
}

bool CStartupDlg::OnInitDialog()
{
    const QRect own = frameGeometry();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->geometry() : QRect();
    // Integer halves, as the window and the desktop are measured.
    move(desktop.width() / 2 - own.width() / 2, desktop.height() / 2 - own.height() / 2);
    return true;
}

void CStartupDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape hide the screen, as in any dialog; the timer still ends it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CStartupDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A closed main window is hidden, not yet destroyed: go with it now.
    if (watched == parent() && event->type() == QEvent::Hide && parentWidget()->isHidden())
        deleteLater();
    return QDialog::eventFilter(watched, event);
}

void CStartupDlg::SetTimer(int nIDEvent, int ms, TimerProc proc)
{
    m_nTimerId = nIDEvent;
    m_timer.disconnect(this);
    connect(&m_timer, &QTimer::timeout, this, [this, nIDEvent, proc] { proc(this, nIDEvent); });
    m_timer.start(ms);
}

void CStartupDlg::KillTimer(int nIDEvent)
{
    if (nIDEvent == m_nTimerId)
        m_timer.stop();
}

void StartupTimerProc(CStartupDlg* window, int nIDEvent)
{
    window->KillTimer(nIDEvent);
    // Later, not now: the timer that called is the window's own.
    if (g_pStartupDlg)
        g_pStartupDlg->deleteLater();
}
