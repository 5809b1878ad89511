#pragma once

#include "widgets/FormWindow.h"

#include <memory>


namespace Ui {
class Tfrm_View;
}

namespace merivand {

struct ProgramState;

// The built-in viewer: the file of the hit handed over last, one line per
// entry, the hit line selected.  Its load routine (FormCreate) runs while
// the window is created and once more when it has been shown.
class Tfrm_View : public FormWindow {
    Q_OBJECT

public:
    explicit Tfrm_View(ProgramState& state, QWidget* parent = nullptr);
    ~Tfrm_View() override;

public slots:
    void Button1Click();

signals:
    // The load routine's run at activation has ended (well or not).
    void activationLoadDone();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    // With the desktop behaviour the hit line stands in the middle of the
    // view, not at its edge.
    void centreHitLine();

    std::unique_ptr<Ui::Tfrm_View> ui_;
    ProgramState& state_;
    bool activationRunQueued_ = false;
};

} // namespace merivand
