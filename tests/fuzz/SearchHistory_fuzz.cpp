// The reader of the search history file on any file.  The input is the
// file's bytes.
//
// Properties: the reader gives at most 100 strings, none empty, none
// holding an LF, a CR or a NUL byte, none longer than the longest kept
// string; written back, they read back the same.

#include "FuzzCheck.h"

#include "search/SearchHistoryFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

// A folder of this process's own, for the history written back.
const std::string& ownFolder()
{
    static const std::string folder = [] {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string path = std::string(base) + "/merivand-fuzz-history-XXXXXX";
        FUZZ_REQUIRE(::mkdtemp(path.data()) != nullptr);
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace merivand;
    static const merivand::fuzz::ScratchFile file;
    file.write(std::string_view(reinterpret_cast<const char*>(data), size));

    const std::vector<std::string> strings = readSearchHistory(file.path());
    FUZZ_REQUIRE(strings.size() <= kKeptSearchStrings);
    for (const std::string& s : strings) {
        FUZZ_REQUIRE(!s.empty());
        FUZZ_REQUIRE(s.size() <= kLongestKeptString);
        FUZZ_REQUIRE(s.find_first_of(std::string_view("\n\r\0", 3)) == std::string::npos);
    }

    const std::string kept = ownFolder() + "/history";
    FUZZ_REQUIRE(writeSearchHistory(kept, strings));
    FUZZ_REQUIRE(readSearchHistory(kept) == strings);
    return 0;
}
