// The whole program, its address space limited to 2.5 GB, with the rules
// for Linux text on: a search finds the one hit line of a 6 GiB file (the
// line, then the rest of the file one line of NUL bytes), and the viewer
// opens on it with no error box, and closes by its button.
#include "ProgramUnderX.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <unistd.h>

namespace merivand {
namespace {

using test::readFile;
using test::waitUntilGone;
using test::writeFile;

constexpr const char* kAddressSpaceLimit = "2500000000";

class ViewerUnderMemoryLimit : public test::ProgramUnderX {
protected:
    // The most the program has had resident, as the kernel reports it.
    std::string peakResident() const
    {
        std::ifstream status("/proc/" + std::to_string(merivand->pid()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0)
                return line.substr(line.find_first_not_of(" \t", 6));
        return "?";
    }
};

TEST_P(ViewerUnderMemoryLimit, AFileLargerThanTheLimitOpensInTheViewer)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
    const std::string huge = docs + "/huge.log";
    writeFile(huge, "start\nthe hit line\n");
    ASSERT_EQ(::truncate(huge.c_str(), 6LL << 30), 0);
    writeFile(tmp.file("merivand.INI"),
              test::searchSettings(docs, work,
                                   "[Search]\r\nAnyLineEnd=1\r\nWholeLine=1\r\nWholeCharacters=1\r\nSubfolders=1\r\n"));

    const std::vector<std::string> limited = {"/usr/bin/prlimit", std::string("--as=") + kAddressSpaceLimit, "--",
                                              program};
    merivand.emplace(limited, env, tmp.path());
    const auto mainWindow = test::waitForWindow(x.display(), test::kMainWindowTitle);
    ASSERT_TRUE(mainWindow) << "no main window";
    test::searchFromMainWindow(x.display(), *mainWindow, "hit");
    const auto resultList = test::waitForWindow(x.display(), test::kResultListTitle);
    ASSERT_TRUE(resultList) << "no result list";
    EXPECT_EQ(readFile(work + "/JOINT.TXT"), huge + ",2\r\n");

    // The first hit is selected and Btn_Edit has the focus: Space shows it.
    test::typeKeys(x.display(), *resultList, {"space"});
    const std::string viewerTitle = test::literalPattern(huge);
    const auto viewer = test::waitForWindow(x.display(), viewerTitle);
    ASSERT_TRUE(viewer) << "no viewer";
    // Keys reach the viewer after its run at activation: had that run
    // shown an error box, the box would take them and the viewer stay.
    test::typeKeys(x.display(), *viewer, {"Tab", "space"});
    EXPECT_TRUE(waitUntilGone(x.display(), viewerTitle));
    EXPECT_TRUE(test::findWindows(x.display(), "Merivand").empty()) << "an error box is up";
    EXPECT_TRUE(merivand->running());
    RecordProperty("peak_resident", peakResident());
}

INSTANTIATE_TEST_SUITE_P(, ViewerUnderMemoryLimit, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
