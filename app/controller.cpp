/*
 * Connects the window's controls to the drive and sky calculations. Scroll bars write into text
 * boxes or state as they move, while a timer tick reads the port and recomputes everything from
 * the current bars and boxes. Results go into state_ and back out as text, and the horizontal
 * position is computed from what the sky step left there. StartUp must run before the ticks, since
 * it sets the constants they use, and ShutDown ends them.
 */
#include "app/controller.h"

#include "drive/parallel_port.h"
#include "drive/port_library.h"
#include "drive/geometry.h"
#include "drive/status_port.h"
#include "sky/clock.h"
#include "sky/conversions.h"
#include "sky/horizontal.h"
#include "sky/numeric.h"
#include "sky/sidereal.h"

namespace app {

namespace {

// The user's decimal separator as one character; a separator outside ASCII
// falls back to the point, which is what the boxes then accept.
char SeparatorOf(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  if (point.size() == 1 && point[0].unicode() < 128) return static_cast<char>(point[0].unicode());
  return '.';
}

QString Digits(int value) { return QString::number(value); }

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// What the operator calls the boxes the sky section reads, in their order.
constexpr const char* kSkyBoxLabels[sky::kSkyFieldCount] = {
    "długość, stopnie",      "długość, minuty",     "długość, sekundy",      "szerokość, stopnie",
    "szerokość, minuty",     "szerokość, sekundy",  "rektascensja, godziny", "rektascensja, minuty",
    "rektascensja, sekundy", "deklinacja, stopnie", "deklinacja, minuty",    "deklinacja, sekundy",
};

}  // namespace

// Construction just connects the handlers; the port is not opened and nothing is calculated until
// StartUp.
Controller::Controller(drive::PortLibrary& port, sky::Clock& clock, QLocale locale)
    : port_(port), clock_(clock), decimalSeparator_(SeparatorOf(locale)) {
  WireHandlers();
}

void Controller::WireHandlers() {
  Controls& c = controls_;
  Mirror(c.VScroll1, c.L1);
  Mirror(c.VScroll2, c.L2);
  Mirror(c.VScroll3, c.L3);
  Mirror(c.VScroll4, c.W1);
  Mirror(c.VScroll5, c.W2);
  Mirror(c.VScroll6, c.W3);
  Mirror(c.VScroll7, c.RA1);
  Mirror(c.VScroll8, c.RA2);
  Mirror(c.VScroll9, c.RA3);
  Mirror(c.VScroll10, c.De1);
  Mirror(c.VScroll11, c.De2);
  Mirror(c.VScroll12, c.De3);
  // The Ra/Az ratios show at once; the Dec/Alt ones only at the next
  // recomputation, which rewrites all four boxes anyway.
  Mirror(c.VScroll13, c.Text4);
  Mirror(c.VScroll14, c.Text5);
  c.VScroll18.SetChangeHandler([this] { DeltaChanged(); });
  c.VScroll19.SetChangeHandler([this] { TrimChanged(); });
  c.VScroll15.SetChangeHandler([this] { PortChanged(); });
  c.Option1.SetClickHandler([this] { state_.mountType = 0; });
  c.Option2.SetClickHandler([this] { state_.mountType = 1; });
}

// One way only: the bar writes to the box, but typing in the box does not move the bar. The sky
// calculation reads the boxes, so typed text counts until the bar next changes. The handler keeps
// references to both controls, so they must stay at the same address for as long as it can be
// called.
void Controller::Mirror(ScrollBar& bar, TextBox& box) {
  bar.SetChangeHandler([&bar, &box] { box.SetText(Digits(bar.value())); });
}

void Controller::DeltaChanged() {
  const ScrollBar& bar = controls_.VScroll18;
  controls_.Text19.SetText(Digits(bar.value()));
  state_.steps.stepDelay = static_cast<int16_t>(bar.value());  // the bar holds 1..5000
}

// The gain is stored at once but reaches the sidereal time at the next recalculation. StartUp sets
// the nominal gain again, so a trim made before it is lost.
void Controller::TrimChanged() {
  const double gain = sky::SiderealGainForTrim(controls_.VScroll19.value());  // the bar holds 0..10000
  state_.constants.siderealGain = sky::Tagged::Float64(gain);
  controls_.Text18.SetText(ShowDouble(gain));
}

void Controller::PortChanged() {
  // Both addresses, the selector and the name come from one row, so the state, the box and the
  // port library change together. The new status port is first read at the next tick.
  const drive::PortTableRow& row = drive::PortRow(static_cast<int16_t>(controls_.VScroll15.value()));
  state_.port.statusPort = sky::Tagged::Int16(static_cast<int16_t>(row.statusPort));
  state_.port.dataPort = sky::Tagged::Int16(static_cast<int16_t>(row.dataPort));
  state_.port.portSelect = row.portSelect;
  controls_.Text13.SetText(QString::fromLatin1(row.portName));
  port_.SelectPort(row.portSelect);
}

QString Controller::ShowDouble(double value) const {
  return QString::fromStdString(sky::ShowDouble(value, decimalSeparator_));
}

void Controller::UpdateMessage() {
  // The operator's own typing first: that is what they are looking at.
  QString text = inputProblem_;
  if (!portProblem_.isEmpty()) text = text.isEmpty() ? portProblem_ : text + QStringLiteral("; ") + portProblem_;
  // This runs at least twice a tick, so without the comparison a lasting problem would call the
  // hook again and again. The text is remembered even when no hook is set.
  if (text == lastMessage_) return;
  lastMessage_ = text;
  if (messageHook_) messageHook_(text);
}

void Controller::StartUp() {
  Controls& c = controls_;
  port_.Open();
  // The timer stays off until the constants are set and the first calculation is done; a tick
  // before that would work with constants not yet filled in. Its interval of 50 ms gives up to 20
  // ticks a second.
  c.Timer1.SetTimerEnabled(false);
  c.Timer1.SetIntervalMs(50);
  c.Text21.SetVisible(false);
  c.Command8.SetVisible(false);
  state_.constants.pi = sky::Tagged::Float64(sky::kPi);
  state_.constants.epochDate = sky::Tagged::Date(static_cast<double>(sky::kEpochDateSerial));
  state_.constants.secondsPerDay = sky::Tagged::Float64(sky::kSecondsPerDay);
  state_.constants.siderealGain = sky::Tagged::Float64(sky::kNominalSiderealGain);
  // The first results are shown without reading the status port, which waits for the first tick.
  Recalculate();
  UpdateHorizontal();
  c.Timer1.SetTimerEnabled(true);
}

void Controller::ShutDown() {
  // A second call does nothing, so the port is closed once even if several ways of leaving the
  // program end here.
  if (shutDownDone_) return;
  shutDownDone_ = true;
  // The timer stops before the port closes, so that no later tick tries to read a closed port.
  controls_.Timer1.SetTimerEnabled(false);
  port_.Close();
}

void Controller::ControlTick() {
  // A failed read does not end the tick: the message is set and the position is still recomputed,
  // so the display keeps following the clock.
  const bool read = drive::ReadStatusPort(port_, state_.port.statusPort, state_.port.driveDisabled);
  if (read) {
    // The first good read removes the port message, with no action from the operator.
    portProblem_.clear();
  } else if (state_.port.statusPort.isEmpty()) {
    portProblem_ = QStringLiteral("Nie wybrano portu: napęd wyłączony");
  } else {
    portProblem_ = QStringLiteral("Nie można odczytać portu: napęd wyłączony");
  }
  UpdateMessage();
  Recalculate();
  UpdateHorizontal();
}

// Does not cover the horizontal position: callers follow it with UpdateHorizontal, which needs the
// hour angle stored here.
void Controller::Recalculate() {
  RecalculateDrive();
  RecalculateSky();
}

void Controller::RecalculateDrive() {
  Controls& c = controls_;
  // The bars hold 1..32767, so each value fits its 16-bit place.
  const drive::GearRatios ratios{
      .mechRatioRaAz = static_cast<int16_t>(c.VScroll13.value()),
      .elecRatioRaAz = static_cast<int16_t>(c.VScroll14.value()),
      .mechRatioDecAlt = static_cast<int16_t>(c.VScroll16.value()),
      .elecRatioDecAlt = static_cast<int16_t>(c.VScroll17.value()),
  };
  // Runs at every tick, so ratio bars without a handler of their own still take effect by the next
  // one. The texts overwrite whatever the boxes held, including digits mirrored from a bar.
  state_.geometry = drive::ComputeDriveGeometry(ratios);
  const drive::DriveGeometryTexts texts = drive::ShowDriveGeometry(state_.geometry, decimalSeparator_);
  c.Text4.SetText(Text(texts.mechRatioRaAz));
  c.Text5.SetText(Text(texts.elecRatioRaAz));
  c.Text14.SetText(Text(texts.mechRatioDecAlt));
  c.Text15.SetText(Text(texts.elecRatioDecAlt));
  c.Text11.SetText(Text(texts.totalRatioRaAz));
  c.Text16.SetText(Text(texts.totalRatioDecAlt));
  c.Text12.SetText(Text(texts.stepArcsecRaAz));
  c.Text17.SetText(Text(texts.stepArcsecDecAlt));
}

// Works in two stages: read and compute into local values first, then store and show them. A
// failure in the first stage leaves the earlier position and the result boxes as they were, so
// values from two different moments are never mixed.
void Controller::RecalculateSky() {
  Controls& c = controls_;
  // The order is shared with kSkyBoxLabels and with the indices used below for longitude,
  // latitude, right ascension and declination. Moving one entry alone would name the wrong box in
  // the message or feed a number to the wrong quantity.
  TextBox* const boxes[sky::kSkyFieldCount] = {&c.L1,  &c.L2,  &c.L3,  &c.W1,  &c.W2,  &c.W3,
                                               &c.RA1, &c.RA2, &c.RA3, &c.De1, &c.De2, &c.De3};
  // A box that holds a number holds ASCII digits, signs and separators, so
  // its UTF-8 bytes read as they show.
  std::string texts[sky::kSkyFieldCount];
  for (std::size_t i = 0; i < sky::kSkyFieldCount; ++i) texts[i] = boxes[i]->text().toStdString();
  const sky::SkyTexts skyTexts{
      .longitude = {texts[0], texts[1], texts[2]},
      .latitude = {texts[3], texts[4], texts[5]},
      .rightAscension = {texts[6], texts[7], texts[8]},
      .declination = {texts[9], texts[10], texts[11]},
  };
  const sky::SkyTextsRead read = sky::ReadSkyTexts(skyTexts, decimalSeparator_);
  QStringList unreadable;
  for (std::size_t i = 0; i < sky::kSkyFieldCount; ++i) {
    // Set for every box on each pass, false as well as true, so a corrected box loses its mark at
    // the next tick.
    boxes[i]->SetMarked(read.unreadable[i]);
    if (read.unreadable[i]) {
      unreadable << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(kSkyBoxLabels[i]),
                                                  QString::fromStdString(boxes[i]->name()));
    }
  }

