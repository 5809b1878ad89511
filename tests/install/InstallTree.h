#pragma once

#include "support/TempDir.h"

#include <string>

namespace merivand::test {

// The build's `cmake --install` into a fresh temporary prefix.
class InstallTree {
public:
    InstallTree();

    // Empty when the install succeeded, else what cmake said.
    const std::string& failure() const { return failure_; }
    const std::string& prefix() const { return prefix_; }
    // `relative` under the prefix.
    std::string file(const std::string& relative) const { return prefix_ + "/" + relative; }
    // A scratch folder beside the prefix, for homes and such.
    std::string scratch(const std::string& name) const { return dir_.file(name); }

private:
    TempDir dir_;
    std::string prefix_;
    std::string failure_;
};

} // namespace merivand::test
