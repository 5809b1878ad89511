#pragma once

#include <QDialog>

namespace merivand {

// A window of the program shown modally over the others: a normal
// top-level window with system menu, minimise and maximise boxes, closed by
// its own button, close box or system menu.  It has no default and no
// cancel button: Enter clicks the push button that has the focus and does
// nothing elsewhere; Esc does nothing.
class FormWindow : public QDialog {
    Q_OBJECT

public:
    explicit FormWindow(QWidget* parent = nullptr);

protected:
    // Takes the dialog's own default-button rule off the push buttons of
    // the window; call once its controls exist.
    void keepButtonsFromBeingDefault();

    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace merivand