  // Stays empty either when the texts gave no values or when the calculation itself gave no
  // result; the messages below tell the two apart by whether any box was listed as unreadable.
  std::optional<sky::SkyOutputs> out;
  if (read.values) {
    const sky::SkyConstants constants{
        .epochDate = state_.constants.epochDate.value(),
        .secondsPerDay = state_.constants.secondsPerDay.value(),
        .siderealGain = state_.constants.siderealGain.value(),
    };
    out = sky::ComputeSky(*read.values, clock_.Now(), static_cast<int16_t>(c.Check1.value()), constants);
  }
  // Also true when every box was readable but no result came out, so UpdateHorizontal holds back
  // in both cases.
  inputsUnreadable_ = !out.has_value();
  if (!unreadable.isEmpty()) {
    inputProblem_ = QStringLiteral("Nie jest liczbą: %1; obliczenia wstrzymane").arg(unreadable.join(", "));
  } else if (!out) {
    inputProblem_ = QStringLiteral("Czas gwiazdowy poza zakresem: obliczenia wstrzymane");
  } else {
    inputProblem_.clear();
  }
  UpdateMessage();
  // Leaves only after the message is updated, so the operator learns why the figures have stopped.
  if (!out) return;

  sky::SkyPosition& p = state_.sky;
  p.longitudeSeconds = sky::Tagged::Float64(out->longitudeSeconds);
  p.latitude = sky::Tagged::Float64(out->latitude);
  p.rightAscension = sky::Tagged::Float64(out->rightAscension);
  p.declination = sky::Tagged::Float64(out->declination);
  p.clockSeconds = out->clockSeconds;
  p.summerTime = sky::Tagged::Int16(out->summerTime);
  p.localSiderealTime = out->localSiderealTime;
  p.hourAngleSeconds = sky::Tagged::Float64(out->hourAngleSeconds);
  p.hourAngle = sky::Tagged::Float64(out->hourAngle);
  p.dms = {sky::Tagged::Float64(out->hourAngleTriple.hours), sky::Tagged::Float64(out->hourAngleTriple.minutes),
           sky::Tagged::Float64(out->hourAngleTriple.seconds)};

