// Where the mount points, for the status row: the place the planetarium
// clients read, and a slew's time to go from its pass's progress.

#include "app/controller/controller.h"
#include "app/controller/pointing_text.h"

namespace app {

MountPlaceTexts MountPlaceNow(Controller& controller) {
  const remote::TelescopeSnapshot now = controller.RemoteSnapshot();
  MountPlaceTexts texts{PlaceText(now.rightAscension, now.declination), QString()};
  if (const std::optional<double> left = now.slewing ? controller.drive().SecondsLeft() : std::nullopt) {
    texts.slew = SlewTimeText(*left);
  }
  return texts;
}

}  // namespace app
