#pragma once

#include <QPointer>

namespace merivand {

// The modal-window pattern: release a window left in `ref` by an earlier
// opening that ended early; create a new one (its creation handler runs
// inside its constructor, while `ref` is still empty); store it; show it
// modally; release it (deleteLater) and clear `ref`.
template <typename Window, typename... Args>
void openModal(QPointer<Window>& ref, Args&&... args)
{
    if (ref) {
        ref->deleteLater();
        ref.clear();
    }
    auto* window = new Window(std::forward<Args>(args)...);
    ref = window;
    window->exec();
    window->deleteLater();
    ref.clear();
}

} // namespace merivand
