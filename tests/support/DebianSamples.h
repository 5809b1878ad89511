#pragma once

#include <string>
#include <string_view>

namespace merivand::test {

// The path of Debian's vim-runtime Japanese tutor in one of its three
// encodings ("euc", "sjis", "utf-8"): the same text, written by people
// outside this project.  Fails the test (and gives "") when it is missing.
std::string vimTutor(std::string_view encoding);

} // namespace merivand::test
