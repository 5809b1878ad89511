/*
 * Turns a file's bytes into UTF-8 text, splices line edits into it and converts the result back,
 * stopping at the first step that fails. Detection picks the encoding, the line table turns line
 * numbers into offsets, and a second converter returns to the file's encoding. It works on bytes
 * in memory only, and a refusal leaves the result's bytes empty.
 */
#include "replace/ReplacedText.h"

#include "scan/EncodingConverter.h"

#include <algorithm>
#include <optional>

namespace merivand {

namespace {

bool allBelow0x80(std::string_view bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Where each line of `text` begins (a line ends at CR LF, CR or LF), and
// its end without the line end, for line n at [n - 1].
struct Lines {
    std::vector<std::size_t> begins, ends;
};

Lines linesOf(std::string_view text)
{
    // For "ab\r\ncd" the begins are 0 and 4 and the ends 2 and 6. An empty text has no lines, and
    // a line end at the very end of the text starts no further line.
    Lines lines;
    std::size_t at = 0;
    while (at < text.size()) {
        lines.begins.push_back(at);
        std::size_t end = at;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.ends.push_back(end);
        at = end;
        if (at < text.size() && text[at] == '\r')
            ++at;
        if (at < text.size() && text[at] == '\n')
            ++at;
    }
    return lines;
}

bool beginsCharacter(std::string_view text, std::size_t at)
{
    // A UTF-8 continuation byte has the top bits 10, so an offset on one lies inside a character.
    // The end of the text counts as a beginning, so that an edit may reach it.
    return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// `text` with `edits` made, or nothing when one does not fit the text.
std::optional<std::string> edited(std::string_view text, std::vector<LineEdit>& edits)
{
    // The splice below goes through the text once from front to back, so the edits must come in
    // the order of their offsets.
    std::sort(edits.begin(), edits.end(), [](const LineEdit& a, const LineEdit& b) {
        return a.lineNumber != b.lineNumber ? a.lineNumber < b.lineNumber : a.begin < b.begin;
    });
    const Lines lines = linesOf(text);
    std::string out;
    std::size_t copied = 0;
    for (const LineEdit& edit : edits) {
        if (edit.lineNumber < 1 || static_cast<std::size_t>(edit.lineNumber) > lines.begins.size())
            return std::nullopt;
        const std::size_t line = lines.begins[edit.lineNumber - 1];
        const std::size_t begin = line + edit.begin, end = line + edit.end;
        // Since `copied` is the end of the edit before, an overlapping edit is refused while one
        // that only touches it passes. An empty searchedLine leaves the line's content unchecked.
        if (edit.begin > edit.end || end > lines.ends[edit.lineNumber - 1] || begin < copied
            || !beginsCharacter(text, begin) || !beginsCharacter(text, end)
            || (!edit.searchedLine.empty()
                && text.substr(line, lines.ends[edit.lineNumber - 1] - line) != edit.searchedLine))
            return std::nullopt;
        out.append(text.substr(copied, begin - copied));
        out.append(edit.text);
        copied = end;
    }
    out.append(text.substr(copied));
    return out;
}

} // namespace

ReplacedText replacedText(std::string_view old, std::vector<LineEdit> edits, FileEncoding plainAs)
{
    ReplacedText result;
    if (looksBinary(old, true)) {
        result.refusal = TextRefusal::Binary;
        return result;
    }
    const Detection detection = detectEncoding(old, true);
    result.encoding = detection.encoding;
    if (result.encoding == FileEncoding::AsIs) {
        if (!allBelow0x80(old)) {
            result.refusal = TextRefusal::UnknownEncoding;
            return result;
        }
        result.encoding = plainAs;
    }
    const std::string_view mark = old.substr(0, detection.byteOrderMark);
    const std::optional<std::string> text = EncodingConverter(result.encoding, FileEncoding::Utf8).convertReversibly(old.substr(mark.size()));
    if (!text) {
        result.refusal = TextRefusal::UnknownEncoding;
        return result;
    }
    const std::optional<std::string> newText = edited(*text, edits);
    if (!newText) {
        result.refusal = TextRefusal::NotAsSearched;
        return result;
    }
    const std::optional<std::string> body = EncodingConverter(FileEncoding::Utf8, result.encoding).convertExactly(*newText);
    if (!body) {
        result.refusal = TextRefusal::CannotHold;
        return result;
    }
    result.bytes.reserve(mark.size() + body->size());
    result.bytes.append(mark).append(*body);
    return result;
}

const char* refusalText(TextRefusal refusal)
{
    switch (refusal) {
    case TextRefusal::None:
        return "";
    case TextRefusal::Binary:
        return "binary file";
    case TextRefusal::UnknownEncoding:
        return "encoding not known exactly";
    case TextRefusal::CannotHold:
        return "the replacement has no form in the file's encoding";
    case TextRefusal::NotAsSearched:
        return "the file is not as it was searched";
    }
    return "";
}

} // namespace merivand
