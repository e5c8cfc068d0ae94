// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CommandSplitter.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <vector>

class QLocalServer;
class QLocalSocket;

// The shell's execute channel: a local socket named after the service and
// topic, in a folder only the same user may enter. A peer writes command
// texts, one per connection or one per line; oversized or non-text input is
// dropped, and the connection is closed.
//
// Commands wait while a modal dialog or message box is open, then run one at
// a time, each to its end, as execute(). At most kMaxWaiting wait; beyond
// that a command is dropped and its connection closed.
class DdeServer : public QObject {
    Q_OBJECT
public:
    explicit DdeServer(QObject* parent = nullptr);

    // The socket's path for a service and topic of the current user, in
    // $XDG_RUNTIME_DIR or a private folder of the temporary folder (made
    // when `create`); empty when no such folder can be had.
    static QString SocketPath(const QString& service, const QString& topic, bool create);

    // Once listening, listens again whenever the socket is lost.
    bool Listen(const QString& service, const QString& topic);
    // Sends one command to a running server; false when none answers.
    static bool Send(const QString& service, const QString& topic, const QString& command, int timeoutMs = 2000);

    static constexpr qint64 kMaxCommand = CommandSplitter::kMaxCommand;
    static constexpr std::size_t kMaxWaiting = 64;
    // Beyond this many open connections the oldest is closed.
    static constexpr std::size_t kMaxConnections = 16;

signals:
    void execute(const QString& command);

private:
    bool TryListen();
    void OnConnection();
    void OnReadable(QLocalSocket* socket, CommandSplitter& lines, bool ended);
    // false when the peer was dropped instead.
    bool Deliver(const std::string& line, QLocalSocket* socket);
    void Drop(QLocalSocket* socket);
    void RunNext();

    QLocalServer* m_server;
    QString m_path;
    QTimer m_watch;
    QTimer m_next;
    std::deque<QString> m_waiting;
    std::vector<QLocalSocket*> m_connections;
    bool m_running = false;
};
