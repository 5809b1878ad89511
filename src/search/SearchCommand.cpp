#include "search/SearchCommand.h"

#include "platform/CodePage.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalWindow.h"
#include "results/Tfrm_STREDIT.h"
#include "search/SearchRun.h"
#include "search/Tfrm_QUARVEL.h"
#include "workfiles/ProgramState.h"

#include <QApplication>
#include <QLineEdit>

namespace merivand {

namespace {

QString display(std::string_view bytes)
{
    const std::string utf8 = toDisplayUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The hidden Edit1 as the run uses it: the path put there reads back as the
// very same bytes, whatever their display form.
class Edit1Text {
public:
    explicit Edit1Text(QLineEdit& edit) : edit_(edit) {}

    void set(const ShortString& path)
    {
        bytes_ = path;
        shown_ = display(path.view());
        edit_.setText(shown_);
    }
    ShortString get() const
    {
        const QString text = edit_.text();
        if (text == shown_)
            return bytes_;
        return ShortString(fromDisplayUtf8(text.toStdString()));
    }

private:
    QLineEdit& edit_;
    ShortString bytes_;
    QString shown_;
};

// The busy cursor while the run holds the window; put back however the run
// ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void runSearchCommand(Tfrm_QUARVEL& window)
{
    ProgramState& state = window.state();
    Edit1Text edit1(*window.edit1());
    SearchRunInputs inputs{
        .comboText = window.searchText(),
        .caseSensitive = window.matchCase(),
        .fileList = window.fileList(),
        .setEdit1 = [&](const ShortString& path) { edit1.set(path); },
        .edit1 = [&] { return edit1.get(); },
    };

    SearchRunResult result;
    {
        BusyCursor busy;
        result = runSearch(state, inputs);
    }

    if (result == SearchRunResult::EmptySearchString) {
        MessageBoxes::current().showWarning(programText("検索文字を指定して下さい"));
        return;
    }
    openModal(frm_STREDIT, state);
}

} // namespace merivand
