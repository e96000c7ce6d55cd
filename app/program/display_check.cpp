/*
 * Tells the operator in Polish that no display can be had, at two moments. MissingDisplay judges
 * the environment before Qt starts; CatchDisplayFailure then swaps in a message handler, and
 * DisplayOpened puts the former one back once the platform is open. Between those two calls a
 * fatal message ends the process, while others wait in a list guarded by a mutex until
 * DisplayOpened replays them in their order. DisplayOpened relies on the handler that
 * CatchDisplayFailure saved, so it must come second.
 */
#include "app/program/display_check.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace app {

namespace {

bool Set(const char* variable) { return variable != nullptr && *variable != '\0'; }

// "xcb", "wayland-egl", ... as Qt reads one entry of QT_QPA_PLATFORM
// ("name:option=value,...").
std::string_view PlatformName(std::string_view entry) {
  const std::size_t colon = entry.find(':');
  return colon == std::string_view::npos ? entry : entry.substr(0, colon);
}

bool NeedsADisplayServer(std::string_view platform) { return platform == "xcb" || platform.starts_with("wayland"); }

std::string NoDisplayText(const std::string& why) {
  return "orbitrak: okno programu potrzebuje ekranu, a " + why +
         ".\nUruchom program w sesji graficznej (X11 albo Wayland).\n";
}

// Qt's messages while QApplication opens its platform.
struct HeldMessage {
  QtMsgType type;
  // Owned copies, since the pointers in Qt's message context need not outlive the handler's call.
  QByteArray file, function, category;
  int line;
  QString text;
};

std::mutex heldMutex;
QList<HeldMessage> held;
QtMessageHandler previousHandler = nullptr;

void HoldOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    const char* display = std::getenv("DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::string why = "nie udało się go otworzyć";
    if (Set(platform)) why += std::string(" (QT_QPA_PLATFORM=") + platform + ")";
    if (Set(display)) why += std::string(" (DISPLAY=") + display + ")";
    std::fputs(NoDisplayText(why).c_str(), stderr);
    std::fflush(stderr);
    // _Exit runs no static destructors or exit handlers and comes before Qt's own abort; it need
    // not flush stdio either, hence the fflush above.
    std::_Exit(kNoDisplayStatus);
  }
  const std::lock_guard lock(heldMutex);
  held.append(
      {type, QByteArray(context.file), QByteArray(context.function), QByteArray(context.category), context.line, text});
}

}  // namespace

std::string MissingDisplay(const char* qpaPlatform, const char* display, const char* waylandDisplay) {
  if (Set(display) || Set(waylandDisplay)) return {};
  if (Set(qpaPlatform)) {
    std::string_view list(qpaPlatform);
    while (!list.empty()) {
      const std::size_t semicolon = list.find(';');
      const std::string_view entry = list.substr(0, semicolon);
      // One entry that needs no server is enough: "wayland;offscreen" passes over wayland and
      // returns empty at offscreen, while "xcb;wayland-egl" runs out of entries and gets the text.
      if (!entry.empty() && !NeedsADisplayServer(PlatformName(entry))) return {};
      list = semicolon == std::string_view::npos ? std::string_view() : list.substr(semicolon + 1);
    }
  }
  return NoDisplayText("zmienne DISPLAY i WAYLAND_DISPLAY nie wskazują żadnego");
}

std::string MissingDisplayNow() {
  return MissingDisplay(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
}

void CatchDisplayFailure() { previousHandler = qInstallMessageHandler(HoldOrFail); }

void DisplayOpened() {
  qInstallMessageHandler(previousHandler);
  QList<HeldMessage> messages;
  {
    // The list is emptied under the lock but replayed after its release, so the former handler
    // does not run with heldMutex taken.
    const std::lock_guard lock(heldMutex);
    messages.swap(held);
  }
  for (const HeldMessage& m : messages) {
    const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                     m.function.isNull() ? nullptr : m.function.constData(),
                                     m.category.isNull() ? nullptr : m.category.constData());
    if (previousHandler != nullptr) previousHandler(m.type, context, m.text);
  }
}

}  // namespace app
