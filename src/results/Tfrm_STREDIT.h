#pragma once

#include "widgets/FormWindow.h"

#include <memory>


namespace Ui {
class Tfrm_STREDIT;
}

namespace merivand {

struct ProgramState;
struct WindowReferences;

// The result list: the hit lines of the last search run, one entry per
// DataFile line.  The display command hands the selected hit over to the
// PointerFile and shows it in the editor or the built-in viewer.
class Tfrm_STREDIT : public FormWindow {
    Q_OBJECT

public:
    // Runs the list load (FormCreate); a failure of it is shown and the
    // window is still created.  The viewer opens into `windows`.
    Tfrm_STREDIT(ProgramState& state, WindowReferences& windows, QWidget* parent = nullptr);
    ~Tfrm_STREDIT() override;

public slots:
    // The display command (Btn_Edit and a double click on the list).
    void Btn_EditClick();
    void Btn_ExitClick();
    // Ctrl+C in the list: the selected hit on the clipboard as grep -n
    // prints it, path:line:text.
    void copySelectedHit();

private:
    void FormCreate();
    // With the desktop behaviour: the file and line columns, the run's
    // matches marked, and the counts in the caption.
    void showColumnsAndCounts();

    std::unique_ptr<Ui::Tfrm_STREDIT> ui_;
    ProgramState& state_;
    WindowReferences& windows_;
};

} // namespace merivand
