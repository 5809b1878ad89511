/*
 * Tries each entry of /usr/share/vim, so the versioned directory name need not be known; the first
 * regular file that matches is returned.
 */
#include "DebianSamples.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace merivand::test {

std::string vimTutor(std::string_view encoding)
{
    // /usr/share/vim/vim90 on Debian 12; the number follows Vim's version.
    std::error_code error;
    // Passing `error` makes a directory that cannot be opened an empty loop instead of an
    // exception, so the failure below reports it.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/vim", error)) {
        const std::filesystem::path tutor = entry.path() / "tutor" / ("tutor.ja." + std::string(encoding));
        if (std::filesystem::is_regular_file(tutor, error))
            return tutor.string();
    }
    ADD_FAILURE() << "vim-runtime's tutor.ja." << encoding << " is missing (scripts/setup.sh installs it)";
    return {};
}

} // namespace merivand::test
