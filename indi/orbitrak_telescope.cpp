/*
 * Presents the program to INDI clients as a telescope: client requests become lines on the control
 * link, and the program's states become INDI properties. Command sends one line and waits for its
 * answer, storing in state_ the states that arrive meanwhile. The polled ReadScopeStatus collects
 * further states, reopens a lost link and hands state_ to Show, which also judges whether the
 * go-to held in goTo_ has ended. ShowSettings compares with shown_ to send what changed. The link
 * must be open with a first state received before the connected properties are defined, because
 * the park units and the pier side depend on the mount kind.
 */
#include "indi/orbitrak_telescope.h"

#include <indicom.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr double kArcSecond = kDegree / 3600.0;
// A go-to has ended when the program holds its place as the target, no
// slew runs and the mount stands this close to it.
constexpr double kOnTargetRadians = 60.0 * kArcSecond;
// The program is asked again this often while it is away.
constexpr auto kReconnectInterval = std::chrono::seconds(1);
// Bounds the wait in both Open and Command; the caller is held up for that long if the program
// stays silent.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(3000);
// The program takes a go-to's place as its target at its next tick, or
// when a slew under way has ended.
constexpr auto kTakenWithin = std::chrono::seconds(5);
// Command also returns this text as its reason when the link is down, so callers handle a lost
// link just like a refusal.
constexpr const char* kNotRunning = "program ORBITRAK nie działa";

// The angle between two places, radians.
double Separation(double ra1Seconds, double dec1, double ra2Seconds, double dec2) {
  // A second of right ascension is 15 arc seconds, so 4 s make 60 arc seconds. The step from 86399
  // to 0 needs no care, because the cosine below has the same period as the circle.
  const double dRa = (ra1Seconds - ra2Seconds) * 15.0 * kArcSecond;
  const double c = std::sin(dec1) * std::sin(dec2) + std::cos(dec1) * std::cos(dec2) * std::cos(dRa);
  // Rounding can carry c slightly past 1 for two equal places. acos would then give NaN, which
  // compares false with kOnTargetRadians, and the go-to would not be seen to end.
  return std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
}

// The index is the position in SlewRateSP, in the order initProperties names the switches. Index 1
// takes the default branch, and so does -1, which IUFindOnSwitchIndex returns when no switch is
// on.
remote::MoveRate RateOf(int index) {
  switch (index) {
    case 0:
      return remote::MoveRate::Guide;
    case 2:
      return remote::MoveRate::Find;
    case 3:
      return remote::MoveRate::Slew;
    default:
      return remote::MoveRate::Centre;
  }
}

// The tracking modes in INDI's order of the standard ones.
constexpr remote::TrackingRateChoice kTrackModes[] = {
    remote::TrackingRateChoice::Sidereal, remote::TrackingRateChoice::Solar, remote::TrackingRateChoice::Lunar,
    remote::TrackingRateChoice::Custom};

// INDI's custom rate is the mount's: right ascension at TRACKRATE_SIDEREAL
// follows the stars. The program's is the object's motion among the stars.
double ProgramRightAscensionRate(double indiRate) { return TRACKRATE_SIDEREAL - indiRate; }
// The same subtraction undoes itself, so both directions have one form. A program rate of 0 is
// shown as the sidereal rate, and a positive one as a mount running slower than the stars.
double IndiRightAscensionRate(double programRate) { return TRACKRATE_SIDEREAL - programRate; }

// The park position's units: hours and degrees of the equatorial axes,
// degrees of the alt-azimuth ones; INDI's numbers to radians and back.
struct ParkUnits {
  // Factors from radians to INDI's numbers: multiply to show, divide to send. An angle of pi/2 on
  // the first axis is 6 hours on an equatorial mount and 90 degrees on an alt-azimuth one.
  double axis1PerRadian;
  double axis2PerRadian;
};
ParkUnits ParkUnitsOf(bool equatorial) {
  return equatorial ? ParkUnits{12.0 / kPi, 1.0 / kDegree} : ParkUnits{1.0 / kDegree, 1.0 / kDegree};
}

// The single driver object, built before main runs; the C entry points at the end forward to it.
std::unique_ptr<OrbitrakTelescope> telescope(new OrbitrakTelescope());

}  // namespace

OrbitrakTelescope::OrbitrakTelescope() {
  setVersion(5, 1);
  // INDI's own serial and network connections are left out, because Connect opens the control link
  // itself.
  setTelescopeConnection(CONNECTION_NONE);
  // The 4 after the flags is the number of slew rates, and it must agree with the names in
  // initProperties and the cases in RateOf.
  SetTelescopeCapability(TELESCOPE_CAN_GOTO | TELESCOPE_CAN_SYNC | TELESCOPE_CAN_ABORT | TELESCOPE_HAS_TIME |
                             TELESCOPE_HAS_LOCATION | TELESCOPE_HAS_PIER_SIDE | TELESCOPE_CAN_CONTROL_TRACK |
                             TELESCOPE_HAS_TRACK_MODE | TELESCOPE_HAS_TRACK_RATE | TELESCOPE_CAN_PARK,
                         4);
}

