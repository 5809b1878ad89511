#include "widgets/Guard.h"

#include "platform/Activity.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "widgets/MessageBoxes.h"

#include <exception>
#include <new>

namespace merivand {

// Called from the catch block of guarded(): shows the error in flight in the
// error message box.  Nothing may leave it, not even a failure of the box.
void reportError()
{
    try {
        // Taken whatever the error, so that the next one does not find it.
        const std::string activity = Activity::failedActivity();
        try {
            throw;
        } catch (const EUnsearchableCharacter& error) {
            MessageBoxes::current().showUtf8Error(error.shownMessage());
        } catch (const ProgramError& error) {
            MessageBoxes::current().showError(error.message());
        } catch (const std::bad_alloc&) {
            // Said in words, with what it stopped; never the library's name.
            MessageBoxes::current().showError(EOutOfMemory(activity).message());
        } catch (const std::exception& error) {
            MessageBoxes::current().showError(error.what());
        } catch (...) {
            MessageBoxes::current().showError(programText("予期しないエラーです"));
        }
    } catch (...) {
    }
}

} // namespace merivand
