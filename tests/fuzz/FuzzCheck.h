#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

// Helpers shared by the fuzz targets: a property check that aborts (so the
// fuzzer records the input) and a scratch file that the targets rewrite for
// every input.

#define FUZZ_REQUIRE(condition)                                                                   \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property violated: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)

namespace merivand::fuzz {

// One file of this process, in shared memory when there is some, replaced
// by every write.  Its path is plain ASCII, so it reads the same in every
// code page.
class ScratchFile {
public:
    ScratchFile()
    {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        static int made = 0;
        path_ = std::string(base) + "/merivand-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(made++)
            + ".txt";
    }
    ~ScratchFile() { ::unlink(path_.c_str()); }

    const std::string& path() const { return path_; }

    void write(std::string_view bytes) const
    {
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        FUZZ_REQUIRE(file != nullptr);
        FUZZ_REQUIRE(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
        FUZZ_REQUIRE(std::fclose(file) == 0);
    }

private:
    std::string path_;
};

// Takes a piece of the input: one length byte (modulo `limit` + 1), then
// that many bytes, as far as the input goes.
inline std::string_view takePiece(std::string_view& input, std::size_t limit)
{
    if (input.empty())
        return {};
    std::size_t length = static_cast<unsigned char>(input.front()) % (limit + 1);
    input.remove_prefix(1);
    length = std::min(length, input.size());
    std::string_view piece = input.substr(0, length);
    input.remove_prefix(length);
    return piece;
}

} // namespace merivand::fuzz
