/*
 * Runs useUtf8CharacterType() on the real process environment, one table row at a time, and
 * compares the locale variables it leaves with the row's expectations. The environment is shared
 * by the whole process, so the fixture takes a snapshot before the test body and puts it back in
 * TearDown. Within the test, each row first sets all the names in kNames, so neither the caller's
 * locale nor an earlier row affects it.
 */
#include "app/TextLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace merivand {
namespace {

using Variables = std::map<std::string, std::optional<std::string>>;

// The locale variables the tests set, kept and put back around each case.
const char* const kNames[] = {"LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_NUMERIC", "LANGUAGE"};

class TextLocale : public ::testing::Test {
protected:
    Variables saved_ = now();

    void TearDown() override { set(saved_); }

    static Variables now()
    {
        Variables variables;
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt and an empty one as "", which the "LC_ALL
            // empty" row needs to tell apart.
            variables[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        return variables;
    }

    // Names missing from the map keep their present value, so a full reset needs an entry for each
    // name.
    static void set(const Variables& variables)
    {
        for (const auto& [name, value] : variables) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
};

TEST_F(TextLocale, GivesACharacterTypeOfUtf8WhereTheEnvironmentHasNone)
{
    const auto none = std::nullopt;
    struct Case {
        const char* what;
        Variables before;
        // Only the names listed here are checked; the "LC_CTYPE=POSIX" row says nothing of LANG.
        Variables after;
    };
    const Case cases[] = {
        {"nothing set", {}, {{"LC_CTYPE", "C.UTF-8"}, {"LC_ALL", none}}},
        {"LANG=C", {{"LANG", "C"}}, {{"LANG", "C"}, {"LC_CTYPE", "C.UTF-8"}}},
        {"LC_CTYPE=POSIX", {{"LC_CTYPE", "POSIX"}}, {{"LC_CTYPE", "C.UTF-8"}}},
        {"a locale that is not installed",
         {{"LANG", "xx_NOWHERE.UTF-8"}},
         {{"LANG", "xx_NOWHERE.UTF-8"}, {"LC_CTYPE", "C.UTF-8"}}},
        // LC_ALL would hide LC_CTYPE: its value moves to each other category.
        {"LC_ALL=C",
         {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}},
         {{"LC_ALL", none}, {"LC_CTYPE", "C.UTF-8"}, {"LC_MESSAGES", "C"}, {"LC_NUMERIC", "C"}, {"LANG", "C.UTF-8"}}},
        {"LC_ALL empty", {{"LC_ALL", ""}}, {{"LC_ALL", ""}, {"LC_CTYPE", "C.UTF-8"}}},
        // A UTF-8 character type is left alone, wherever it comes from.
        {"LANG=C.UTF-8", {{"LANG", "C.UTF-8"}}, {{"LANG", "C.UTF-8"}, {"LC_CTYPE", none}}},
        {"LC_ALL=C.UTF-8", {{"LC_ALL", "C.UTF-8"}}, {{"LC_ALL", "C.UTF-8"}, {"LC_CTYPE", none}, {"LC_MESSAGES", none}}},
        {"LC_CTYPE=C.utf8 under LANG=C", {{"LANG", "C"}, {"LC_CTYPE", "C.utf8"}}, {{"LC_CTYPE", "C.utf8"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For "LANG=C" this gives LANG the value "C" and unsets the other five, including an
        // LC_CTYPE left by the row before.
        Variables start;
        for (const char* name : kNames)
            start[name] = std::nullopt;
        for (const auto& [name, value] : c.before)
            start[name] = value;
        set(start);

        useUtf8CharacterType();

        const Variables after = now();
        for (const auto& [name, value] : c.after) {
            SCOPED_TRACE(name);
            // at() throws for a name outside kNames, so a new expectation may need its name added
            // there.
            EXPECT_EQ(after.at(name), value);
        }
    }
}

} // namespace
} // namespace merivand
