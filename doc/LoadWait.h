// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <memory>

class ParallelRead;

// Waits for the read of a file being opened. A read that ends within about
// half a second is waited for as the synchronous load it stands for; a longer
// one becomes a modal state, like a dialog, until it ends: its progress shows in
// the status bar's message pane, Escape cancels it, no input reaches a window
// and commands from the local socket wait. Returns false when it was cancelled.
bool WaitForLoad(ParallelRead& read, const QString& shownName);

// A long task done step by step on the user-interface thread, such as a
// search through a large file. Once it has run for about half a second its
// progress shows in the status bar's message pane, no input reaches a
// window, and Escape stops it.
class BusyWait {
public:
    // `what` names the task in the status bar: "Searching".
    explicit BusyWait(QString what);
    ~BusyWait();
    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;
    // Between steps: false once the user pressed Escape.
    bool Step(std::int64_t done, std::int64_t total);

private:
    class Hold;
    QString m_what;
    QElapsedTimer m_clock;
    std::unique_ptr<Hold> m_hold;
    QString m_before;
    int m_shown = -1;
};
