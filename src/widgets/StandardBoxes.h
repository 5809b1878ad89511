#pragma once

#include <QMessageBox>

#include <memory>
#include <string>

namespace merivand {

// The error box's caption: the application title cut to its first 63 bytes.
std::string errorBoxTitle();

// The real message boxes, built but not shown (MessageBoxes shows them with
// exec(); tests look at them).  Texts are program code-page bytes.
//
// The error message box: no owner (it belongs to the application), text the
// message followed by "。", the stop icon and one OK button.
std::unique_ptr<QMessageBox> makeErrorBox(const std::string& message);
// The empty-search warning: no owner, no caption of its own (the desktop's
// default), the exclamation icon and one OK button.
std::unique_ptr<QMessageBox> makeWarningBox(const std::string& text);
// A note: no owner, the error box's caption, the information icon and one
// OK button.
std::unique_ptr<QMessageBox> makeNoteBox(const std::string& text);

} // namespace merivand
