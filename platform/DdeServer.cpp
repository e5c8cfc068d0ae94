#include "platform/DdeServer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>

#include <unistd.h>

namespace {
constexpr int kIdleMs = 5000;
}

DdeServer::DdeServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &DdeServer::OnConnection);
}

QString DdeServer::SocketName(const QString& service, const QString& topic)
{
    return QStringLiteral("%1-%2-%3").arg(service, topic).arg(static_cast<qulonglong>(getuid()));
}

bool DdeServer::Listen(const QString& service, const QString& topic)
{
    const QString name = SocketName(service, topic);
    if (m_server->listen(name))
        return true;
    // A stale socket of a crashed run blocks the name; a live one answers.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200))
        return false;
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

bool DdeServer::Send(const QString& service, const QString& topic, const QString& command, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(SocketName(service, topic));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(command.toUtf8() + '\n');
    const bool ok = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return ok;
}

void DdeServer::OnConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        // A peer that never finishes its command must not hold the connection open.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] {
            socket->abort();
        });
        idle->start(kIdleMs);
        connect(socket, &QLocalSocket::readyRead, idle, [idle] { idle->start(kIdleMs); });
        connect(socket, &QLocalSocket::readChannelFinished, this, [this, socket] {
            // A last command without a newline ends with the connection.
            const QByteArray rest = socket->readAll();
            if (!rest.isEmpty())
                Deliver(rest, socket);
        });
    }
}

void DdeServer::OnReadable(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine(kMaxCommand + 2);
        if (!line.endsWith('\n')) {
            socket->abort();
            return;
        }
        line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        Deliver(line, socket);
        if (socket->state() != QLocalSocket::ConnectedState)
            return;
    }
    if (socket->bytesAvailable() > kMaxCommand)
        socket->abort();
}

void DdeServer::Deliver(const QByteArray& line, QLocalSocket* socket)
{
    if (line.isEmpty())
        return;
    if (line.size() > kMaxCommand || line.contains('\0')) {
        socket->abort();
        return;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(line);
    if (decoder.hasError()) {
        socket->abort();
        return;
    }
    emit execute(text);
}
