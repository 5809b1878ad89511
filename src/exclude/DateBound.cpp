#include "exclude/DateBound.h"

#include "exclude/TextTrim.h"

#include <cctype>
#include <string>

namespace merivand {

namespace {

// Reads `digits` decimal digits at `at` into `value`, moving `at` on.
bool readNumber(std::string_view text, std::size_t& at, std::size_t digits, int& value)
{
    if (text.size() - at < digits)
        return false;
    value = 0;
    for (std::size_t end = at + digits; at < end; ++at) {
        if (!std::isdigit(static_cast<unsigned char>(text[at])))
            return false;
        value = value * 10 + (text[at] - '0');
    }
    return true;
}

bool readSeparator(std::string_view text, std::size_t& at, std::string_view separators)
{
    if (at == text.size() || separators.find(text[at]) == std::string_view::npos)
        return false;
    ++at;
    return true;
}

// The fields of the text, or false when it is not one of the forms.
bool readFields(std::string_view text, std::tm& fields)
{
    std::size_t at = 0;
    if (!readNumber(text, at, 4, fields.tm_year) || !readSeparator(text, at, "-")
        || !readNumber(text, at, 2, fields.tm_mon) || !readSeparator(text, at, "-")
        || !readNumber(text, at, 2, fields.tm_mday))
        return false;
    if (at == text.size())
        return true;
    if (!readSeparator(text, at, " T") || !readNumber(text, at, 2, fields.tm_hour)
        || !readSeparator(text, at, ":") || !readNumber(text, at, 2, fields.tm_min))
        return false;
    if (at == text.size())
        return true;
    return readSeparator(text, at, ":") && readNumber(text, at, 2, fields.tm_sec) && at == text.size();
}

} // namespace

std::optional<std::time_t> parseDateBound(std::string_view text)
{
    std::tm fields{};
    if (!readFields(trimmedText(text), fields))
        return std::nullopt;
    const std::tm written = fields;
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    fields.tm_isdst = -1;
    const std::time_t moment = std::mktime(&fields);
    // mktime carries a day or time beyond its range into the next: such a
    // text names no moment.
    const bool exists = fields.tm_year + 1900 == written.tm_year && fields.tm_mon + 1 == written.tm_mon
                        && fields.tm_mday == written.tm_mday && fields.tm_hour == written.tm_hour
                        && fields.tm_min == written.tm_min && fields.tm_sec == written.tm_sec;
    if (moment == static_cast<std::time_t>(-1) || !exists)
        return std::nullopt;
    return moment;
}

} // namespace merivand
