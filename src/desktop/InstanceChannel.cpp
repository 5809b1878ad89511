/*
 * Passes one folder path between two processes over a local socket. send() connects, writes the
 * path with an LF and waits for the other side to finish; in the listening process
 * takeConnection() gathers bytes until the LF is there and hands the path to arrived_. Receiving
 * runs on the event loop, while send() blocks, up to kWaitMilliseconds for each step.
 */
#include "desktop/InstanceChannel.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace merivand {

namespace {

constexpr int kWaitMilliseconds = 5000;

} // namespace

InstanceChannel::InstanceChannel(const std::string& socketPath, Arrived arrived, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), arrived_(std::move(arrived))
{
    const QString path = QString::fromStdString(socketPath);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left behind would make listen() fail, so it is removed first. The outcome of
    // listen() is read through listening().
    QLocalServer::removeServer(path);
    server_->listen(path);
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::takeConnection);
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listening() const
{
    return server_->isListening();
}

void InstanceChannel::takeConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A message may come in pieces: without an LF yet, wait for the next readyRead, but
            // give up once more than kLongestMessage bytes are waiting.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kLongestMessage)
                    socket->abort();
                return;
            }
            QByteArray line = socket->readLine(kLongestMessage);
            line.chop(1);
            socket->disconnectFromServer();
            arrived_(line.toStdString());
        });
    }
}

bool InstanceChannel::send(const std::string& socketPath, const std::string& hostDirectory)
{
    // An LF ends the message, so "/a\nb" would arrive as "/a"; such a path is refused.
    if (hostDirectory.find('\n') != std::string::npos)
        return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(kWaitMilliseconds))
        return false;
    const QByteArray message = QByteArray::fromStdString(hostDirectory + '\n');
    socket.write(message);
    if (!socket.waitForBytesWritten(kWaitMilliseconds))
        return false;
    socket.disconnectFromServer();
    // The connection may already be closed here, and then there is nothing to wait for.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWaitMilliseconds);
    return true;
}

std::string instanceSocketPath(const std::string& lockPath)
{
    const std::string suffix = ".lock";
    // "x.lock" gives "x.socket", "x" gives "x.socket" too; the size test keeps the subtraction
    // from wrapping round.
    if (lockPath.size() >= suffix.size() && lockPath.compare(lockPath.size() - suffix.size(), suffix.size(), suffix) == 0)
        return lockPath.substr(0, lockPath.size() - suffix.size()) + ".socket";
    return lockPath + ".socket";
}

} // namespace merivand
