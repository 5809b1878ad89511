#pragma once

#include "platform/Seam.h"

#include <string>

class QWidget;

namespace merivand {

// The one seam through which the program shows its message boxes, so tests
// can see what was shown without a person clicking.  Texts are program
// code-page bytes.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // The error message box: text = message + "。", title = application
    // title cut to 63 bytes, one OK button, stop icon.
    virtual void showError(const std::string& message) = 0;
    // The same box for a message given as UTF-8: one that names what the
    // code page has no form for (a character the person typed).
    virtual void showUtf8Error(const std::string& utf8Message) = 0;
    // The empty-search warning: no owner, the system's default title, OK,
    // exclamation icon.
    virtual void showWarning(const std::string& text) = 0;
    // A note: no owner, the error box's title, OK, information icon.
    virtual void showNote(const std::string& text) = 0;

    // The boxes in use: the real Qt ones unless a ScopedMessageBoxes put
    // others in.
    static MessageBoxes& current();
};

// Shows `boxes` instead of the boxes in use while it lives (tests: record
// what would be shown); those come back when it goes.
class ScopedMessageBoxes {
public:
    explicit ScopedMessageBoxes(MessageBoxes& boxes);

private:
    Seam<MessageBoxes>::Scope scope_;
};

} // namespace merivand
