// What the mount's unit (mount_motion.h) is lent of the controller: the
// settings, the drive's passes and stops, the centring moves and the hold.

#include "app/controller/controller.h"

#include "drive/port_library.h"
#include "drive/step_generator.h"

namespace app {

// Fills a table of callbacks through which the mount's unit asks for controller state and starts
// or stops motion. Each callback captures the controller itself, so it reads the settings, model
// and drive as they are when called, not as they were here; the table must therefore not be used
// after the controller is gone.
MountMotion::Host Controller::MountHost() {
  MountMotion::Host host;
  host.configValue = [this](const storage::ConfigKey& key) { return store_.ConfigValue(key); };
  host.setConfigValue = [this](const storage::ConfigKey& key, int value) { store_.SetConfigValue(key, value); };
  host.saveSettings = [this] { SaveSettings(); };
  host.gearRatios = [this] { return SiteNow().gearRatios; };
  host.simulatedPort = [this] { return port_.Simulation(); };
  host.germanNow = [this] { return GermanNow(); };
  // Asks for the mount kind first, so a flip counts only while the German mount is in force.
  host.flipping = [this] { return GermanNow() && german_.flipping(); };
  host.flipRefused = [this] { german_.StandsAt({state_.model.modelHourAngle, state_.model.modelDeclination.value()}); };
  host.axesTogether = [this] { return portSetup_.axesTogether(); };
  host.passRunning = [this] { return drive_.running(); };
  host.slewing = [this] { return drive_.slewing(); };
  host.waitForPass = [this](std::chrono::milliseconds timeout) { WaitForPass(timeout); };
  host.stopPassAndWait = [this] { StopPassAndWait(drive::StopCause::Operator); };
  host.dropHold = [this] { drive_.DropHold(); };
  host.stopCentring = [this](bool clearOffset) {
    centring_.StopAll();
    // Without clearOffset the moves end but the offset stays, and GermanTarget goes on adding it
    // to the target.
    if (clearOffset) centring_.ClearOffset();
  };
  host.holdWhereItStands = [this] { StopWhereTheMountStands(); };
  host.driveTheOffsets = [this] {
    OffsetsToSteps();
    const drive::StepState& steps = state_.steps;
    // The pulses are counted before driving: with none planned the caller gets false and
    // DriveSteps is not called.
    if (drive::PlannedPulses({state_.model.stepsDecAlt.value(), state_.model.stepsRaAz.value(), state_.mountType,
                              DeclinationReversed(), steps.stepDelay, 0},
                             steps) == 0) {
      return false;
    }
    DriveSteps();
    return true;
  };
  return host;
}

}  // namespace app
