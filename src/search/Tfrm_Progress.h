#pragma once

#include <QDialog>

#include <memory>


namespace Ui {
class Tfrm_Progress;
}

namespace merivand {

struct SearchProgress;

// The progress window of a long search run, "検索中": files searched and
// listed, directories walked (only when the run walks subdirectories), hit
// lines found, the file being read and how much of it is read, with the
// 中止 button.  The button, Esc and the
// window's close box each ask the run to stop; the window stays up until
// the run has ended, and whoever shows it then releases it.
class Tfrm_Progress : public QDialog {
    Q_OBJECT

public:
    explicit Tfrm_Progress(QWidget* parent = nullptr);
    ~Tfrm_Progress() override;

    // Shows the run's counts and file.
    void showProgress(const SearchProgress& progress);
    // A stop was asked for.
    bool stopAsked() const { return stopAsked_; }

public slots:
    // Btn_Stop, Esc and closing the window: asks for the stop, and keeps
    // the window up until the run has ended.
    void reject() override;

signals:
    // New counts are on show.
    void progressShown();

private:
    std::unique_ptr<Ui::Tfrm_Progress> ui_;
    bool stopAsked_ = false;
};

} // namespace merivand
