#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The shell's execute channel: a local socket named after the service and
// topic, reachable by the same user only. A peer writes command texts, one per
// connection or one per line; each arrives as execute(). Oversized or non-text
// input is dropped, and the connection is closed.
class DdeServer : public QObject {
    Q_OBJECT
public:
    explicit DdeServer(QObject* parent = nullptr);

    // The socket name for a service and topic of the current user.
    static QString SocketName(const QString& service, const QString& topic);

    bool Listen(const QString& service, const QString& topic);
    // Sends one command to a running server; false when none answers.
    static bool Send(const QString& service, const QString& topic, const QString& command, int timeoutMs = 2000);

    static constexpr qint64 kMaxCommand = 4096;

signals:
    void execute(const QString& command);

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);
    void Deliver(const QByteArray& line, QLocalSocket* socket);

    QLocalServer* m_server;
};
