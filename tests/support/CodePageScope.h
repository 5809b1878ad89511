#pragma once

#include "platform/CodePage.h"

namespace merivand::test {

// Makes `page` the program's code page while it lives and puts the previous
// one back when it goes.
class CodePageScope {
public:
    explicit CodePageScope(CodePage page) : saved_(activeCodePage()) { setActiveCodePage(page); }
    ~CodePageScope() { setActiveCodePage(saved_); }
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;

private:
    CodePage saved_;
};

} // namespace merivand::test