bool OrbitrakTelescope::initProperties() {
  // The base class has to come first: it creates the slew, track and park properties that are
  // changed below.
  INDI::Telescope::initProperties();
  // The four rates of the window's held buttons.
  const char* names[4] = {"SLEW_GUIDE", "SLEW_CENTERING", "SLEW_FIND", "SLEW_MAX"};
  const char* labels[4] = {"Prowadzenie 0,5x", "Centrowanie 8x", "Szukanie 64x", "Najszybciej"};
  for (int i = 0; i < 4 && i < SlewRateSP.nsp; ++i) {
    std::snprintf(SlewRateS[i].name, MAXINDINAME, "%s", names[i]);
    std::snprintf(SlewRateS[i].label, MAXINDILABEL, "%s", labels[i]);
  }
  IUResetSwitch(&SlewRateSP);
  // Centring is the rate at the start, matching the default branch of RateOf.
  SlewRateS[1].s = ISS_ON;

  // The order must stay that of kTrackModes, since SetTrackMode and ShowSettings both use a
  // switch's position as the index there.
  AddTrackMode("TRACK_SIDEREAL", "Gwiazdowa", true);
  AddTrackMode("TRACK_SOLAR", "Słoneczna");
  AddTrackMode("TRACK_LUNAR", "Księżycowa");
  AddTrackMode("TRACK_CUSTOM", "Własna");
  // The program's custom rate, as INDI counts it: the mount's rate.
  TrackRateN[AXIS_RA].min = TRACKRATE_SIDEREAL - remote::kLargestCustomRate;
  // The mount's rate is the sidereal one minus the program's, so program limits of plus and minus
  // the largest rate become a band of the same width around sidereal.
  TrackRateN[AXIS_RA].max = TRACKRATE_SIDEREAL + remote::kLargestCustomRate;
  TrackRateN[AXIS_DE].min = -remote::kLargestCustomRate;
  TrackRateN[AXIS_DE].max = remote::kLargestCustomRate;
  // Current, default and write: the program keeps park.dat and the park
  // position, so nothing of INDI's own park file is offered.
  ParkOptionSP.nsp = PARK_PURGE_DATA;
  IUFillNumber(&GuideRateN[0], "GUIDE_RATE_WE", "W/E (x gwiazdowej)", "%.2f", remote::kSlowestGuideRate,
               remote::kFastestGuideRate, 0.01, 0.5);
  IUFillNumber(&GuideRateN[1], "GUIDE_RATE_NS", "N/S (x gwiazdowej)", "%.2f", remote::kSlowestGuideRate,
               remote::kFastestGuideRate, 0.01, 0.5);
  IUFillNumberVector(&GuideRateNP, GuideRateN, 2, getDeviceName(), "GUIDE_RATE", "Prędkość prowadzenia", GUIDE_TAB,
                     IP_RW, 60, IPS_IDLE);
  initGuiderProperties(getDeviceName(), GUIDE_TAB);
  // Clients find out from this flag that the driver accepts guide pulses.
  setDriverInterface(getDriverInterface() | GUIDER_INTERFACE);

  IUFillText(&AddressT[0], "ADDRESS", "Gniazdo lub host:port", remote::control::DefaultSocketPath().c_str());
  IUFillTextVector(&AddressTP, AddressT, 1, getDeviceName(), "ORBITRAK_CONTROL", "Kanał sterowania", OPTIONS_TAB, IP_RW,
                   60, IPS_IDLE);
  IUFillSwitch(&LocationPolicyS[0], "ALLOW", "Przyjmuj", ISS_OFF);
  IUFillSwitch(&LocationPolicyS[1], "DENY", "Pomijaj", ISS_ON);
  IUFillSwitchVector(&LocationPolicySP, LocationPolicyS, 2, getDeviceName(), "ORBITRAK_CLIENT_LOCATION",
                     "Położenie od klienta", OPTIONS_TAB, IP_RW, ISR_1OFMANY, 60, IPS_IDLE);
  IUFillNumber(&HorizontalN[0], "ALT", "Alt (dd:mm:ss)", "%010.6m", -90, 90, 0, 0);
  IUFillNumber(&HorizontalN[1], "AZ", "Az (dd:mm:ss)", "%010.6m", 0, 360, 0, 0);
  IUFillNumberVector(&HorizontalNP, HorizontalN, 2, getDeviceName(), "HORIZONTAL_COORD", "Horizontal Coordinates",
                     MAIN_CONTROL_TAB, IP_RO, 60, IPS_IDLE);
  // These two are defined before any connection, because Connect needs the address. loadConfig
  // then replaces the defaults with the saved values.
  defineProperty(&AddressTP);
  defineProperty(&LocationPolicySP);
  loadConfig(true, AddressTP.name);
  loadConfig(true, LocationPolicySP.name);
  addDebugControl();
  // The polling period in milliseconds. It is also the delay with which the end of a go-to or of a
  // guide pulse may be noticed.
  setDefaultPollingPeriod(250);
  return true;
}

// Runs when the connection state changes, and also from ReadScopeStatus after a lost link is
// reopened, so it must cope with properties that are already defined.
bool OrbitrakTelescope::updateProperties() {
  // The park position's units follow the mount kind; the base class defines it.
  if (isConnected() && state_) DefineParkPosition(state_->equatorialMount);
  INDI::Telescope::updateProperties();
  if (isConnected()) {
    defineProperty(&HorizontalNP);
    defineProperty(&GuideNSNP);
    defineProperty(&GuideWENP);
    defineProperty(&GuideRateNP);
    // The pier side belongs to equatorial mounts only.
    if (state_ && !state_->equatorialMount) deleteProperty(PierSideSP.name);
    // Freshly defined properties hold no program values yet. Clearing shown_ makes the Show below
    // send all the settings, changed or not.
    shown_.reset();
    if (state_) Show(*state_);
  } else {
    deleteProperty(HorizontalNP.name);
    deleteProperty(GuideNSNP.name);
    deleteProperty(GuideWENP.name);
    deleteProperty(GuideRateNP.name);
    // With no kind recorded, ShowSettings leaves the park property alone until it is defined
    // again.
    parkEquatorial_.reset();
  }
  return true;
}

