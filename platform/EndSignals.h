// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <signal.h>

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C) turned
// into received(), delivered by the event loop instead of ending the process.
// The handler only writes the signal's number to a pipe that the loop
// watches. A signal that the program was started with ignored (nohup) stays
// ignored. One object at a time; destroying it puts the previous actions back.
class EndSignals : public QObject {
    Q_OBJECT
public:
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

    static constexpr int kCount = 3;

signals:
    void received(int signalNumber);

private:
    void OnReadable();

    int m_pipe[2] = {-1, -1};
    struct sigaction m_previous[kCount] {};
};
