// The translation of a search pattern ([Search] Regex) for the matcher, on
// any pattern.  The input is one control byte (the code page, letter case,
// WholeWord and WholeCharacters) and the pattern's bytes.
//
// Properties: a pattern compiles, or is refused with the program's error
// for a pattern, which says where it goes wrong (the character, or the
// end); nothing else is thrown, nothing crashes, and nothing hangs (the
// fuzzer's -timeout).  A pattern that compiles compiles again the same.

#include "FuzzCheck.h"

#include "platform/CodePage.h"
#include "scan/PatternMatcher.h"
#include "scan/PatternSearch.h"
#include "scan/SearchRules.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool saysWhere(const std::string& message)
{
    using merivand::programText;
    return message.find(programText(" 文字目）")) != std::string::npos
        || message.find(programText("（終わり）")) != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace merivand;
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    const std::string_view pattern(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool utf8 = (control & 1) != 0;
    setActiveCodePage(utf8 ? CodePage::Utf8 : CodePage::ShiftJis);
    SearchRules rules;
    rules.regex = true;
    rules.encoding = utf8 ? Encoding::utf8() : Encoding::shiftJis();
    rules.wholeWord = (control & 4) != 0;
    rules.wholeCharacters = (control & 8) != 0;
    const bool caseSensitive = (control & 2) != 0;

    bool compiled = false;
    try {
        const PatternSearch search(pattern, caseSensitive, rules);
        compiled = true;
        const PatternSearch again(pattern, caseSensitive, rules);
        FUZZ_REQUIRE(again.prefilter() == search.prefilter());
    } catch (const PatternError& error) {
        FUZZ_REQUIRE(!compiled);
        FUZZ_REQUIRE(saysWhere(error.message()));
    }
    return 0;
}
