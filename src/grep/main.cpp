// merivand-grep: the search of Merivand on the command line (GrepProgram.h).
#include "grep/GrepProgram.h"
#include "grep/GrepStreams.h"
#include "platform/ProcessLimits.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Standard output through a large buffer, standard error as it comes; a
// write that fails (a full disk, a closed pipe) ends the program with 2.
class StandardStreams : public merivand::GrepStreams {
public:
    ~StandardStreams() override { flush(); }

    // Large pieces (the hits of a file come in pieces of up to 256 KiB) go
    // out as they are, small ones through the buffer.
    void out(std::string_view text) override
    {
        if (buffer_.size() + text.size() > kBuffer || text.size() >= kDirect)
            flush();
        if (text.size() >= kDirect)
            writeAll(STDOUT_FILENO, text);
        else
            buffer_.append(text);
    }
    void err(std::string_view text) override
    {
        flush();
        writeAll(STDERR_FILENO, text);
    }
    void flush()
    {
        writeAll(STDOUT_FILENO, buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kBuffer = 256 * 1024;
    static constexpr std::size_t kDirect = 32 * 1024;

    static void writeAll(int fd, std::string_view text)
    {
        while (!text.empty()) {
            const ssize_t wrote = ::write(fd, text.data(), text.size());
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                std::_Exit(2);
            text.remove_prefix(static_cast<std::size_t>(wrote));
        }
    }

    std::string buffer_;
};

} // namespace

int main(int argc, char** argv)
{
    merivand::raiseOpenFileLimit();
    merivand::GrepTerminal terminal;
    terminal.outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    struct stat output {};
    if (::fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(output.st_mode))
        terminal.output = std::pair(output.st_dev, output.st_ino);
    StandardStreams streams;
    const int status = merivand::runGrep(std::vector<std::string>(argv + 1, argv + argc), streams, terminal);
    streams.flush();
    return status;
}