// Fills in the units, labels, limits and value but sends nothing: the definition sent afterwards
// by the base class or by ShowSettings carries them to clients.
void OrbitrakTelescope::DefineParkPosition(bool equatorial) {
  // Must come before the labels and limits, because the base class fills the park members anew
  // here and would overwrite them.
  SetParkDataType(equatorial ? PARK_HA_DEC : PARK_AZ_ALT);
  parkEquatorial_ = equatorial;
  // The axes' readings: the Ra/Az axis up to one and a half turns either
  // way, a German mount's Dec axis past the pole; the program refuses what
  // its settings do not hold.
  if (equatorial) {
    std::snprintf(ParkPositionN[AXIS_RA].label, MAXINDILABEL, "%s", "Oś Ra: kąt godzinny (hh:mm:ss)");
    std::snprintf(ParkPositionN[AXIS_DE].label, MAXINDILABEL, "%s", "Oś Dec (dd:mm:ss)");
    ParkPositionN[AXIS_RA].min = -36;
    ParkPositionN[AXIS_RA].max = 36;
    ParkPositionN[AXIS_DE].min = -90;
    // A limit of 270 lets the axis go 180 degrees beyond the pole at 90.
    ParkPositionN[AXIS_DE].max = 270;
  } else {
    std::snprintf(ParkPositionN[AXIS_AZ].label, MAXINDILABEL, "%s", "Oś Az (dd:mm:ss)");
    std::snprintf(ParkPositionN[AXIS_ALT].label, MAXINDILABEL, "%s", "Oś Alt (dd:mm:ss)");
    ParkPositionN[AXIS_AZ].min = -540;
    ParkPositionN[AXIS_AZ].max = 540;
  }
  std::snprintf(ParkPositionNP.label, MAXINDILABEL, "%s", "Pozycja parkowania");
  if (state_) {
    // The program reports radians: a parkRaAz of pi/2 appears as 6 hours or as 90 degrees.
    const ParkUnits units = ParkUnitsOf(equatorial);
    ParkPositionN[AXIS_RA].value = state_->parkRaAz * units.axis1PerRadian;
    ParkPositionN[AXIS_DE].value = state_->parkDecAlt * units.axis2PerRadian;
    ParkPositionNP.s = IPS_OK;
  }
}

bool OrbitrakTelescope::ISNewText(const char* dev, const char* name, char* texts[], char* names[], int n) {
  if (dev != nullptr && std::strcmp(dev, getDeviceName()) == 0 && std::strcmp(name, AddressTP.name) == 0) {
    // The new address is just stored. A link that is open stays as it is, and the next Open, by
    // hand or on reconnecting, uses the new one.
    IUUpdateText(&AddressTP, texts, names, n);
    AddressTP.s = IPS_OK;
    IDSetText(&AddressTP, nullptr);
    return true;
  }
  return INDI::Telescope::ISNewText(dev, name, texts, names, n);
}

bool OrbitrakTelescope::ISNewSwitch(const char* dev, const char* name, ISState* states, char* names[], int n) {
  if (dev == nullptr || std::strcmp(dev, getDeviceName()) != 0) {
    return INDI::Telescope::ISNewSwitch(dev, name, states, names, n);
  }
  if (std::strcmp(name, LocationPolicySP.name) == 0) {
    IUUpdateSwitch(&LocationPolicySP, states, names, n);
    LocationPolicySP.s = IPS_OK;
    IDSetSwitch(&LocationPolicySP, nullptr);
    return true;
  }
  if (std::strcmp(name, ParkOptionSP.name) == 0) {
    // The program decides and keeps it; INDI's park file is never written.
    IUUpdateSwitch(&ParkOptionSP, states, names, n);
    const int option = IUFindOnSwitchIndex(&ParkOptionSP);
    // The options work as push buttons. The choice is read first, then all are cleared, so that
    // none stays lit and the same one can be pressed again.
    IUResetSwitch(&ParkOptionSP);
    bool done = false;
    if (option == PARK_CURRENT) {
      done = SetCurrentPark();
    } else if (option == PARK_DEFAULT) {
      done = SetDefaultPark();
    } else if (option == PARK_WRITE_DATA) {
      // Sends the numbers now in the property, which SetParkPosition turns back to radians in the
      // units of the current mount.
      done = SetParkPosition(ParkPositionN[AXIS_RA].value, ParkPositionN[AXIS_DE].value);
    }
    ParkOptionSP.s = done ? IPS_OK : IPS_ALERT;
    IDSetSwitch(&ParkOptionSP, nullptr);
    return true;
  }
  if (std::strcmp(name, TrackModeSP.name) == 0) {
    // Sent whatever the mount does: the program keeps the rate for when it
    // tracks again.
    const int before = IUFindOnSwitchIndex(&TrackModeSP);
    IUUpdateSwitch(&TrackModeSP, states, names, n);
    const int mode = IUFindOnSwitchIndex(&TrackModeSP);
    // The test for -1 comes first, so a message that leaves no switch on is answered with an alert
    // and nothing is sent.
    const bool done = mode >= 0 && SetTrackMode(static_cast<uint8_t>(mode));
    if (!done && before >= 0) {
      // After a refusal the mode that was on before is lit again, so the client does not see a
      // mode the program did not take.
      IUResetSwitch(&TrackModeSP);
      TrackModeS[before].s = ISS_ON;
    }
    TrackModeSP.s = done ? IPS_OK : IPS_ALERT;
    IDSetSwitch(&TrackModeSP, nullptr);
    return true;
  }
  return INDI::Telescope::ISNewSwitch(dev, name, states, names, n);
}

