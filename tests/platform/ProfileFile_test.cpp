/*
 * Checks how one value is looked up by section and key in an INI file. Most tests are tables of
 * file contents and lookups: expectReads writes each content to a temporary file and compares what
 * readProfileString returns. The remaining tests call the reader directly on paths that are no
 * readable file, or on a file that changes between calls. Throughout, no value (nullopt) and an
 * empty value are different answers.
 */
#include "platform/CodePage.h"
#include "platform/ProfileFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace merivand {
namespace {

using Value = std::optional<std::string>;

// The contents are std::string, not C strings, so that a row can hold NUL bytes. `name` serves
// only to identify a failing row.
struct Case {
    const char* name;
    std::string content;
    std::string section;
    std::string key;
    Value expected;
};

// All rows share one path, and each overwrites the content of the row before it, so a reader that
// kept earlier content would fail here too.
void expectReads(const Case* begin, const Case* end)
{
    test::TempDir dir;
    const std::string path = dir.file("settings.INI");
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        test::writeFile(path, c->content);
        EXPECT_EQ(readProfileString(path, c->section, c->key), c->expected);
    }
}

// Deduces the row count from the array, so tables can grow freely. The two-argument call inside
// picks the pointer overload and does not recurse.
template <std::size_t N>
void expectReads(const Case (&cases)[N])
{
    expectReads(cases, cases + N);
}

TEST(ProfileFile, LineEnds)
{
    // In the "mixed" row a CR ends the header, an LF ends k=v, a CR LF makes a blank line, and x=y
    // ends with the file.
    const Case cases[] = {
        {"CR LF", "[S]\r\nk=v\r\nx=y\r\n", "S", "k", "v"},
        {"LF", "[S]\nk=v\nx=y\n", "S", "x", "y"},
        {"CR", "[S]\rk=v\rx=y", "S", "x", "y"},
        {"mixed", "[S]\rk=v\n\r\nx=y", "S", "x", "y"},
        {"no final line end", "[S]\nk=v", "S", "k", "v"},
        {"blank lines", "\n\n[S]\n\n\nk=v\n\n", "S", "k", "v"},
    };
    expectReads(cases);
}

