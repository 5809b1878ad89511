/*
 * Splits a replacement text once into pieces, plain strings and group references in turn, and
 * joins them again for each match with the groups' texts filled in.
 */
#include "replace/ReplacementTemplate.h"

#include <algorithm>
#include <cctype>

namespace merivand {

namespace {

bool allDigits(std::string_view text)
{
    // The limit of four digits keeps std::stoi from overflowing; a longer run of digits is handled
    // as a name.
    return !text.empty() && text.size() <= 4
        && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

} // namespace

ReplacementTemplate::ReplacementTemplate(std::string_view text, bool literal)
{
    std::string plain;
    // The plain text gathered so far goes in before the group, which keeps the pieces in order.
    // The clear gives the moved-from string a known state for the next stretch.
    const auto putGroup = [&](Group group) {
        if (!plain.empty())
            pieces_.emplace_back(std::move(plain));
        plain.clear();
        pieces_.emplace_back(std::move(group));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (literal || text[i] != '$') {
            plain += text[i];
        } else if (next == '$') {
            plain += '$';
            ++i;
        } else if (next >= '0' && next <= '9') {
            // Just one digit is taken, so "$12" is group 1 followed by the text "2".
            putGroup(next - '0');
            ++i;
        } else if (const std::size_t close = text.find('}', i); next == '{' && close != std::string_view::npos
                   && close > i + 2) {
            // For "${12}" at i = 0 the brace closes at 4, which leaves the two characters "12".
            const std::string_view name = text.substr(i + 2, close - i - 2);
            putGroup(allDigits(name) ? Group(std::stoi(std::string(name))) : Group(std::string(name)));
            i = close;
        } else {
            // An unclosed "${" and an empty "${}" end here too: the `$` is kept and the rest
            // follows as plain characters.
            plain += '$';
        }
    }
    if (!plain.empty())
        pieces_.emplace_back(std::move(plain));
}

bool ReplacementTemplate::namesGroups() const
{
    return std::any_of(pieces_.begin(), pieces_.end(), [](const auto& piece) { return piece.index() == 1; });
}

std::string ReplacementTemplate::expand(const std::function<std::string(const Group&)>& groupText) const
{
    std::string text;
    for (const auto& piece : pieces_) {
        if (const std::string* plain = std::get_if<std::string>(&piece))
            text += *plain;
        else
            text += groupText(std::get<Group>(piece));
    }
    return text;
}

} // namespace merivand
