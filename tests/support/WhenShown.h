#pragma once

#include "viewer/Tfrm_View.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <type_traits>

namespace merivand::test {

// Watches for windows of class `Window` being shown (modally, inside a
// nested event loop that the test cannot step through) and runs `action`
// on each once it is ready: a viewer once its run at activation has ended,
// any other window once its modal loop runs.  The action must close the
// window, or the modal show never ends; by default it just closes it.
template <typename Window>
class WhenShown : public QObject {
public:
    using Action = std::function<void(Window&)>;

    explicit WhenShown(Action action = {}) : action_(std::move(action)) { qApp->installEventFilter(this); }
    ~WhenShown() override { qApp->removeEventFilter(this); }

    int shown = 0; // windows the action ran on

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* window = qobject_cast<Window*>(object);
        if (!window || handled_.contains(window))
            return false;
        handled_.append(window);
        QPointer<Window> guard(window);
        auto run = [this, guard] {
            if (!guard)
                return;
            ++shown;
            if (action_)
                action_(*guard);
            if (guard && guard->isVisible())
                guard->close();
        };
        if constexpr (std::is_same_v<Window, Tfrm_View>)
            connect(window, &Tfrm_View::activationLoadDone, this, run, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
        return false;
    }

private:
    Action action_;
    QList<QPointer<Window>> handled_;
};

} // namespace merivand::test
