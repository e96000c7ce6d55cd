// Where the mount points, for the status row: the place the planetarium
// clients read, and a slew's time to go from its pass's progress.

#include "app/controller/controller.h"

namespace app {

MountPlaceTexts Controller::MountPlace() {
  const remote::TelescopeSnapshot now = RemoteSnapshot();
  MountPlaceTexts texts{PlaceText(now.rightAscension, now.declination), QString()};
  if (const std::optional<double> left = now.slewing ? drive_.SecondsLeft() : std::nullopt) {
    texts.slew = SlewTimeText(*left);
  }
  return texts;
}

}  // namespace app
