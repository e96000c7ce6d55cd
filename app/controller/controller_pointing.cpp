// Where the mount points, for the status row: the place the planetarium
// clients read, and a slew's time to go from its pass's progress.

#include "app/controller/controller.h"

#include "app/controller/pointing_text.h"

namespace app {

QString Controller::MountPlaceText() {
  const remote::TelescopeSnapshot now = RemoteSnapshot();
  return PointingText(now.rightAscension, now.declination, now.slewing ? drive_.SecondsLeft() : std::nullopt);
}

}  // namespace app
