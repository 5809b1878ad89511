#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tfrm_Virsion;
}

namespace merivand {

// The About box frm_Virsion, "バージョン情報": the program's icon, its name
// and version, a notice, the author and a contact address, and the OK
// button.  A fixed dialog frame, centred on the screen whenever it is shown.
// Enter (the default button) closes it, Esc does nothing, the close box and
// the system's close command end it like the OK button.  The notice, the
// author (Label1) and the contact (Label2) are texts of our own choosing,
// naming the project only; they sit where the design puts those labels.
class Tfrm_Virsion : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 314;
    static constexpr int kClientHeight = 275;
    static constexpr int kFontPixels = 13;

    explicit Tfrm_Virsion(QWidget* parent = nullptr);
    ~Tfrm_Virsion() override;

    // Closes the box.
    void OKButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::Tfrm_Virsion> ui_;
};

} // namespace merivand