TEST(ProfileFile, TrimmingAndByteOrderMark)
{
    // A byte-order mark is dropped only at the very start of the file. On a later line its three
    // bytes become part of the key name, so "k" is not found there.
    const Case cases[] = {
        {"blanks around everything", "  \t[ S ]  \n  k  =  v  \n", "S", "k", "v"},
        {"names asked for are trimmed", "[S]\nk=v\n", " S\t", " k ", "v"},
        {"vertical tab, form feed and Ctrl-Z are blanks", "\v[S]\f\n\x1A k\x1A=\x1A v\x1A\n", "S", "k", "v"},
        {"blanks inside a value stay", "[S]\nk=a  b\n", "S", "k", "a  b"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v"},
        {"byte-order mark then blanks", "\xEF\xBB\xBF  [S]\nk=v\n", "S", "k", "v"},
        {"byte-order mark only at the start", "[S]\n\xEF\xBB\xBFk=v\n", "S", "k", std::nullopt},
    };
    expectReads(cases);
}

TEST(ProfileFile, SectionHeaders)
{
    // A header runs from "[" to the last "]" on its line, so "[a]b]" names the section "a]b". A
    // line with no "]" opens no section: after "[T" the section S goes on and its k is still
    // found. Lines before the first header belong to no section, not even to the one with the
    // empty name.
    const Case cases[] = {
        {"text after the bracket", "[S] comment\nk=v\n", "S", "k", "v"},
        {"last bracket closes", "[a]b]\nk=v\n", "a]b", "k", "v"},
        {"bracket without close is a key line", "[S]\n[T\nk=v\n", "S", "k", "v"},
        {"open bracket line as a key", "[S]\n[T=1\n", "S", "[T", "1"},
        {"empty section name", "[]\nk=v\n", "", "k", "v"},
        {"blank section name", "[   ]\nk=v\n", "", "k", "v"},
        {"lines before the first header", "k=early\n[S]\nx=1\n", "S", "k", std::nullopt},
        {"no section at all", "k=v\n", "", "k", std::nullopt},
        {"key of another section", "[A]\nk=a\n[B]\nx=b\n", "B", "k", std::nullopt},
        {"later section", "[A]\nk=a\n[B]\nk=b\n", "B", "k", "b"},
        {"missing section", "[A]\nk=a\n", "C", "k", std::nullopt},
    };
    expectReads(cases);
}

TEST(ProfileFile, KeysAndValues)
{
    // The first line with the key's name settles the answer. A bare "k" therefore gives nullopt
    // even when "k=v" follows, whereas "k=" gives an empty string.
    const Case cases[] = {
        {"first = splits", "[S]\nk=a=b\n", "S", "k", "a=b"},
        {"key without =", "[S]\nk\n", "S", "k", std::nullopt},
        {"key without = wins over a later one", "[S]\nk\nk=v\n", "S", "k", std::nullopt},
        {"empty value", "[S]\nk=\n", "S", "k", ""},
        {"blank value", "[S]\nk=   \n", "S", "k", ""},
        {"empty key name", "[S]\n=v\n", "S", "", "v"},
        {"semicolon is part of the key", "[S]\n;x=1\n", "S", ";x", "1"},
        {"semicolon line is no comment of x", "[S]\n;x=1\n", "S", "x", std::nullopt},
        {"nothing after a value is stripped", "[S]\nk=v ; note\n", "S", "k", "v ; note"},
        {"missing key", "[S]\nk=v\n", "S", "q", std::nullopt},
        {"key prefix does not match", "[S]\nkey=v\n", "S", "ke", std::nullopt},
    };
    expectReads(cases);
}

TEST(ProfileFile, Quotes)
{
    // One pair of equal quotes is removed when it encloses the whole value: ""a"" becomes "a" with
    // its inner quotes. A lone quote is both the first and the last character, so the reader has
    // to require two characters before stripping.
    const Case cases[] = {
        {"double quotes", "[S]\nk=\"a b\"\n", "S", "k", "a b"},
        {"single quotes", "[S]\nk='a b'\n", "S", "k", "a b"},
        {"one layer only", "[S]\nk=\"\"a\"\"\n", "S", "k", "\"a\""},
        {"empty quotes", "[S]\nk=\"\"\n", "S", "k", ""},
        {"a lone quote stays", "[S]\nk=\"\n", "S", "k", "\""},
        {"different quotes stay", "[S]\nk=\"a'\n", "S", "k", "\"a'"},
        {"inner quote stays", "[S]\nk=a\"b\n", "S", "k", "a\"b"},
        {"blanks inside quotes stay", "[S]\nk=\" a \"\n", "S", "k", " a "},
    };
    expectReads(cases);
}

TEST(ProfileFile, NamesIgnoreAsciiCaseAndFirstMatchWins)
{
    // The search ends with the first section that matches. In "first section only", [s] also
    // matches S and holds k, but it is never consulted.
    const Case cases[] = {
        {"section case", "[editor]\nk=v\n", "EDITOR", "k", "v"},
        {"key case", "[S]\nEditorUse=1\n", "S", "editoruse", "1"},
        {"value keeps its case", "[S]\nk=MiXeD\n", "S", "K", "MiXeD"},
        {"first key wins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        {"first section only", "[S]\nx=1\n[s]\nk=2\n", "S", "k", std::nullopt},
        {"first section's key", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "1"},
        // Full-width letters are not ASCII and keep their case.
        {"full-width letters", "[\x82\x60]\nk=v\n", "\x82\x81", "k", std::nullopt},
    };
    expectReads(cases);
}

// 0x41 and 0x61 are "A" and "a" in ASCII, so folding byte by byte would confuse the two
// characters. Likewise, taking 0x5D for a closing bracket would start a new section, and k would
// no longer be found in S.
TEST(ProfileFile, SecondByteOfDoubleByteCharacterIsNoLetterOrBracket)
{
    // 0x83 0x41 and 0x83 0x61 are two different katakana; 0x83 0x5D is a
    // katakana whose second byte is "]".
    const Case cases[] = {
        {"second byte matched exactly", "[S]\n\x83\x41=v\n", "S", "\x83\x61", std::nullopt},
        {"same character", "[S]\n\x83\x41=v\n", "S", "\x83\x41", "v"},
        {"ASCII folding around it", "[S]\nA\x83\x41z=v\n", "S", "a\x83\x41Z", "v"},
        {"bracket as second byte does not close", "[S]\n[\x83\x5D\nk=v\n", "S", "k", "v"},
        {"section ending in such a character", "[\x83\x5D]\nk=v\n", "\x83\x5D", "k", "v"},
    };
    expectReads(cases);
}

TEST(ProfileFile, MissingOrUnreadableFileGivesNothing)
{
    test::TempDir dir;
    EXPECT_EQ(readProfileString(dir.file("none.INI"), "S", "k"), std::nullopt);
    EXPECT_EQ(readProfileString(dir.file("no/dir.INI"), "S", "k"), std::nullopt);
    EXPECT_EQ(readProfileString("", "S", "k"), std::nullopt);
    // A directory and a FIFO are no profile files; the FIFO must not block.
    EXPECT_EQ(readProfileString(dir.path(), "S", "k"), std::nullopt);
    const std::string fifo = dir.file("fifo.INI");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // No process opens the FIFO for writing, so an ordinary blocking open for reading would wait
    // forever, and the test would hang instead of failing.
    EXPECT_EQ(readProfileString(fifo, "S", "k"), std::nullopt);
}

TEST(ProfileFile, StrangeContentDoesNotStopTheReader)
{
    // 37 is odd, so each run of 256 bytes holds every byte value once, with NUL, CR, LF and "["
    // among them.
    std::string binary;
    for (int i = 0; i < 256 * 64; ++i)
        binary.push_back(static_cast<char>((i * 37) % 256));
    const std::string longLine(3 * 1024 * 1024, 'x'); // one line, no line end
    // NUL rows pass an explicit length, because a C string would end at the first NUL. In the
    // block boundary row the header fills bytes 4093 to 4095, so its line end is the first byte of
    // the second 4096-byte block.
    const Case cases[] = {
        {"NUL bytes in other lines", std::string("[S]\n\0\0\0\nk=v\n", 13), "S", "k", "v"},
        {"NUL byte inside a value", std::string("[S]\nk=a\0b\n", 10), "S", "k", std::string("a\0b", 3)},
        {"binary before the section", binary + "\n[S]\nk=v\n", "S", "k", "v"},
        {"huge line without end", "[S]\n" + longLine, "S", "k", std::nullopt},
        {"huge line, then the key", "[S]\n" + longLine + "\nk=v", "S", "k", "v"},
        {"header split over a block boundary", std::string(4093, '\n') + "[S]\nk=v", "S", "k", "v"},
        {"empty file", "", "S", "k", std::nullopt},
    };
    expectReads(cases);
}

TEST(ProfileFile, ReadsTheFileAnewEachTime)
{
    test::TempDir dir;
    const std::string path = dir.file("a.INI");
    test::writeFile(path, "[S]\nk=1\n");
    EXPECT_EQ(readProfileString(path, "S", "k"), "1");
    // The new content has the same length as the old and may get the same timestamp, so neither
    // could tell a cache that the file changed.
    test::writeFile(path, "[S]\nk=2\n");
    EXPECT_EQ(readProfileString(path, "S", "k"), "2");
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_EQ(readProfileString(path, "S", "k"), std::nullopt);
}

} // namespace
} // namespace merivand
