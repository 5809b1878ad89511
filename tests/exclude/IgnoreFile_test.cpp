#include "exclude/IgnoreFile.h"

#include <gtest/gtest.h>

#include <string>

namespace merivand {
namespace {

using Verdict = IgnoreFile::Verdict;

// The examples and rules of gitignore(5), one pattern file each.
TEST(IgnoreFile, PatternsAsGitDocumentsThem)
{
    struct Case {
        const char* patterns;
        const char* path;
        bool folder;
        Verdict verdict;
    };
    const Case cases[] = {
        // No slash: the name at any level.
        {"*.html\n", "a/b/index.html", false, Verdict::Ignored},
        {"*.html\n", "index.htm", false, Verdict::None},
        // A trailing slash: folders only.
        {"frotz/\n", "frotz", true, Verdict::Ignored},
        {"frotz/\n", "a/frotz", true, Verdict::Ignored},
        {"frotz/\n", "a/frotz", false, Verdict::None},
        // A slash at the start or inside: the path from the file's folder.
        {"doc/frotz/\n", "doc/frotz", true, Verdict::Ignored},
        {"doc/frotz/\n", "a/doc/frotz", true, Verdict::None},
        {"/*.c\n", "cat-file.c", false, Verdict::Ignored},
        {"/*.c\n", "mozilla-sha1/sha1.c", false, Verdict::None},
        {"doc/*.txt\n", "doc/a.txt", false, Verdict::Ignored},
        {"doc/*.txt\n", "doc/x/a.txt", false, Verdict::None},
        // "**".
        {"**/foo\n", "foo", false, Verdict::Ignored},
        {"**/foo\n", "x/y/foo", true, Verdict::Ignored},
        {"**/foo/bar\n", "x/foo/bar", false, Verdict::Ignored},
        {"abc/**\n", "abc/x/y", false, Verdict::Ignored},
        {"abc/**\n", "abc", true, Verdict::None},
        {"a/**/b\n", "a/b", false, Verdict::Ignored},
        {"a/**/b\n", "a/x/y/b", false, Verdict::Ignored},
        {"a/**/b\n", "a/x/c", false, Verdict::None},
        // The last pattern that matches decides; "!" keeps.
        {"*.log\n!keep.log\n", "keep.log", false, Verdict::Kept},
        {"!keep.log\n*.log\n", "keep.log", false, Verdict::Ignored},
        // Comments, escapes, spaces.
        {"#x\n", "#x", false, Verdict::None},
        {"\\#x\n", "#x", false, Verdict::Ignored},
        {"\\!x\n", "!x", false, Verdict::Ignored},
        {"x   \n", "x", false, Verdict::Ignored},
        {"x\\ \n", "x ", false, Verdict::Ignored},
        {"x\\ \n", "x", false, Verdict::None},
        {"\n\n   \n", "   ", false, Verdict::None},
        {"\xEF\xBB\xBF" "bom\n", "bom", false, Verdict::Ignored},
        // Sets and single characters; letter case counts.
        {"[ab]?.o\n", "bz.o", false, Verdict::Ignored},
        {"[!ab]?.o\n", "bz.o", false, Verdict::None},
        {"*.O\n", "x.o", false, Verdict::None},
        // A "." is matched like any other character.
        {"*\n", ".hidden", false, Verdict::Ignored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.patterns) + " / " + c.path);
        EXPECT_EQ(IgnoreFile(c.patterns).judge(c.path, c.folder), c.verdict);
    }
}

// An ignore file is untrusted: a pattern of many "**" parts on a deep
// path ends at once (tried naively, it would take 40^12 steps).
TEST(IgnoreFile, ManyStarStarPartsOnADeepPathEndSoon)
{
    std::string pattern;
    for (int i = 0; i < 12; ++i)
        pattern += "**/a/";
    pattern += "x\n";
    std::string path;
    for (int i = 0; i < 40; ++i)
        path += "a/";
    EXPECT_EQ(IgnoreFile(pattern).judge(path + "y", false), Verdict::None);
    EXPECT_EQ(IgnoreFile(pattern).judge(path + "x", false), Verdict::Ignored);
    EXPECT_EQ(IgnoreFile("a/**/**/b\n").judge("a/b", false), Verdict::Ignored);
    EXPECT_EQ(IgnoreFile("a/**/**\n").judge("a", true), Verdict::None);
    EXPECT_EQ(IgnoreFile("a/**/**\n").judge("a/b", false), Verdict::Ignored);
}

} // namespace
} // namespace merivand
