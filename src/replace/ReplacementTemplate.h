#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace merivand {

// The text a pattern's match is replaced by: `$1` ... `$9` and `${name}`
// (or `${12}`) stand for the match's groups, `$0` for the whole match,
// `$$` for one `$`; any other `$` is itself.
class ReplacementTemplate {
public:
    // `literal`: the text as it stands (a plain search string's).
    ReplacementTemplate(std::string_view text, bool literal);

    // Whether it names a group (then each match must be matched again for
    // its groups).
    bool namesGroups() const;

    // A group by its number or its name.
    using Group = std::variant<int, std::string>;
    // The text with each group put in by `groupText` (the empty string for
    // a group that took no part).
    std::string expand(const std::function<std::string(const Group&)>& groupText) const;

private:
    std::vector<std::variant<std::string, Group>> pieces_;
};

} // namespace merivand
