#include "platform/ProfileFile.h"

#include "platform/CodePage.h"
#include "platform/ReadSome.h"
#include "platform/TextBytes.h"
#include "platform/TrustedPlace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

// A line longer than this keeps only its first bytes; the rest up to its end
// is dropped, so a file without line ends costs bounded memory.  No name or
// value the program reads comes near it.
constexpr std::size_t kMaxLineBytes = 64 * 1024;

// The lines of a profile file, read in blocks.  A line ends at CR or at LF;
// CR LF therefore yields an empty line in between, which the parser skips
// like every other empty line.
class ProfileLines {
public:
    explicit ProfileLines(const std::string& hostPath)
    {
        // O_NONBLOCK so that opening a FIFO cannot wait; only regular files
        // are read at all (a device could be endless), and only those that
        // are the user's or root's and nobody else may write: what another
        // user can change could name their folders as the work files'.
        fd_ = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};
        if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || !isTrustedEntry(info))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~ProfileLines()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ProfileLines(const ProfileLines&) = delete;
    ProfileLines& operator=(const ProfileLines&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool failed() const { return failed_; }

    // The next line, without its end; false at the end of the file or after
    // a read error.
    bool next(std::string& line)
    {
        line.clear();
        bool any = false;
        for (;;) {
            if (position_ == fill_ && !refill())
                return any;
            any = true;
            while (position_ < fill_) {
                const char byte = block_[position_++];
                if (byte == '\r' || byte == '\n')
                    return true;
                if (line.size() < kMaxLineBytes)
                    line.push_back(byte);
            }
        }
    }

private:
    bool refill()
    {
        if (fd_ < 0 || failed_)
            return false;
        const ssize_t got = readSome(fd_, block_, sizeof block_);
        if (got < 0)
            failed_ = true;
        if (got <= 0)
            return false;
        fill_ = static_cast<std::size_t>(got);
        position_ = 0;
        return true;
    }

    int fd_ = -1;
    bool failed_ = false;
    char block_[4096];
    std::size_t fill_ = 0;     // bytes of block_ that hold file data
    std::size_t position_ = 0; // next byte to hand out; position_ <= fill_
};

bool isProfileSpace(char c)
{
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case kEndOfFile:
        return true;
    default:
        return false;
    }
}

std::string_view trimLeft(std::string_view text)
{
    while (!text.empty() && isProfileSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view trimRight(std::string_view text)
{
    while (!text.empty() && isProfileSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view trim(std::string_view text)
{
    return trimRight(trimLeft(text));
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names match ignoring ASCII letter case.  The second byte of a double-byte
// character is no letter, even where its value is one: it must match
// exactly, or two different Japanese names could pass for one.
bool namesMatch(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// Position of the last "]" of a line that is not the second byte of a
// double-byte character, or npos.
std::size_t lastClosingBracket(std::string_view line)
{
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size())
            ++i;
        else if (line[i] == ']')
            found = i;
    }
    return found;
}

// One layer of matching quotes (" or ') around a value comes off.
std::string_view unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

std::optional<std::string> readProfileString(const std::string& hostPath, std::string_view section,
                                             std::string_view key)
{
    const std::string_view wantedSection = trim(section);
    const std::string_view wantedKey = trim(key);
    ProfileLines lines(hostPath);
    if (!lines.isOpen())
        return std::nullopt;

    bool inWantedSection = false;
    bool firstLine = true;
    std::string raw;
    while (lines.next(raw)) {
        std::string_view line = raw;
        if (firstLine && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            line.remove_prefix(kByteOrderMark.size());
        firstLine = false;
        line = trim(line);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            const std::size_t close = lastClosingBracket(line);
            if (close != std::string_view::npos) {
                // Only the first section of the name is searched.
                if (inWantedSection)
                    return std::nullopt;
                inWantedSection = namesMatch(trim(line.substr(1, close - 1)), wantedSection);
                continue;
            }
            // A "[" without "]" is an ordinary key line.
        }
        if (!inWantedSection)
            continue;
        const std::size_t equals = line.find('=');
        const std::string_view name = equals == std::string_view::npos ? line : trimRight(line.substr(0, equals));
        if (!namesMatch(name, wantedKey))
            continue;
        // The first key of the name wins, even one without a value.
        if (equals == std::string_view::npos)
            return std::nullopt;
        return std::string(unquoted(trimLeft(line.substr(equals + 1))));
    }
    return std::nullopt;
}

bool isRefusedProfile(const std::string& hostPath)
{
    struct stat info {};
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && !isTrustedEntry(info);
}

} // namespace merivand
