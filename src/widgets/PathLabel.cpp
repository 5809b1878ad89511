#include "widgets/PathLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace merivand {

namespace {

// The tooltip of an elided path: the whole path as rich text made from the
// plain text, so that no name is read as markup, spaces kept, and a place
// to break the line after each "/", so that a path wider than the screen
// wraps at its separators.
QString wholePathTip(const QString& path)
{
    QString tip = path.toHtmlEscaped();
    tip.replace(QLatin1Char(' '), QChar(QChar::Nbsp));
    tip.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return QStringLiteral("<p>") + tip + QStringLiteral("</p>");
}

} // namespace

PathLabel::PathLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void PathLabel::setRoom(int width)
{
    room_ = width;
    updateToolTip();
}

void PathLabel::setPath(const QString& path)
{
    setText(path);
    updateToolTip();
    adjustSize();
}

void PathLabel::updateToolTip()
{
    setToolTip(elided() ? wholePathTip(text()) : QString());
}

QSize PathLabel::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    if (room_ > 0)
        size.setWidth(std::min(size.width(), room_));
    return size;
}

bool PathLabel::elided() const
{
    return room_ > 0 && QLabel::sizeHint().width() > room_;
}

QString PathLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

// A new font gives the path another width.
void PathLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateToolTip();
}

void PathLabel::paintEvent(QPaintEvent* event)
{
    if (fontMetrics().horizontalAdvance(text()) <= contentsRect().width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}

} // namespace merivand
