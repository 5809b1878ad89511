#pragma once

#include <QLabel>
#include <QString>

namespace merivand {

// A label that shows a path on one line within the room it is given.  A
// path wider than its room shows elided in the middle, so that its start
// and its last names stay in view, and the whole path is then its tooltip;
// one that fits shows whole, without a tooltip.  The text is plain text
// (a "<" in a name is a "<"), and text() is always the whole path.
class PathLabel : public QLabel {
    Q_OBJECT
public:
    explicit PathLabel(QWidget* parent = nullptr);

    // The widest the label may become; none (0) lets it take its text's
    // width.  The label keeps its size until the next path.
    void setRoom(int width);
    int room() const { return room_; }

    // Shows `path` and sizes the label to it, at most to its room.
    void setPath(const QString& path);

    // What the label draws: the text, elided in the middle to its width.
    QString shownText() const;

    // The text's size, at most as wide as the room.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool elided() const;
    void updateToolTip();

    int room_ = 0;
};

} // namespace merivand
