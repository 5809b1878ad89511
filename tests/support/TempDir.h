#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace merivand::test {

// A fresh directory under the system temp directory, removed with all its
// contents when the object goes.
class TempDir {
public:
    TempDir();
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

} // namespace merivand::test