bool OrbitrakTelescope::ISNewNumber(const char* dev, const char* name, double values[], char* names[], int n) {
  if (dev == nullptr || std::strcmp(dev, getDeviceName()) != 0) {
    return INDI::Telescope::ISNewNumber(dev, name, values, names, n);
  }
  if (std::strcmp(name, GuideNSNP.name) == 0 || std::strcmp(name, GuideWENP.name) == 0) {
    // INDI's guider code reads the values and calls GuideNorth, GuideSouth, GuideEast or
    // GuideWest, which end up in Pulse.
    processGuiderProperties(name, values, names, n);
    return true;
  }
  if (std::strcmp(name, GuideRateNP.name) == 0) return NewGuideRate(values, names, n);
  // The park position and the custom rate are the program's: shown as it
  // reports them, so a refusal leaves the program's values in the property.
  const bool park = std::strcmp(name, ParkPositionNP.name) == 0;
  const bool rate = std::strcmp(name, TrackRateNP.name) == 0;
  if (park || rate) {
    INumberVectorProperty& property = park ? ParkPositionNP : TrackRateNP;
    // Starts from the present values, so a client that sends one member leaves the other as it is.
    double asked[2] = {property.np[0].value, property.np[1].value};
    for (int i = 0; i < n; ++i) {
      // The distance from the start of the array gives the member's place whatever order the
      // client uses; unknown names are passed over.
      if (INumber* member = IUFindNumber(&property, names[i])) asked[member - property.np] = values[i];
    }
    const bool done = park ? SetParkPosition(asked[0], asked[1]) : SetTrackRate(asked[0], asked[1]);
    if (done) {
      property.np[0].value = asked[0];
      property.np[1].value = asked[1];
    }
    property.s = done ? IPS_OK : IPS_ALERT;
    IDSetNumber(&property, nullptr);
    return true;
  }
  return INDI::Telescope::ISNewNumber(dev, name, values, names, n);
}

// One rate for both axes: the member that changes gives it.
bool OrbitrakTelescope::NewGuideRate(double values[], char* names[], int n) {
  std::optional<double> rate;
  bool differ = false;
  for (int i = 0; i < n; ++i) {
    INumber* member = IUFindNumber(&GuideRateNP, names[i]);
    // A member equal to the shown value does not count as a change. With 0.50 on both, sending
    // 0.70 and 0.50 sets both to 0.70, while 0.70 and 0.60 disagree and are turned down.
    if (member == nullptr || values[i] == member->value) continue;
    differ = differ || (rate && *rate != values[i]);
    rate = values[i];
  }
  if (differ) {
    GuideRateNP.s = IPS_ALERT;
    IDSetNumber(&GuideRateNP, "Program ORBITRAK ma jedną prędkość prowadzenia dla obu osi");
    return true;
  }
  // With nothing changed, rate is empty: no line goes out and the request counts as done.
  const bool done = !rate || Carried(remote::control::EncodeGuideRate(*rate), "Prędkość prowadzenia");
  // Both members are set together and rounded to hundredths, so 0.654 is shown as 0.65, until
  // ShowSettings next brings the program's own value.
  if (done && rate) GuideRateN[0].value = GuideRateN[1].value = std::nearbyint(*rate * 100.0) / 100.0;
  GuideRateNP.s = done ? IPS_OK : IPS_ALERT;
  IDSetNumber(&GuideRateNP, nullptr);
  return true;
}

// An empty result from Command means the line was accepted. The log gets the reason for a refusal,
// with what naming the setting.
bool OrbitrakTelescope::Carried(const std::string& line, const char* what) {
  const std::optional<std::string> refused = Command(line);
  if (refused) LOGF_ERROR("%s: %s", what, refused->c_str());
  return !refused;
}

bool OrbitrakTelescope::saveConfigItems(FILE* fp) {
  INDI::Telescope::saveConfigItems(fp);
  IUSaveConfigText(fp, &AddressTP);
  IUSaveConfigSwitch(fp, &LocationPolicySP);
  return true;
}

// Serves both Connect and the reconnecting in ReadScopeStatus. It succeeds only once a state has
// arrived, so after a true return state_ can be relied on.
bool OrbitrakTelescope::Open() {
  std::string error;
  if (!link_.Open(AddressT[0].text, &error)) {
    // Logged for debugging only, since ReadScopeStatus may come here about once a second while the
    // program is away; Connect reports its own failure.
    LOGF_DEBUG("%s", error.c_str());
    return false;
  }
  // The wait below ends as soon as state_ is set, so a state left from the previous connection has
  // to go first.
  state_.reset();
  if (!link_.Send("WATCH\nSTATE\n")) return false;
  const auto until = std::chrono::steady_clock::now() + kAnswerTimeout;
  while (!state_ && std::chrono::steady_clock::now() < until) {
    std::vector<remote::control::Message> messages;
    // Short waits let the loop look at its deadline about every 100 ms.
    if (!link_.Receive(messages, std::chrono::milliseconds(100))) return false;
    for (const auto& m : messages) {
      if (const auto* s = std::get_if<remote::control::State>(&m)) state_ = *s;
    }
  }
  // A program that connects but sends no state counts as absent, and closing the link makes the
  // next poll try again.
  if (!state_) link_.Close();
  return state_.has_value();
}

bool OrbitrakTelescope::Connect() {
  if (!Open()) {
    LOGF_ERROR("%s (kanał sterowania %s)", kNotRunning, AddressT[0].text);
    return false;
  }
  LOG_INFO("Połączono z programem ORBITRAK");
  lostReported_ = false;
  // Starts the polling: INDI's timer calls ReadScopeStatus and sets itself again while the device
  // is connected.
  SetTimer(getCurrentPollingPeriod());
  return true;
}

bool OrbitrakTelescope::Disconnect() {
  link_.Close();
  // A go-to is not followed across connections, or the next Show would judge a new state against
  // the old target.
  goTo_.reset();
  return true;
}

