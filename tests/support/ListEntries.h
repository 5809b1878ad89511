#pragma once

#include <string>
#include <vector>

namespace merivand {
class LineList;
}

namespace merivand::test {

// The text of each entry of `list`, from the first.
std::vector<std::string> entries(const LineList& list);

} // namespace merivand::test
