#pragma once

#include "platform/CodePage.h"
#include "widgets/MessageBoxes.h"

#include <string>
#include <vector>

namespace merivand::test {

// In place of the message boxes in use for its lifetime; keeps the texts
// shown, as UTF-8 so that tests compare them with readable literals.
class RecordingMessageBoxes : public MessageBoxes {
public:
    RecordingMessageBoxes() = default;
    RecordingMessageBoxes(const RecordingMessageBoxes&) = delete;
    RecordingMessageBoxes& operator=(const RecordingMessageBoxes&) = delete;

    void showError(const std::string& message) override { errors.push_back(toDisplayUtf8(message)); }
    void showUtf8Error(const std::string& utf8Message) override { errors.push_back(utf8Message); }
    void showWarning(const std::string& text) override { warnings.push_back(toDisplayUtf8(text)); }
    void showNote(const std::string& text) override { notes.push_back(toDisplayUtf8(text)); }

    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> notes;

private:
    ScopedMessageBoxes inPlace_{*this};
};

} // namespace merivand::test
