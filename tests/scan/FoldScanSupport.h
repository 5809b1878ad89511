#pragma once

#include "ScanHits.h"
#include "scan/EncodingConverter.h"
#include "scan/FileEncoding.h"
#include "scan/FileScanner.h"
#include "scan/SearchRules.h"

#include <cstdint>
#include <string>
#include <vector>

namespace merivand::test {

// A file's encoding and the program's code page, and whether the file is
// read in its own encoding or as the program's bytes (the program's own
// reading of its own code page).
struct EncodingPair {
    FileEncoding file;
    bool programUtf8;
    bool detect;
};

inline const EncodingPair kEncodingPairs[] = {
    {FileEncoding::ShiftJis, false, false},
    {FileEncoding::Utf8, true, false},
    {FileEncoding::ShiftJis, false, true},
    {FileEncoding::EucJp, false, true},
    {FileEncoding::Utf8, false, true},
    {FileEncoding::Utf16Le, false, true},
    {FileEncoding::ShiftJis, true, true},
    {FileEncoding::EucJp, true, true},
    {FileEncoding::Utf8, true, true},
    {FileEncoding::Utf16Le, true, true},
};

inline std::string nameOf(const EncodingPair& pair)
{
    const char* file = pair.file == FileEncoding::ShiftJis ? "ShiftJis"
                       : pair.file == FileEncoding::EucJp  ? "EucJp"
                       : pair.file == FileEncoding::Utf8   ? "Utf8"
                                                           : "Utf16";
    return std::string(file) + (pair.programUtf8 ? "_InUtf8" : "_InShiftJis") + (pair.detect ? "_Detected" : "");
}

inline SearchRules foldRules(const EncodingPair& pair, bool width, bool kana)
{
    SearchRules rules;
    rules.encoding = pair.programUtf8 ? Encoding::utf8() : Encoding::shiftJis();
    rules.detectEncoding = pair.detect;
    rules.foldWidth = width;
    rules.foldKana = kana;
    return rules;
}

// The file of `lines` (UTF-8), each ended by CR LF, in pair.file; UTF-16
// with its byte-order mark.
inline std::string fileOf(const std::vector<std::string>& lines, FileEncoding encoding)
{
    std::string utf8;
    for (const std::string& line : lines)
        utf8 += line + "\r\n";
    if (encoding == FileEncoding::Utf8)
        return utf8;
    const std::optional<std::string> bytes = EncodingConverter(FileEncoding::Utf8, encoding).convertExactly(utf8);
    EXPECT_TRUE(bytes.has_value());
    return (encoding == FileEncoding::Utf16Le ? std::string("\xFF\xFE") : std::string()) + bytes.value_or("");
}

// The numbers of the lines of `lines` where the scan finds `needle` (UTF-8),
// the file read `readSize` bytes at a time into blocks of `blockSize`.
inline std::vector<std::int64_t> foldedHitLines(const std::vector<std::string>& lines, const EncodingPair& pair,
    const SearchRules& rules, const std::string& needle, bool caseSensitive, std::size_t readSize = SIZE_MAX,
    std::size_t blockSize = LineScanner::kDefaultBlockSize)
{
    const FileEncoding program = pair.programUtf8 ? FileEncoding::Utf8 : FileEncoding::ShiftJis;
    const std::string typed = EncodingConverter(FileEncoding::Utf8, program).convertExactly(needle).value_or("?");
    const std::string file = fileOf(lines, pair.file);
    FileScanner scanner(typed, caseSensitive, rules, blockSize);
    RecordingSink sink;
    EXPECT_NE(scanner.scan(readerOf(file, readSize), sink), FileScanner::Outcome::Stopped);
    std::vector<std::int64_t> numbers;
    for (const Hit& hit : sink.hits)
        numbers.push_back(hit.number);
    return numbers;
}

} // namespace merivand::test
