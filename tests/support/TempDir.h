#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merivand::test {

// A fresh directory under the system temp directory, removed with all its
// contents when the object goes.
class TempDir {
public:
    TempDir();
    // The same in `parent` instead.
    explicit TempDir(const std::string& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(std::string_view name) const;

private:
    std::string path_;
};

// Writes bytes to a file, creating or truncating it.
void writeFile(const std::string& path, std::string_view bytes);
// The whole content of a file; throws std::runtime_error when it cannot be read.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// The lines of bytes that the program wrote, each ended by CR LF (a last
// line without one counts too), without their line ends.
std::vector<std::string> linesOf(std::string_view bytes);
// Makes a file of `size` bytes that holds only `lineEveryGiB` at every GiB
// from its start and holes between, taking no room on the disk.  False
// when the file system cannot hold such a file.
bool makeSparseFile(const std::string& path, std::uint64_t size, std::string_view lineEveryGiB = {});

} // namespace merivand::test
