#pragma once

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace merivand::test {

// Puts the process's working directory back when the test ends, since the
// directory list moves it.
class KeepWorkingDirectory {
public:
    KeepWorkingDirectory() : fd_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
    ~KeepWorkingDirectory()
    {
        if (fd_ >= 0) {
            (void)::fchdir(fd_);
            ::close(fd_);
        }
    }
    KeepWorkingDirectory(const KeepWorkingDirectory&) = delete;
    KeepWorkingDirectory& operator=(const KeepWorkingDirectory&) = delete;

private:
    int fd_;
};

// The process's working directory as the host reports it.
inline std::string workingDirectory()
{
    std::vector<char> buffer(8192);
    return ::getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

} // namespace merivand::test
