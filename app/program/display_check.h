#pragma once
// The window needs a display. Without one Qt ends the program from inside
// QApplication's constructor with an English message and an abort (status
// 134); the program says it in Polish instead and exits with 1.

#include <string>

namespace app {

// Why the window can have no display, in Polish, before Qt is asked: the
// platforms QT_QPA_PLATFORM names (unset or empty: Qt's default, X11 or
// Wayland) all need a display server and neither DISPLAY nor
// WAYLAND_DISPLAY names one. Empty when a display may be there, or when a
// platform that needs none (offscreen, minimal, eglfs, linuxfb, vnc, ...) is
// among them. Null pointers are unset variables.
std::string MissingDisplay(const char* qpaPlatform, const char* display, const char* waylandDisplay);

// The same for this process's environment.
std::string MissingDisplayNow();

// Around the construction of QApplication: a platform that cannot be opened
// after all (DISPLAY names a server that is not running, a plugin that is
// missing) ends the program with the Polish message and status 1; Qt's own
// messages of the attempt are kept back, and handed on as usual once the
// platform has opened.
void CatchDisplayFailure();
void DisplayOpened();

// The status the program exits with when it has no display.
inline constexpr int kNoDisplayStatus = 1;

}  // namespace app
