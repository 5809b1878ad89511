#pragma once

#include "support/MainWindowFixture.h"
#include "support/SearchSettings.h"

#include <QPushButton>
#include <QTest>

#include <string>

namespace merivand::test {

// A main window fixture for search runs: the files searched go in
//   <tmp>/docs  the directory the settings start in
//   <tmp>/work  the directory of the work files (DATA.TXT, JOINT.TXT, ...)
// both made before the test writes its files and opens the window.
class SearchWindowFixture : public MainWindowFixture {
protected:
    std::string docs = tmp.file("docs");
    std::string work = tmp.file("work");

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        makeDirectory(docs);
        makeDirectory(work);
    }

    // The settings that start in docs and keep the work files in work;
    // `more` (whole sections) follows.
    std::string settings(const std::string& more = "") const { return searchSettings(docs, work, more); }

    // What the run left in the work file `name`.
    std::string workFile(const char* name) const { return readFile(work + "/" + name); }

    // Starts the run as the person does, with a click on Execute.
    void clickExec() { QTest::mouseClick(window->findChild<QPushButton*>("Btn_Exec"), Qt::LeftButton); }
};

} // namespace merivand::test
