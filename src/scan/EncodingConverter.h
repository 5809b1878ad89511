#pragma once

#include "scan/FileEncoding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace merivand {

// Converts text from one encoding into another through an iconv
// descriptor of its own: one converter serves one thread.
class EncodingConverter {
public:
    EncodingConverter(FileEncoding from, FileEncoding to);
    ~EncodingConverter();
    EncodingConverter(const EncodingConverter&) = delete;
    EncodingConverter& operator=(const EncodingConverter&) = delete;

    // `text` converted; a character with no form in the target, and bytes
    // that begin no character of the source, become `replacement`.
    std::string convert(std::string_view text, std::string_view replacement);
    // The same into `out`, emptied first; its room is kept from call to call,
    // so a converter that takes many lines allocates once.
    void convertInto(std::string_view text, std::string_view replacement, std::string& out);
    // `text` converted, in `out` as convertInto puts it, or `text` itself
    // where the conversion would leave it as it is (ASCII alone, from Shift
    // JIS to UTF-8), which costs a look at its bytes rather than a copy.
    std::string_view converted(std::string_view text, std::string_view replacement, std::string& out);
    // `text` converted, or nothing when any of it does not convert.
    std::optional<std::string> convertExactly(std::string_view text);
    // `text` converted, or nothing when any of it does not convert or the
    // result does not convert back to the very same bytes: a text whose
    // encoding is known exactly.
    std::optional<std::string> convertReversibly(std::string_view text);

    // Converts the start of [in, in + inSize) into [out, out + outSize) and
    // moves both on, as iconv does; at bytes that do not convert it puts out
    // `replacement` (when it fits) and passes over one character.  Stops
    // when the output is full or the input ends, also in the middle of a
    // character (unless `last`, when the cut character is replaced too).
    void convertStream(const char*& in, std::size_t& inSize, char*& out, std::size_t& outSize,
        std::string_view replacement, bool last);

    // The bytes of the source character that begins `bytes` (at least 1).
    std::size_t characterLength(std::string_view bytes) const;

private:
    enum class Stop { Done, OutputFull, Invalid, Cut };
    Stop step(const char*& in, std::size_t& inSize, char*& out, std::size_t& outSize);
    const class ShiftJisTable* table();

    FileEncoding from_;
    FileEncoding to_;
    void* descriptor_;
    // Shift JIS to UTF-8 goes by table (ShiftJisTable.h), the same text;
    // byTable until the table is asked for.
    bool byTable_;
    const class ShiftJisTable* table_ = nullptr;
};

} // namespace merivand