// Sends one line and waits for its answer. Empty means accepted; otherwise the text is the reason,
// which may also be a lost link or a wait that ran out.
std::optional<std::string> OrbitrakTelescope::Command(const std::string& line) {
  if (!link_.open() || !link_.Send(line)) return std::string(kNotRunning);
  const auto until = std::chrono::steady_clock::now() + kAnswerTimeout;
  while (std::chrono::steady_clock::now() < until) {
    std::vector<remote::control::Message> messages;
    if (!link_.Receive(messages, std::chrono::milliseconds(50))) return std::string(kNotRunning);
    // The outer optional says whether an answer has come, the inner one holds the reason if it was
    // a refusal.
    std::optional<std::optional<std::string>> answer;
    for (const auto& m : messages) {
      if (const auto* s = std::get_if<remote::control::State>(&m)) {
        // States may arrive between the line and its answer. They are stored here and shown at the
        // next poll, since Receive will not return them a second time.
        state_ = *s;
      } else if (const auto* r = std::get_if<remote::control::Refused>(&m)) {
        if (!answer) answer = std::optional<std::string>(r->reason);
      } else if (!answer) {
        // A message that is neither a state nor a refusal is taken as acceptance. Only the first
        // answer counts, but the loop still goes through the whole batch so that later states are
        // not lost.
        answer = std::optional<std::string>();
      }
    }
    if (answer) return *answer;
  }
  // Silence is reported like a refusal although the line was sent, so the program may still carry
  // it out. The link stays open.
  return std::string("program ORBITRAK nie odpowiada");
}

bool OrbitrakTelescope::ReadScopeStatus() {
  const auto now = std::chrono::steady_clock::now();
  if (!link_.open()) {
    if (now - lastReconnect_ < kReconnectInterval) return false;
    // Recorded before the attempt, so failed attempts also keep to the interval.
    lastReconnect_ = now;
    if (!Open()) return false;
    LOG_INFO("Program ORBITRAK znów działa: połączono");
    lostReported_ = false;
    goTo_.reset();
    // The program may have come back with another mount kind or other settings, so the properties
    // are set up again and all values sent.
    updateProperties();
  }
  std::vector<remote::control::Message> messages;
  // A wait of zero takes what is already there without holding up the driver.
  const bool up = link_.Receive(messages, std::chrono::milliseconds(0));
  for (const auto& m : messages) {
    if (const auto* s = std::get_if<remote::control::State>(&m)) state_ = *s;
  }
  if (!up) {
    // Reported once for each loss; the flag is cleared when the link is open again.
    if (!lostReported_) LOGF_WARN("%s: połączenie zerwane, wznowię je, gdy program wróci", kNotRunning);
    lostReported_ = true;
    // Without a link the end of the slew cannot be seen, so the status must not stay at slewing.
    if (TrackState == SCOPE_SLEWING) TrackState = SCOPE_IDLE;
    goTo_.reset();
    return false;
  }
  // Runs on each poll even when no new state has come, because the go-to time limit and the
  // one-minute clock depend on it.
  if (state_) Show(*state_);
  EndPulses();
  return true;
}

