#pragma once

#include <QImage>
#include <QPushButton>

namespace merivand {

// A push button with a glyph: the glyph `margin` pixels from the left edge,
// the caption centred in the space that remains.  The OK kind carries a
// green check mark and is the default button of its dialog.
class BitButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kMargin = 2;

    explicit BitButton(QWidget* parent = nullptr);

    // Makes it the OK button: caption "OK", the check-mark glyph, default.
    void makeOkKind();

    const QImage& glyph() const { return glyph_; }
    void setGlyph(const QImage& glyph);

    // Where the glyph and the caption go inside `bounds` (the button's rect).
    QRect glyphRect(const QRect& bounds) const;
    QRect captionRect(const QRect& bounds) const;

    // The OK glyph, drawn here: an 18 x 18 green check mark, sixteen colours.
    static QImage okGlyph();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage glyph_;
};

} // namespace merivand
