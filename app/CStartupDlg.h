// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

// The start-up screen: a window without caption in the middle of the desktop,
// above the main window, that takes no input and goes when its timer fires.
class CStartupDlg : public QDialog {
    Q_OBJECT
public:
    // Creates the window, centred and shown, owned by `parent`: it goes with that window.
    explicit CStartupDlg(QWidget* parent);

    using TimerProc = void (*)(CStartupDlg* window, int nIDEvent);
    // A timer of this window that calls proc every `ms` until killed; it ends with the window.
    void SetTimer(int nIDEvent, int ms, TimerProc proc);
    void KillTimer(int nIDEvent);

protected:
    bool OnInitDialog();
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer m_timer;
    int m_nTimerId = 0;
};

// Timer 1 of the start-up screen, every 20 seconds.
constexpr int kStartupTimerId = 1;
constexpr int kStartupTimerMs = 20000;

// The start-up screen from its creation on; null once it is gone.
extern QPointer<CStartupDlg> g_pStartupDlg;

// Stops the timer and deletes the start-up screen.
void StartupTimerProc(CStartupDlg* window, int nIDEvent);
