// UTF-16 without a byte-order mark: Debian's texts as iconv writes them are
// told by their bytes; binary files and bytes that are no such text stay
// what they were.
#include "scan/FileEncoding.h"
#include "scan/PlainUtf16.h"

#include "support/DebianSamples.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace merivand {
namespace {

// The file at `path` converted by iconv from UTF-8 to `to` (iconv's own
// UTF-16LE and UTF-16BE write no mark).
std::string iconvFile(const std::string& path, const char* to)
{
    // The shell gets the path in single quotes, so the path must not contain one.
    const std::string command = std::string("iconv -f UTF-8 -t ") + to + " '" + path + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char block[65536];
        // Appended by count, not as a C string, because UTF-16 output is full of NUL bytes.
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;)
            out.append(block, got);
        // popen succeeds once the shell starts, so a missing or failing iconv shows only in this
        // exit status.
        EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    return out;
}

// What the scan looks at: the first kDetectionBytes, whole when shorter.
Detection detectStart(const std::string& bytes)
{
    // The flag tells the detector whether the bytes end where the file ends: a character cut off
    // there is an error in a whole file but natural in a start.
    return detectEncoding(std::string_view(bytes).substr(0, kDetectionBytes), bytes.size() <= kDetectionBytes);
}

TEST(PlainUtf16, DebianTextsWrittenByIconvAreUtf16)
{
    const std::string texts[] = {test::vimTutor("utf-8"), "/usr/share/vim/vim90/tutor/tutor.ru.utf-8",
                                 "/usr/share/vim/vim90/tutor/tutor.ko.utf-8", "/usr/include/stdio.h"};
    for (const std::string& text : texts) {
        for (const auto& [to, expected] : {std::pair{"UTF-16LE", FileEncoding::Utf16Le},
                                           std::pair{"UTF-16BE", FileEncoding::Utf16Be}}) {
            SCOPED_TRACE(text + " " + to);
            const std::string bytes = iconvFile(text, to);
            // Catches an empty or failed conversion before the checks below judge it.
            ASSERT_GT(bytes.size(), 1000u);
            const Detection detection = detectStart(bytes);
            EXPECT_EQ(detection.encoding, expected);
            // Zero means no mark was found, so the encoding was told from the text itself.
            EXPECT_EQ(detection.byteOrderMark, 0u);
            EXPECT_FALSE(looksBinary(std::string_view(bytes).substr(0, kDetectionBytes)));
        }
    }
}

// Programs, compressed files and message catalogues hold NULs; none reads
// as UTF-16 text.
TEST(PlainUtf16, DebianBinaryFilesStayBinary)
{
    const char* files[] = {"/bin/ls", "/bin/bash", "/usr/share/doc/adduser/changelog.Debian.gz",
                           "/usr/share/locale/ja/LC_MESSAGES/adduser.mo", "/usr/share/vim/vim90/spell/en.utf-8.spl"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // A file that is not installed is passed over, so the test covers those the machine has.
        if (!test::fileExists(file))
            continue;
        std::string bytes = test::readFile(file);
        ASSERT_NE(bytes.find('\0'), std::string::npos);
        // The min keeps resize from growing a short file, which would pad it with NULs that are
        // not its own.
        bytes.resize(std::min(bytes.size(), kDetectionBytes));
        // Passing false is the more lenient reading, which forgives an odd length or a cut pair,
        // so refusing here is the stronger result.
        EXPECT_EQ(plainUtf16Encoding(bytes, false), std::nullopt);
        EXPECT_TRUE(looksBinary(bytes));
    }
}

TEST(PlainUtf16, TheBytesMustSaySoPlainly)
{
    using namespace std::string_literals;
    // The s suffix keeps the NULs inside each literal; a plain C string would end at the first.
    // Several rows differ in one thing only: the same cut pair, or the same odd length, is
    // accepted for a start and refused for a whole file. The surrogate pair 42 D8 B7 DF is D842
    // DFB7, which is U+20BB7. The last row has an even 22 bytes, so its length is not what rules
    // it out.
    const struct {
        const char* name;
        std::string bytes;
        bool wholeFile;
        std::optional<FileEncoding> expected;
    } cases[] = {
        {"ASCII, little-endian", "f\0i\0n\0d\0 \0m\0e\0\r\0\n\0"s, true, FileEncoding::Utf16Le},
        {"ASCII, big-endian", "\0f\0i\0n\0d\0\n"s, true, FileEncoding::Utf16Be},
        {"Japanese with ASCII (U+3000 has a NUL too)", "a\0\x00\x30\x42\x30\n\0"s, true, FileEncoding::Utf16Le},
        {"a surrogate pair", "a\0\x42\xD8\xB7\xDF\n\0"s, true, FileEncoding::Utf16Le},
        {"a pair cut off by the end of the start", "a\0b\0\x42\xD8"s, false, FileEncoding::Utf16Le},
        {"a pair cut off by the end of the file", "a\0b\0\x42\xD8"s, true, std::nullopt},
        {"a lone low surrogate", "a\0b\0\xB7\xDF"s, true, std::nullopt},
        {"an odd length for a whole file", "a\0b\0c"s, true, std::nullopt},
        {"an odd length for a start", "a\0b\0c"s, false, FileEncoding::Utf16Le},
        {"a U+0000 unit", "a\0\0\0b\0"s, true, std::nullopt},
        {"control characters", "\x01\0\x02\0a\0"s, true, std::nullopt},
        {"DEL", "a\0\x7F\0b\0"s, true, std::nullopt},
        {"a single unit", "a\0"s, true, std::nullopt},
        {"Japanese alone: no NUL", "\x42\x30\x44\x30\x46\x30"s, true, std::nullopt},
        {"too little ASCII", "a\0\x42\x30\x44\x30\x46\x30\x48\x30\x4A\x30\x4B\x30\x4D\x30\x4F\x30"s, true,
            std::nullopt},
        {"text with one NUL", "hello world\0 and more\n"s, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plainUtf16Encoding(c.bytes, c.wholeFile), c.expected);
        // Binary means a NUL that UTF-16 does not explain. The single unit "a\0" is therefore
        // binary, while Japanese alone, without a NUL, is not, though neither is taken for UTF-16.
        EXPECT_EQ(looksBinary(c.bytes, c.wholeFile), c.bytes.find('\0') != std::string::npos && !c.expected);
        // Where UTF-16 is refused, the table does not say which encoding is chosen instead, so
        // there is nothing to compare.
        if (c.expected) {
            EXPECT_EQ(detectEncoding(c.bytes, c.wholeFile).encoding, *c.expected);
        }
    }
}

} // namespace
} // namespace merivand
