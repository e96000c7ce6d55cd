#pragma once
// The INDI driver of ORBITRAK: a client of the running program over its
// control channel. The program stays the only owner of the mount; the
// driver turns INDI's standard telescope properties into the channel's
// commands and the channel's state stream into the properties.

#include <indiguiderinterface.h>
#include <inditelescope.h>

#include <chrono>
#include <optional>
#include <string>

#include "indi/control_link.h"
#include "remote/control_channel.h"

class OrbitrakTelescope : public INDI::Telescope, public INDI::GuiderInterface {
 public:
  OrbitrakTelescope();

  const char* getDefaultName() override { return "ORBITRAK"; }
  bool initProperties() override;
  bool updateProperties() override;
  bool ISNewText(const char* dev, const char* name, char* texts[], char* names[], int n) override;
  bool ISNewSwitch(const char* dev, const char* name, ISState* states, char* names[], int n) override;
  bool ISNewNumber(const char* dev, const char* name, double values[], char* names[], int n) override;

 protected:
  bool Connect() override;
  bool Disconnect() override;
  bool ReadScopeStatus() override;
  bool Goto(double ra, double dec) override;
  bool Sync(double ra, double dec) override;
  bool Abort() override;
  bool MoveNS(INDI_DIR_NS dir, TelescopeMotionCommand command) override;
  bool MoveWE(INDI_DIR_WE dir, TelescopeMotionCommand command) override;
  bool updateLocation(double latitude, double longitude, double elevation) override;
  bool updateTime(ln_date* utc, double utc_offset) override;
  bool saveConfigItems(FILE* fp) override;
  bool Park() override;
  bool UnPark() override;
  bool SetTrackEnabled(bool enabled) override;
  bool SetTrackMode(uint8_t mode) override;
  bool SetTrackRate(double raRate, double deRate) override;
  bool SetParkPosition(double Axis1Value, double Axis2Value) override;
  bool SetCurrentPark() override;
  bool SetDefaultPark() override;
  void SetParked(bool isparked) override;
  IPState GuideNorth(uint32_t ms) override;
  IPState GuideSouth(uint32_t ms) override;
  IPState GuideEast(uint32_t ms) override;
  IPState GuideWest(uint32_t ms) override;

 private:
  // Sends a command and waits for its answer; the program's reason when it
  // refused, or a text of the link's failure.
  std::optional<std::string> Command(const std::string& line);
  bool Open();  // the link up and a first state read
  void Show(const remote::control::State& state);
  IPState Pulse(remote::Direction direction, uint32_t ms);
  void EndPulses();  // reports the pulses whose time is up
  bool LocationFromClientsAllowed() const { return LocationPolicyS[0].s == ISS_ON; }
  // The park position's property in the units of the mount kind now.
  void DefineParkPosition(bool equatorial);
  // Carries out a command of a switch or number property: Ok, or Alert with
  // the program's reason.
  bool Carried(const std::string& line, const char* what);
  void ShowSettings(const remote::control::State& s);
  bool NewGuideRate(double values[], char* names[], int n);

  ControlLink link_;
  std::optional<remote::control::State> state_;
  // The go-to under way: its place (seconds of time, radians) until the
  // program holds it as the target, has ended the slew and stands on it.
  struct GoTo {
    double rightAscension = 0.0;
    double declination = 0.0;
    std::chrono::steady_clock::time_point since;
  };
  std::optional<GoTo> goTo_;
  // When each axis's pulse ends (Dec, Ra), as the program times it.
  std::optional<std::chrono::steady_clock::time_point> pulseEnds_[2];
  bool lostReported_ = false;
  std::chrono::steady_clock::time_point lastReconnect_{};
  std::chrono::steady_clock::time_point lastTimeShown_{};

  IText AddressT[1]{};
  ITextVectorProperty AddressTP{};
  ISwitch LocationPolicyS[2]{};
  ISwitchVectorProperty LocationPolicySP{};
  INumber HorizontalN[2]{};
  INumberVectorProperty HorizontalNP{};
  INumber GuideRateN[2]{};
  INumberVectorProperty GuideRateNP{};
  // The park position's units were chosen for this mount kind.
  std::optional<bool> parkEquatorial_;
  // What the program reported last (the properties change only when it does).
  std::optional<remote::control::State> shown_;
};
