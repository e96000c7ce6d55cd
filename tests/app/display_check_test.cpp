// Whether the program can tell, before Qt tries, that no window can be shown.

#include "app/program/display_check.h"

#include <gtest/gtest.h>

namespace {

// One environment as plain strings, passed to the function as arguments, so a case never has to
// change the process's own variables.
struct DisplayCase {
  const char* name;
  const char* platform;  // QT_QPA_PLATFORM; nullptr: unset
  const char* display;
  const char* waylandDisplay;
  // True expects a non-empty explanation, false an empty string.
  bool missing;
};

class MissingDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(MissingDisplay, IsToldOnlyWhenNoPlatformQtTriesCanHaveOne) {
  const DisplayCase& c = GetParam();
  const std::string why = app::MissingDisplay(c.platform, c.display, c.waylandDisplay);
  EXPECT_EQ(!why.empty(), c.missing);
  if (c.missing) {
    // rfind from position 0 can match only at the very start, so this checks the prefix and leaves
    // the rest of the message free.
    EXPECT_EQ(why.rfind("orbitrak: okno programu potrzebuje ekranu", 0), 0U) << why;
  }
}

// Empty strings count like unset ones, and options after a colon do not change the verdict:
// "xcb:nograb" is missing a display just as "xcb" is. In a semicolon list one platform that needs
// no display is enough, so "wayland;xcb" expects a message but "xcb;offscreen" none. Each name
// becomes part of a test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Environments, MissingDisplay,
                         ::testing::Values(DisplayCase{"nothing_set", nullptr, nullptr, nullptr, true},
                                           DisplayCase{"all_empty", "", "", "", true},
                                           DisplayCase{"x11_asked_for", "xcb", nullptr, nullptr, true},
                                           DisplayCase{"x11_with_options", "xcb:nograb", nullptr, nullptr, true},
                                           DisplayCase{"wayland_then_x11", "wayland;xcb", nullptr, nullptr, true},
                                           DisplayCase{"wayland_egl", "wayland-egl", "", nullptr, true},
                                           DisplayCase{"x11_display", nullptr, ":0", nullptr, false},
                                           DisplayCase{"wayland_display", nullptr, nullptr, "wayland-0", false},
                                           DisplayCase{"offscreen", "offscreen", nullptr, nullptr, false},
                                           DisplayCase{"minimal", "minimal", nullptr, nullptr, false},
                                           DisplayCase{"framebuffer", "linuxfb:fb=/dev/fb0", nullptr, nullptr, false},
                                           DisplayCase{"x11_or_offscreen", "xcb;offscreen", nullptr, nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
