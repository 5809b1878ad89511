#pragma once

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace merivand::test {

// `utf8` in `encoding` (iconv's name for it) as iconv writes it, by way of
// two files in `scratch`.
inline std::string byIconv(const TempDir& scratch, const std::string& utf8, const std::string& encoding)
{
    writeFile(scratch.file("iconv-in"), utf8);
    const std::string command = "iconv -f UTF-8 -t " + encoding + " '" + scratch.file("iconv-in") + "' > '"
        + scratch.file("iconv-out") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readFile(scratch.file("iconv-out"));
}

// `text` with every `from` replaced by `to`, left to right.
inline std::string replacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace merivand::test
