#pragma once

#include <QDialog>
#include <QRect>

namespace merivand {

// A window of the program shown modally (result list, viewer): a normal
// top-level window with system menu, minimise and maximise boxes, closed by
// its own button, close box or system menu.  It has no default and no
// cancel button: Enter clicks the push button that has the focus and does
// nothing elsewhere; Esc does nothing.
class FormWindow : public QDialog {
    Q_OBJECT

public:
    explicit FormWindow(QWidget* parent = nullptr);

protected:
    // Places the window as its design says: `outer` is the frame's place
    // and size on the screen.  The frame is known only once the window is
    // shown, so the size is settled at the first show.
    void placeAsDesigned(const QRect& outer);
    // Takes the dialog's own default-button rule off the push buttons of
    // the window; call once its controls exist.
    void keepButtonsFromBeingDefault();

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QRect designed_;
    bool placed_ = false;
};

} // namespace merivand
