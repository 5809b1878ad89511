/*
 * Builds the program's message boxes and shows them through a replaceable interface.
 * MessageBoxes::current() asks one shared seam for the boxes in use; the real ones build a box
 * with the make functions and wait in exec() until it closes.
 */
#include "widgets/DisplayText.h"
#include "widgets/MessageBoxes.h"

#include "platform/CodePage.h"
#include "widgets/ApplicationTitle.h"
#include "widgets/NoMinimise.h"
#include "widgets/StandardBoxes.h"

namespace merivand {

namespace {

std::unique_ptr<QMessageBox> makeBox(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    auto box = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal); // the program's windows take no input meanwhile
    // Qt's default guesses the format, so a message containing tags could be drawn as markup.
    box->setTextFormat(Qt::PlainText);
    keepFromBeingMinimised(*box);
    return box;
}

class QtMessageBoxes final : public MessageBoxes {
public:
    // The temporary owner lives until exec() returns, then deletes the box.
    void showError(const std::string& message) override { makeErrorBox(message)->exec(); }
    void showUtf8Error(const std::string& utf8Message) override
    {
        // Only the title is decoded from the code page; the message is already UTF-8.
        makeBox(QMessageBox::Critical, displayText(errorBoxTitle()), QString::fromStdString(utf8Message + "。"))->exec();
    }
    void showWarning(const std::string& text) override { makeWarningBox(text)->exec(); }
    void showNote(const std::string& text) override { makeNoteBox(text)->exec(); }
};

Seam<MessageBoxes>& boxesSeam()
{
    // Declared before the seam built from it, so it is destroyed after it.
    static QtMessageBoxes real;
    static Seam<MessageBoxes> seam(real);
    return seam;
}

} // namespace

std::string errorBoxTitle()
{
    // A 70-byte title keeps bytes 0 to 62; a shorter one stays whole.
    return applicationTitle().substr(0, 63);
}

std::unique_ptr<QMessageBox> makeErrorBox(const std::string& message)
{
    return makeBox(QMessageBox::Critical, displayText(errorBoxTitle()), displayText(message + programText("。")));
}

std::unique_ptr<QMessageBox> makeWarningBox(const std::string& text)
{
    return makeBox(QMessageBox::Warning, QString(), displayText(text));
}

std::unique_ptr<QMessageBox> makeNoteBox(const std::string& text)
{
    return makeBox(QMessageBox::Information, displayText(errorBoxTitle()), displayText(text));
}

MessageBoxes& MessageBoxes::current()
{
    return boxesSeam().current();
}

ScopedMessageBoxes::ScopedMessageBoxes(MessageBoxes& boxes) : scope_(boxesSeam(), boxes)
{
}

} // namespace merivand
