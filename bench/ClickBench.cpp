// click-bench DIR STRING [--case]
//
// The program's whole road from a click on 実 行 to the painted result list:
// a main window made as the program makes it, on settings that start in
// DIR and keep the work files in a directory of their own, STRING typed
// into the search box (and the case box checked with --case), then a mouse
// click on 実 行.  The time runs from the click until the result list has
// painted its first page; the list is then closed.  Prints one line: the
// entries of the list and the seconds taken.  On the platform Qt is given
// (offscreen unless QT_QPA_PLATFORM says otherwise).
#include "app/ProgramState.h"
#include "results/Tfrm_STREDIT.h"
#include "search/Tfrm_QUARVEL.h"
#include "widgets/LineList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Notes the first time a result list has painted itself, and closes it.
class FirstPaint : public QObject {
public:
    FirstPaint() { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    std::optional<Clock::time_point> painted;
    int entries = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (painted || event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(object);
        auto* list = widget ? qobject_cast<merivand::LineList*>(widget->parentWidget()) : nullptr;
        if (!list || list->objectName() != QStringLiteral("LstBox_FindStr") || widget != list->viewport())
            return false;
        // Queued, so that it runs once this paint is done.
        QTimer::singleShot(0, this, [this, list] {
            painted = Clock::now();
            entries = list->count();
            list->window()->close();
        });
        return false;
    }
};

std::string makeSettings(const std::string& directory, const std::string& workDirectory)
{
    return "[Default]\r\nDefaultDir=" + directory + "\r\n[Install]\r\nInstallDir=" + workDirectory
           + "/\r\n[UseFile]\r\nDataFile=DATA.TXT\r\nJointFile=JOINT.TXT\r\nPointerFile=POINTER.TXT\r\n"
             "[Editor]\r\nEditorUse=0\r\n";
}

} // namespace

int main(int argc, char* argv[])
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc < 3 || (argc == 4 && std::string(argv[3]) != "--case") || argc > 4) {
        std::fprintf(stderr, "usage: click-bench DIR STRING [--case]\n");
        return 2;
    }
    const std::string directory = std::filesystem::absolute(argv[1]).string();
    const QString searchString = QString::fromLocal8Bit(argv[2]);
    const bool caseSensitive = argc == 4;

    std::string work = (std::filesystem::temp_directory_path() / "click-bench-XXXXXX").string();
    if (!mkdtemp(work.data()))
        return 1;
    const std::string settings = work + "/merivand.INI";
    std::ofstream(settings, std::ios::binary) << makeSettings(directory, work);

    int status = 0;
    {
        merivand::ProgramState state;
        merivand::Tfrm_QUARVEL window(state, settings, "/proc/self/mounts");
        window.show();
        const bool exposed = QTest::qWaitForWindowExposed(&window);
        auto* box = window.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(box->lineEdit(), searchString);
        window.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(caseSensitive);

        FirstPaint list;
        const auto start = Clock::now();
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Btn_Exec")), Qt::LeftButton);
        if (exposed && list.painted) {
            std::printf("entries %d seconds %.3f\n", list.entries,
                std::chrono::duration<double>(*list.painted - start).count());
        } else {
            std::fprintf(stderr, "click-bench: no result list was shown\n");
            status = 1;
        }
    }
    std::filesystem::remove_all(work);
    return status;
}
