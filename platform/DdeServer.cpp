// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DdeServer.h"

#include "platform/ModalDialog.h"
#include "platform/PrivateFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kIdleMs = 5000;
constexpr int kWatchMs = 1000;
// How soon a command held back by a modal dialog is tried again.
constexpr int kRetryMs = 50;
}

DdeServer::DdeServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &DdeServer::OnConnection);
    // Qt closes the server for good when an accept fails (no descriptor
    // left); listen again once that has passed.
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, [this] {
        if (!m_server->isListening())
            TryListen();
    });
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &DdeServer::RunNext);
}

QString DdeServer::SocketPath(const QString& service, const QString& topic, bool create)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const std::string folder = PrivateFolder(runtime.isEmpty() ? nullptr : runtime.constData(),
                                             QDir::tempPath().toStdString(), service.toLower().toStdString(),
                                             getuid(), create);
    if (folder.empty())
        return {};
    return QString::fromStdString(folder) + QStringLiteral("/%1-%2").arg(service, topic);
}

bool DdeServer::Listen(const QString& service, const QString& topic)
{
    m_path = SocketPath(service, topic, true);
    if (m_path.isEmpty() || !TryListen())
        return false;
    m_watch.start();
    return true;
}

bool DdeServer::TryListen()
{
    if (m_server->listen(m_path))
        return true;
    // A stale socket of a crashed run blocks the name; a live one answers.
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (probe.waitForConnected(200))
        return false;
    struct stat st {};
    const QByteArray path = QFile::encodeName(m_path);
    if (::lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid())
        return false;
    QLocalServer::removeServer(m_path);
    return m_server->listen(m_path);
}

bool DdeServer::Send(const QString& service, const QString& topic, const QString& command, int timeoutMs)
{
    const QString path = SocketPath(service, topic, false);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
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
        m_connections.push_back(socket);
        connect(socket, &QObject::destroyed, this, [this, socket] { std::erase(m_connections, socket); });
        if (m_connections.size() > kMaxConnections)
            Drop(m_connections.front());
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto lines = std::make_shared<CommandSplitter>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, lines] { OnReadable(socket, *lines, false); });
        // A peer that never finishes its command must not hold the connection open.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, this, [this, socket] { Drop(socket); });
        idle->start(kIdleMs);
        connect(socket, &QLocalSocket::readyRead, idle, [idle] { idle->start(kIdleMs); });
        // A last command without a newline ends with the connection.
        connect(socket, &QLocalSocket::readChannelFinished, this,
                [this, socket, lines] { OnReadable(socket, *lines, true); });
    }
}

void DdeServer::OnReadable(QLocalSocket* socket, CommandSplitter& lines, bool ended)
{
    const QByteArray bytes = socket->readAll();
    std::vector<std::string> commands;
    bool ok = lines.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), commands);
    if (ok && ended)
        ok = lines.Finish(commands);
    for (const std::string& command : commands)
        if (!Deliver(command, socket))
            return;
    if (!ok)
        Drop(socket);
}

bool DdeServer::Deliver(const std::string& line, QLocalSocket* socket)
{
    if (m_waiting.size() >= kMaxWaiting) {
        Drop(socket);
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    if (decoder.hasError()) {
        Drop(socket);
        return false;
    }
    m_waiting.push_back(text);
    if (!m_next.isActive())
        m_next.start(0);
    return true;
}

void DdeServer::Drop(QLocalSocket* socket)
{
    // Nothing more is read from a dropped peer, not even what aborting flushes.
    disconnect(socket, nullptr, this, nullptr);
    std::erase(m_connections, socket);
    socket->abort();
}

void DdeServer::RunNext()
{
    if (m_waiting.empty())
        return;
    // A command runs from the event loop, never inside another command or
    // under a modal dialog, whose nested loops would run it half-way through.
    if (m_running || ModalIsOpen() || QApplication::activeModalWidget()) {
        m_next.start(kRetryMs);
        return;
    }
    const QString command = m_waiting.front();
    m_waiting.pop_front();
    m_running = true;
    emit execute(command);
    m_running = false;
    if (!m_waiting.empty())
        m_next.start(0);
}
