#pragma once

#include <QPointer>

namespace merivand {

class Tfrm_STREDIT;
class Tfrm_View;
class Tfrm_Virsion;

// The program's references to its modal windows.  Each is set only while
// its window is open (see openModal), so a test that builds a fresh set
// starts as the program does.  The main window holds the set for the whole
// program and hands it to the windows that open others.
struct WindowReferences {
    QPointer<Tfrm_Virsion> frm_Virsion; // the About box, opened by the main window
    QPointer<Tfrm_STREDIT> frm_STREDIT; // the result list, opened by the search command
    QPointer<Tfrm_View> frm_View;       // the viewer, opened by the result list
};

} // namespace merivand
