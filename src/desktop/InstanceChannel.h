#pragma once

#include <QObject>

#include <functional>
#include <string>

class QLocalServer;

namespace merivand {

// How a second start of the program hands its folder to the one running
// with the desktop window: a local socket beside the single-instance lock,
// in a folder of the user's alone (SingleInstance.h), so that no other user
// can reach it or put one in its way.  A message is one host path (the
// folder, absolute) ended by LF; an empty one asks only that the window come
// forward.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    using Arrived = std::function<void(const std::string& hostDirectory)>;
    static constexpr int kLongestMessage = 64 * 1024;

    // Listens at `socketPath` (a socket left there by an instance that has
    // ended is replaced: the caller holds the lock); `arrived` is called on
    // this thread for each message.
    InstanceChannel(const std::string& socketPath, Arrived arrived, QObject* parent = nullptr);
    ~InstanceChannel() override;
    bool listening() const;

    // Hands `hostDirectory` to the instance listening at `socketPath`;
    // false when none took it (none listens: a program without the desktop
    // window, or none runs).
    static bool send(const std::string& socketPath, const std::string& hostDirectory);

private:
    void takeConnection();

    QLocalServer* server_;
    Arrived arrived_;
};

// The socket's path for the lock at `lockPath`: its ".lock" replaced by
// ".socket".
std::string instanceSocketPath(const std::string& lockPath);

} // namespace merivand
