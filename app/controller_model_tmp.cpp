// Stand-in for the pointing model's synchronisation until it lands.

#include "app/controller.h"

#include "sky/numeric.h"

namespace app {

void Controller::SyncModelToTarget() {
  drive::PointingModel& m = state_.model;
  m.modelAltitude = state_.sky.targetAltitude;
  m.modelAzimuth = state_.sky.targetAzimuth;
  m.modelDeclination = state_.sky.declination;
  m.modelHourAngle = sky::StoreFloat32(state_.sky.hourAngle.value());
}

}  // namespace app
