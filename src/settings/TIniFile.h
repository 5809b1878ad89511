#pragma once

#include "platform/ShortString.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merivand {

// The settings object: holds the settings file's name, in the program's
// code page and as the host names it, and nothing else.
// Every read parses the file anew, never fails and never writes.
class TIniFile {
public:
    // `fileName` is the settings file's path in the program's code page.  A
    // name that has no host form names no file: every read gives its
    // default, as for a missing file.
    explicit TIniFile(std::string fileName);
    // The same file named by the host too: `hostFileName` is what is read,
    // so a host path without a form in the code page, whose `fileName` holds
    // "?" in its place, is read all the same.
    TIniFile(std::string fileName, std::string hostFileName)
        : fileName_(std::move(fileName)), hostFileName_(std::move(hostFileName)) {}

    const std::string& fileName() const { return fileName_; }

    // Section and key names cut at 127 bytes; a missing file, section or key
    // gives the default; an empty value gives the empty text; values cut at
    // 255 bytes.
    ShortString readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // The same, not cut: for the program's own keys whose value is a list
    // (a list cut at 255 bytes would end in a piece of a pattern).
    std::string readWholeString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // The text read with "" as default; "0x"/"0X" in front becomes "$"; then
    // the string-to-integer conversion; any failure gives the default.
    std::int32_t readInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
    // The integer read with default 1 or 0; true when not 0.
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;

private:
    std::string fileName_;
    std::optional<std::string> hostFileName_;
};

} // namespace merivand