// TrackState is settled first, because NewRaDec below derives the state of the coordinate property
// from it.
void OrbitrakTelescope::Show(const remote::control::State& s) {
  if (goTo_) {
    // The remainder makes the comparison work across midnight: 86399.9999999 against 0 differs by
    // a ten-millionth of a second. The small tolerances allow for rounding on the way to the
    // program and back.
    const bool taken = std::fabs(std::remainder(s.targetRightAscension - goTo_->rightAscension, 86400.0)) < 1e-6 &&
                       std::fabs(s.targetDeclination - goTo_->declination) < 1e-9;
    const bool there =
        Separation(s.rightAscension, s.declination, goTo_->rightAscension, goTo_->declination) < kOnTargetRadians;
    // A slew under way (an earlier one) may hold the new target back.
    if (!taken && s.slewing) goTo_->since = std::chrono::steady_clock::now();
    // All three conditions are needed: just after the command the mount may stand close by and
    // still, while the program has yet to take the target. If it is taken but not reached, the
    // last branch keeps the status at slewing.
    if (taken && !s.slewing && there) {
      goTo_.reset();
      TrackState = SCOPE_TRACKING;
      LOG_INFO("Na celu: prowadzenie");
    } else if (!taken && std::chrono::steady_clock::now() - goTo_->since > kTakenWithin) {
      // Another client or the operator gave another target meanwhile.
      goTo_.reset();
      TrackState = SCOPE_IDLE;
      EqNP.s = IPS_ALERT;
      IDSetNumber(&EqNP, "Program ORBITRAK prowadzi do innego celu");
      LOG_WARN("Program ORBITRAK prowadzi do innego celu: go-to porzucone");
      // Leaves the rest for the next poll, since NewRaDec would replace the alert just set on the
      // coordinates.
      return;
    } else if (!s.driveOn) {
      goTo_.reset();
      TrackState = SCOPE_IDLE;
      LOG_WARN("Napęd wyłączony w oknie programu: ruch przerwany");
    } else {
      TrackState = SCOPE_SLEWING;
    }
  } else if (s.parked) {
    TrackState = SCOPE_PARKED;
  } else if (s.parking) {
    TrackState = SCOPE_PARKING;
  } else {
    // With the drive off the status is idle, even if the state also says slewing.
    TrackState = !s.driveOn ? SCOPE_IDLE : (s.slewing ? SCOPE_SLEWING : SCOPE_TRACKING);
  }
  // Parked as the program has it: Busy while the park slew runs. The base
  // class refuses motion while parked.
  IsParked = s.parked;
  const ISState parkOn = s.parked || s.parking ? ISS_ON : ISS_OFF;
  const IPState parkState = s.parking ? IPS_BUSY : IPS_OK;
  // Sent on a change only, so clients do not get the same switch at each poll.
  if (ParkS[0].s != parkOn || ParkSP.s != parkState) {
    ParkS[0].s = parkOn;
    ParkS[1].s = parkOn == ISS_ON ? ISS_OFF : ISS_ON;
    ParkSP.s = parkState;
    IDSetSwitch(&ParkSP, nullptr);
  }
  // Tracking as the program has it (the window or another client may
  // switch it).
  const bool tracking = s.driveOn;
  if ((TrackStateS[INDI_ENABLED].s == ISS_ON) != tracking) {
    TrackStateS[INDI_ENABLED].s = tracking ? ISS_ON : ISS_OFF;
    TrackStateS[INDI_DISABLED].s = tracking ? ISS_OFF : ISS_ON;
    TrackStateSP.s = tracking ? IPS_BUSY : IPS_IDLE;
    IDSetSwitch(&TrackStateSP, nullptr);
  }
  // NewRaDec takes hours and degrees, the state holds seconds of time and radians: 43200 s becomes
  // 12 h.
  NewRaDec(s.rightAscension / 3600.0, s.declination / kDegree);

  // Adding a turn before the remainder brings negative azimuths into 0..360, so -90 becomes 270.
  const double alt = s.altitude / kDegree, az = std::fmod(s.azimuth / kDegree + 360.0, 360.0);
  if (HorizontalN[0].value != alt || HorizontalN[1].value != az || HorizontalNP.s != IPS_OK) {
    HorizontalN[0].value = alt;
    HorizontalN[1].value = az;
    HorizontalNP.s = IPS_OK;
    IDSetNumber(&HorizontalNP, nullptr);
  }

  // The place the program holds; INDI counts longitude 0..360 east.
  const double latitude = s.latitude / kDegree;
  // 240 seconds of time make one degree: -18000 s is -75 degrees, shown as 285.
  const double longitude = std::fmod(s.longitudeSeconds / 240.0 + 360.0, 360.0);
  if (LocationN[LOCATION_LATITUDE].value != latitude || LocationN[LOCATION_LONGITUDE].value != longitude) {
    LocationN[LOCATION_LATITUDE].value = latitude;
    LocationN[LOCATION_LONGITUDE].value = longitude;
    LocationNP.s = IPS_OK;
    IDSetNumber(&LocationNP, nullptr);
  }

  // The side of the pier as the program has it: a German mount's as its
  // axes stand, a fork's by the usual rule from the object's hour angle.
  if (s.equatorialMount) setPierSide(s.pier == remote::control::State::Pier::West ? PIER_WEST : PIER_EAST);
  ShowSettings(s);

  // The program's clock, once a minute.
  const auto now = std::chrono::steady_clock::now();
  // lastTimeShown_ is on the steady clock, so setting the computer's time neither delays nor
  // hurries the next update.
  if (now - lastTimeShown_ >= std::chrono::minutes(1)) {
    lastTimeShown_ = now;
    const time_t seconds = static_cast<time_t>(s.universalTime);
    tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    IUSaveText(&TimeT[0], text);
    tm local{};
    // The offset is that of the computer the driver runs on, in hours east of Greenwich: 7200 s
    // becomes 2.00.
    localtime_r(&seconds, &local);
    char offset[16];
    std::snprintf(offset, sizeof offset, "%.2f", static_cast<double>(local.tm_gmtoff) / 3600.0);
    IUSaveText(&TimeT[1], offset);
    TimeTP.s = IPS_OK;
    IDSetText(&TimeTP, nullptr);
  }
}

// The settings the program reports, each sent when it changes (or the
// properties were defined afresh).
void OrbitrakTelescope::ShowSettings(const remote::control::State& s) {
  const bool all = !shown_;
  // With nothing shown before, was equals s and no comparison finds a change; the flag all is what
  // forces the sending.
  const remote::control::State was = shown_.value_or(s);
  shown_ = s;
  // The mount kind changed in the window: the park position's units and the
  // pier side follow.
  if (parkEquatorial_ && *parkEquatorial_ != s.equatorialMount) {
    // Clients keep the units and limits from the definition, so the property is withdrawn and
    // defined again rather than updated.
    deleteProperty(ParkPositionNP.name);
    DefineParkPosition(s.equatorialMount);
    defineProperty(&ParkPositionNP);
    if (s.equatorialMount) {
      defineProperty(&PierSideSP);
    } else {
      deleteProperty(PierSideSP.name);
    }
  }
  // A change of mount kind alone needs no sending here, because DefineParkPosition has already
  // converted the values to the new units.
  if (all || was.parkRaAz != s.parkRaAz || was.parkDecAlt != s.parkDecAlt) {
    const ParkUnits units = ParkUnitsOf(s.equatorialMount);
    ParkPositionN[AXIS_RA].value = s.parkRaAz * units.axis1PerRadian;
    ParkPositionN[AXIS_DE].value = s.parkDecAlt * units.axis2PerRadian;
    ParkPositionNP.s = IPS_OK;
    IDSetNumber(&ParkPositionNP, nullptr);
  }
  if (all || was.customRightAscensionRate != s.customRightAscensionRate ||
      was.customDeclinationRate != s.customDeclinationRate) {
    TrackRateN[AXIS_RA].value = IndiRightAscensionRate(s.customRightAscensionRate);
    TrackRateN[AXIS_DE].value = s.customDeclinationRate;
    TrackRateNP.s = IPS_OK;
    IDSetNumber(&TrackRateNP, nullptr);
  }
  if (all || was.trackingRate != s.trackingRate) {
    // All switches go off first, then the one matching the program's rate goes on, so no more than
    // one is lit.
    IUResetSwitch(&TrackModeSP);
    for (std::size_t i = 0; i < std::size(kTrackModes) && static_cast<int>(i) < TrackModeSP.nsp; ++i) {
      if (kTrackModes[i] == s.trackingRate) TrackModeS[i].s = ISS_ON;
    }
    TrackModeSP.s = IPS_OK;
    IDSetSwitch(&TrackModeSP, nullptr);
  }
  if (all || was.guideRate != s.guideRate) {
    GuideRateN[0].value = GuideRateN[1].value = s.guideRate;
    GuideRateNP.s = IPS_OK;
    IDSetNumber(&GuideRateNP, nullptr);
  }
}

