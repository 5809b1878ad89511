#pragma once

namespace merivand {

// Makes the environment's character type UTF-8 when it is not: with no
// locale set, "C", "POSIX", a locale that is not installed, or any other
// that is not UTF-8, LC_CTYPE becomes C.UTF-8 (an LC_ALL is spread over the
// other categories first, so they keep its value).  Called before Qt
// starts, which takes the locale from the environment: the window titles
// Qt hands to the X server (WM_NAME) are then converted correctly whatever
// the environment says.  The program's own conversions never depend on the
// locale.
void useUtf8CharacterType();

} // namespace merivand
