/*
 * Brings a minimised window back by an event filter that waits for the change of state and then
 * restores the window from the event loop.
 */
#include "widgets/NoMinimise.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace merivand {

namespace {

class ComesBack final : public QObject {
public:
    // The window is the filter's parent and deletes it, so nobody else has to keep or free it.
    explicit ComesBack(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(object);
        if (event->type() == QEvent::WindowStateChange && window->isMinimized()) {
            // Once the window system has finished minimising it.
            QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
                // By the time the timer fires the window may be gone or already restored.
                if (!window || !window->isMinimized())
                    return;
                window->showNormal();
                window->raise();
                window->activateWindow();
            });
        }
        return false;
    }
};

} // namespace

void keepFromBeingMinimised(QWidget& window)
{
    new ComesBack(window);
}

} // namespace merivand