// Takes INDI's hours and degrees. The call returns once the program has accepted the line, not
// when the mount arrives; Show follows the rest through goTo_.
bool OrbitrakTelescope::Goto(double ra, double dec) {
  const double raSeconds = ra * 3600.0, decRadians = dec * kDegree;
  if (const std::optional<std::string> refused = Command(remote::control::EncodeGoTo(raSeconds, decRadians))) {
    EqNP.s = IPS_ALERT;
    IDSetNumber(&EqNP, "%s", refused->c_str());
    LOGF_ERROR("Go-to odrzucone: %s", refused->c_str());
    return false;
  }
  // The double remainder brings any right ascension into 0..86400, for example -3600 to 82800. The
  // time stored with it starts the kTakenWithin limit.
  goTo_ =
      GoTo{std::fmod(std::fmod(raSeconds, 86400.0) + 86400.0, 86400.0), decRadians, std::chrono::steady_clock::now()};
  TargetN[AXIS_RA].value = ra;
  TargetN[AXIS_DE].value = dec;
  IDSetNumber(&TargetNP, nullptr);
  // Set at once, so the client sees a slew even before the next state arrives.
  TrackState = SCOPE_SLEWING;
  return true;
}

bool OrbitrakTelescope::Sync(double ra, double dec) {
  if (const std::optional<std::string> refused = Command(remote::control::EncodeSync(ra * 3600.0, dec * kDegree))) {
    EqNP.s = IPS_ALERT;
    IDSetNumber(&EqNP, "%s", refused->c_str());
    LOGF_ERROR("Synchronizacja odrzucona: %s", refused->c_str());
    return false;
  }
  // A pending go-to is no longer followed, so TrackState comes from the program's own flags again.
  goTo_.reset();
  return true;
}

bool OrbitrakTelescope::Abort() {
  const std::optional<std::string> refused = Command("ABORT\n");
  if (refused) LOGF_ERROR("Zatrzymanie: %s", refused->c_str());
  // Dropped even after a refusal; the next Show then reports what the program says the mount is
  // doing.
  goTo_.reset();
  return !refused;
}

// A start carries the rate selected at that moment, so choosing another rate later does not alter
// a motion under way. A stop halts this direction alone.
bool OrbitrakTelescope::MoveNS(INDI_DIR_NS dir, TelescopeMotionCommand command) {
  const remote::Direction d = dir == DIRECTION_NORTH ? remote::Direction::North : remote::Direction::South;
  const std::string line = command == MOTION_START
                               ? remote::control::EncodeMove(d, RateOf(IUFindOnSwitchIndex(&SlewRateSP)))
                               : remote::control::EncodeHalt(d);
  const std::optional<std::string> refused = Command(line);
  if (refused) LOGF_ERROR("Ruch N/S: %s", refused->c_str());
  return !refused;
}

// Works as MoveNS does, for the other axis.
bool OrbitrakTelescope::MoveWE(INDI_DIR_WE dir, TelescopeMotionCommand command) {
  const remote::Direction d = dir == DIRECTION_WEST ? remote::Direction::West : remote::Direction::East;
  const std::string line = command == MOTION_START
                               ? remote::control::EncodeMove(d, RateOf(IUFindOnSwitchIndex(&SlewRateSP)))
                               : remote::control::EncodeHalt(d);
  const std::optional<std::string> refused = Command(line);
  if (refused) LOGF_ERROR("Ruch W/E: %s", refused->c_str());
  return !refused;
}

bool OrbitrakTelescope::Park() {
  const std::optional<std::string> refused = Command(remote::control::EncodePark());
  if (refused) LOGF_ERROR("Parkowanie: %s", refused->c_str());
  // A pending go-to would hide the parked and parking flags, since Show looks at goTo_ before
  // them.
  goTo_.reset();
  return !refused;
}

bool OrbitrakTelescope::UnPark() {
  const std::optional<std::string> refused = Command(remote::control::EncodeUnpark());
  if (refused) LOGF_ERROR("Odparkowanie: %s", refused->c_str());
  // Free at once for the client's next command; the state stream says
  // otherwise if the program could not unpark.
  if (!refused) {
    IsParked = false;
    // The stored state has to change as well: the next Show may still run on it and would set
    // IsParked back to true.
    if (state_) state_->parked = false;
  }
  return !refused;
}

// The tracking switch itself follows the drive as the program reports it, through Show.
bool OrbitrakTelescope::SetTrackEnabled(bool enabled) {
  const std::optional<std::string> refused = Command(remote::control::EncodeTracking(enabled));
  if (refused) LOGF_ERROR("Prowadzenie: %s", refused->c_str());
  return !refused;
}

bool OrbitrakTelescope::SetTrackMode(uint8_t mode) {
  // mode indexes kTrackModes, so a value past its end is turned away before the lookup.
  if (mode >= std::size(kTrackModes)) return false;
  const std::optional<std::string> refused = Command(remote::control::EncodeTrackingRate(kTrackModes[mode]));
  if (refused) LOGF_ERROR("Prędkość prowadzenia: %s", refused->c_str());
  return !refused;
}

// Right ascension is turned into the object's motion among the stars, so the sidereal rate is sent
// as 0; declination goes through unchanged.
bool OrbitrakTelescope::SetTrackRate(double raRate, double deRate) {
  return Carried(remote::control::EncodeCustomRate(ProgramRightAscensionRate(raRate), deRate), "Prędkość własna");
}

