#pragma once

#include "scan/FileEncoding.h"

#include <string>

namespace merivand::test {

// UTF-8 text of a test in `encoding` (as it is for UTF-8 and AsIs), UTF-16
// with its byte-order mark.
std::string encoded(const std::string& utf8, FileEncoding encoding);

} // namespace merivand::test
