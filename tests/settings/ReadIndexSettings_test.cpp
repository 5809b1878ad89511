#include "settings/ReadIndexSettings.h"

#include "index/TreeIndex.h"
#include "settings/TIniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace merivand {
namespace {

IndexSettings indexSettingsFrom(const std::string& text)
{
    test::TempDir dir;
    test::writeFile(dir.file("merivand.INI"), text);
    return readIndexSettings(TIniFile(dir.file("merivand.INI")));
}

TEST(ReadIndexSettings, IndexIsOffAndTheCapTwoGibibytesUnlessTheKeysSayOtherwise)
{
    struct Case {
        std::string text;
        bool on;
        std::uint64_t maxBytes;
    };
    const Case cases[] = {
        {"", false, kDefaultIndexMaxBytes},
        {"[Search]\r\nIndex=1\r\n", true, kDefaultIndexMaxBytes},
        {"[Search]\r\nIndex=0\r\nIndexMaxSize=100M\r\n", false, 100u << 20},
        {"[search]\r\nindex=1\r\nindexmaxsize=3g\r\n", true, std::uint64_t{3} << 30},
        {"[Search]\r\nIndex=1\r\nIndexMaxSize=512\r\n", true, 512},
        {"[Search]\r\nIndex=1\r\nIndexMaxSize=lots\r\n", true, kDefaultIndexMaxBytes},
        {"[Default]\r\nIndex=1\r\n", false, kDefaultIndexMaxBytes},
    };
    EXPECT_EQ(kDefaultIndexMaxBytes, std::uint64_t{2} << 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const IndexSettings read = indexSettingsFrom(c.text);
        EXPECT_EQ(read.on, c.on);
        EXPECT_EQ(read.maxBytes, c.maxBytes);
    }
}

// The example documents both keys and has the index off.
TEST(ReadIndexSettings, TheExampleHasTheIndexOff)
{
    const std::string example = test::readFile(MERIVAND_SOURCE_DIR "/examples/merivand.INI");
    EXPECT_NE(example.find("\nIndex=0"), std::string::npos);
    EXPECT_NE(example.find("; Index "), std::string::npos);
    EXPECT_NE(example.find("; IndexMaxSize "), std::string::npos);
    EXPECT_FALSE(readIndexSettings(TIniFile(MERIVAND_SOURCE_DIR "/examples/merivand.INI")).on);
}

} // namespace
} // namespace merivand
