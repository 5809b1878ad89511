/*
 * Gives tests a scratch directory and helpers to fill and inspect it. The directory is cleared
 * when its TempDir goes, so paths from file() hold only until then. Reading and writing throw on a
 * failed open, while makeSparseFile returns false.
 */
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>

namespace merivand::test {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path().string())
{
}

TempDir::TempDir(const std::string& parent)
{
    // mkdtemp replaces the six X in place, so the buffer must be writable and holds the final name
    // afterwards.
    std::string pattern = (std::filesystem::path(parent) / "merivand-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // Error codes, since an exception leaving a destructor would end the program.
    std::error_code ignored;
    // Tests may leave read-only directories behind; make them writable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Runs before the increment descends, so a directory without read permission can still be
        // entered; chmod follows links, hence the symlink test.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            chmod(it->path().c_str(), 0700);
    }
    chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const
{
    return path_ + "/" + std::string(name);
}

void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> linesOf(std::string_view bytes)
{
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find("\r\n");
        // With no CR LF left, end is npos and substr takes the rest: "a\r\nb" gives "a" and "b",
        // "a\r\n" only "a".
        lines.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 2);
    }
    return lines;
}

bool makeSparseFile(const std::string& path, std::uint64_t size, std::string_view lineEveryGiB)
{
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    const std::size_t length = lineEveryGiB.size();
    // A line is written only where it fits whole: 5 bytes in a size of 2 GiB + 5 go at 0, 1 GiB
    // and 2 GiB.
    for (std::uint64_t at = 0; ok && length > 0 && at + length <= size; at += kGiB)
        ok = ::pwrite(fd, lineEveryGiB.data(), length, static_cast<off_t>(at)) == static_cast<ssize_t>(length);
    return ::close(fd) == 0 && ok;
}

} // namespace merivand::test