bool OrbitrakTelescope::SetParkPosition(double Axis1Value, double Axis2Value) {
  // Until a state is known the numbers are taken as equatorial. Six hours divided by 12/pi gives
  // pi/2 radians.
  const ParkUnits units = ParkUnitsOf(!state_ || state_->equatorialMount);
  return Carried(
      remote::control::EncodeParkPosition(Axis1Value / units.axis1PerRadian, Axis2Value / units.axis2PerRadian),
      "Pozycja parkowania");
}

// The base class would write INDI's park file here: the park state is the
// program's, and park.dat its one record.
void OrbitrakTelescope::SetParked(bool isparked) { SyncParkStatus(isparked); }

bool OrbitrakTelescope::SetCurrentPark() { return Carried(remote::control::EncodeSetPark(), "Pozycja parkowania"); }

bool OrbitrakTelescope::SetDefaultPark() { return Carried(remote::control::EncodeDefaultPark(), "Pozycja parkowania"); }

// Returns as soon as the program accepts the pulse. The busy answer tells INDI to wait for
// GuideComplete, which EndPulses calls when the time is up.
IPState OrbitrakTelescope::Pulse(remote::Direction direction, uint32_t ms) {
  // A pulse of no length is done already: no line is sent and no end is awaited.
  if (ms == 0) return IPS_OK;
  if (const std::optional<std::string> refused =
          Command(remote::control::EncodePulse(direction, static_cast<int>(std::min<uint32_t>(ms, 9999))))) {
    LOGF_ERROR("Impuls prowadzenia: %s", refused->c_str());
    return IPS_ALERT;
  }
  const bool declination = direction == remote::Direction::North || direction == remote::Direction::South;
  // Slot 0 is for north and south, slot 1 for east and west, so pulses on the two axes may
  // overlap. A new pulse on the same axis replaces the earlier end time.
  pulseEnds_[declination ? 0 : 1] = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  return IPS_BUSY;
}

// Called from the polling, so an end is reported at the first poll after it, not at the exact
// moment. Clearing the slot first makes it reported once.
void OrbitrakTelescope::EndPulses() {
  const auto now = std::chrono::steady_clock::now();
  for (int axis = 0; axis < 2; ++axis) {
    if (pulseEnds_[axis] && now >= *pulseEnds_[axis]) {
      pulseEnds_[axis].reset();
      GuideComplete(axis == 0 ? AXIS_DE : AXIS_RA);
    }
  }
}

IPState OrbitrakTelescope::GuideNorth(uint32_t ms) { return Pulse(remote::Direction::North, ms); }
IPState OrbitrakTelescope::GuideSouth(uint32_t ms) { return Pulse(remote::Direction::South, ms); }
IPState OrbitrakTelescope::GuideEast(uint32_t ms) { return Pulse(remote::Direction::East, ms); }
IPState OrbitrakTelescope::GuideWest(uint32_t ms) { return Pulse(remote::Direction::West, ms); }

// A change of place clears the program's alignment points: a client's place
// is taken only when the operator allows it. Otherwise the program's place
// stays, and the next state shows it again.
bool OrbitrakTelescope::updateLocation(double latitude, double longitude, double elevation) {
  (void)elevation;
  // Nothing can be sent without a connection, and the place is not kept for later.
  if (!isConnected()) return true;
  if (!LocationFromClientsAllowed()) {
    LOG_INFO("Położenie od klienta pominięte (opcja „Położenie od klienta”: Pomijaj)");
    return true;
  }
  if (const std::optional<std::string> refused = Command(remote::control::EncodeSite(latitude, longitude))) {
    LOGF_ERROR("Położenie odrzucone: %s", refused->c_str());
    return false;
  }
  return true;
}

// The program compares the client's clock with its own and says so in the
// window when they differ by more than a minute; its own clock stays.
bool OrbitrakTelescope::updateTime(ln_date* utc, double utc_offset) {
  (void)utc_offset;
  // As with the place, a time given before connecting is accepted and dropped.
  if (!isConnected()) return true;
  tm t{};
  // tm counts years from 1900 and months from 0, while ln_date holds the calendar's own numbers.
  t.tm_year = utc->years - 1900;
  t.tm_mon = utc->months - 1;
  t.tm_mday = utc->days;
  t.tm_hour = utc->hours;
  t.tm_min = utc->minutes;
  t.tm_sec = static_cast<int>(utc->seconds);
  // timegm reads the fields as UTC, where mktime would apply the computer's zone. tm_sec holds
  // whole seconds, so the fraction is added back: 12.75 gives 12 and then 0.75.
  const double seconds = static_cast<double>(timegm(&t)) + (utc->seconds - std::floor(utc->seconds));
  const std::optional<std::string> refused = Command(remote::control::EncodeClock(seconds));
  if (refused) LOGF_ERROR("Czas: %s", refused->c_str());
  return !refused;
}

// The C entry points libindidriver calls.
void ISGetProperties(const char* dev) { telescope->ISGetProperties(dev); }
void ISNewSwitch(const char* dev, const char* name, ISState* states, char* names[], int n) {
  telescope->ISNewSwitch(dev, name, states, names, n);
}
void ISNewText(const char* dev, const char* name, char* texts[], char* names[], int n) {
  telescope->ISNewText(dev, name, texts, names, n);
}
void ISNewNumber(const char* dev, const char* name, double values[], char* names[], int n) {
  telescope->ISNewNumber(dev, name, values, names, n);
}
void ISNewBLOB(const char* dev, const char* name, int sizes[], int blobsizes[], char* blobs[], char* formats[],
               char* names[], int n) {
  (void)dev, (void)name, (void)sizes, (void)blobsizes, (void)blobs, (void)formats, (void)names, (void)n;
}
void ISSnoopDevice(XMLEle* root) { telescope->ISSnoopDevice(root); }