  const sky::SkyBoxTexts shown = sky::ShowSkyBoxes(*out, decimalSeparator_);
  c.Text1.SetText(Text(shown.siderealHours));
  c.Text2.SetText(Text(shown.siderealMinutes));
  c.Text3.SetText(Text(shown.siderealSeconds));
  c.Text6.SetText(Text(shown.hourAngleHours));
  c.Text7.SetText(Text(shown.hourAngleMinutes));
  c.Text8.SetText(Text(shown.hourAngleSeconds));
}

// Takes latitude, declination and hour angle from state_, not from the boxes, so it must run after
// RecalculateSky in the same pass; run before it, it would show the position of the previous tick.
void Controller::UpdateHorizontal() {
  if (inputsUnreadable_) return;  // the last good position stays
  Controls& c = controls_;
  sky::SkyPosition& p = state_.sky;
  const sky::HorizontalPosition h =
      sky::ComputeHorizontal(p.latitude.value(), p.declination.value(), p.hourAngle.value());
  p.targetAltitude = sky::Tagged::Float64(h.targetAltitude);
  p.targetAzimuth = sky::Tagged::Float64(h.targetAzimuth);
  const sky::HorizontalBoxTexts shown = sky::ShowHorizontalBoxes(h, decimalSeparator_);
  c.AZ1.SetText(Text(shown.altitudeDegrees));
  c.AZ2.SetText(Text(shown.altitudeMinutes));
  c.AZ3.SetText(Text(shown.altitudeSeconds));
  c.WY1.SetText(Text(shown.azimuthDegrees));
  c.WY2.SetText(Text(shown.azimuthMinutes));
  c.WY3.SetText(Text(shown.azimuthSeconds));
}

}  // namespace app
