#include "app/TextLocale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include <langinfo.h>

namespace merivand {

namespace {

constexpr const char* kUtf8CharacterType = "C.UTF-8";

// The categories besides LC_CTYPE that an LC_ALL stands for.
constexpr const char* kOtherCategories[] = {
    "LC_NUMERIC",   "LC_TIME", "LC_COLLATE",   "LC_MONETARY", "LC_MESSAGES",    "LC_PAPER",
    "LC_NAME",      "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION",
};

bool environmentCharacterTypeIsUtf8()
{
    const bool known = std::setlocale(LC_CTYPE, "") != nullptr;
    const bool utf8 = known && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, "C");
    return utf8;
}

} // namespace

void useUtf8CharacterType()
{
    if (environmentCharacterTypeIsUtf8())
        return;
    // Without the locale, nothing better can be done: leave all as it is.
    if (!std::setlocale(LC_CTYPE, kUtf8CharacterType))
        return;
    std::setlocale(LC_CTYPE, "C");
    if (const char* all = std::getenv("LC_ALL"); all && *all) {
        const std::string value = all;
        for (const char* category : kOtherCategories)
            ::setenv(category, value.c_str(), 1);
        ::unsetenv("LC_ALL");
    }
    ::setenv("LC_CTYPE", kUtf8CharacterType, 1);
}

} // namespace merivand
