#include "widgets/GrowWithWindow.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace merivand {

namespace {

// Watches the container's resizes and places the controls again.
class SizeFollower : public QObject {
public:
    SizeFollower(QWidget& container, const std::vector<std::pair<QWidget*, Follow>>& controls)
        : QObject(&container), container_(container)
    {
        if (container.isVisible())
            designedSize_ = container.size();
        for (const auto& [control, follow] : controls)
            controls_.push_back({control, control->geometry(), follow});
        container.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &container_ && event->type() == QEvent::Resize) {
            // A hidden widget learns its size when it is shown: that first
            // size is the one the controls were designed for.
            if (!designedSize_.isValid()) {
                designedSize_ = container_.size();
                return QObject::eventFilter(watched, event);
            }
            const QSize growth = container_.size() - designedSize_;
            for (const Control& c : controls_)
                if (c.widget)
                    c.widget->setGeometry(followedGeometry(c.designed, growth, c.follow));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Control {
        QPointer<QWidget> widget;
        QRect designed;
        Follow follow;
    };
    QWidget& container_;
    QSize designedSize_; // invalid until the container first has its size
    std::vector<Control> controls_;
};

} // namespace

QRect followedGeometry(const QRect& designed, QSize growth, Follow follow)
{
    QRect placed = designed;
    placed.translate(follow.right ? growth.width() : 0, follow.bottom ? growth.height() : 0);
    if (follow.width)
        placed.setWidth(std::max(1, designed.width() + growth.width()));
    if (follow.height)
        placed.setHeight(std::max(1, designed.height() + growth.height()));
    return placed;
}

void followContainerSize(QWidget& container, const std::vector<std::pair<QWidget*, Follow>>& controls)
{
    new SizeFollower(container, controls);
}

} // namespace merivand
