// The sky section of the controller: drive geometry, sidereal time and hour
// angle, altitude and azimuth, from the boxes of the window and the clock.

#include "app/controller.h"

#include "drive/geometry.h"
#include "sky/clock.h"
#include "sky/conversions.h"
#include "sky/horizontal.h"
#include "sky/numeric.h"
#include "sky/sidereal.h"

namespace app {

namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// What the operator calls the boxes the sky section reads, in their order.
constexpr const char* kSkyBoxLabels[sky::kSkyFieldCount] = {
    "długość, stopnie",      "długość, minuty",     "długość, sekundy",      "szerokość, stopnie",
    "szerokość, minuty",     "szerokość, sekundy",  "rektascensja, godziny", "rektascensja, minuty",
    "rektascensja, sekundy", "deklinacja, stopnie", "deklinacja, minuty",    "deklinacja, sekundy",
};

}  // namespace

void Controller::Recalculate() {
  RecalculateDrive();
  RecalculateSky();
}

// Takes the four ratios from the scroll bars, not from the text boxes beside them, stores the
// geometry in the state and then writes the boxes from that stored result, so the display and the
// state come from one computation.
void Controller::RecalculateDrive() {
  Controls& c = controls_;
  // The bars hold 1..32767, so each value fits its 16-bit place.
  const drive::GearRatios ratios{
      .mechRatioRaAz = static_cast<int16_t>(c.VScroll13.value()),
      .elecRatioRaAz = static_cast<int16_t>(c.VScroll14.value()),
      .mechRatioDecAlt = static_cast<int16_t>(c.VScroll16.value()),
      .elecRatioDecAlt = static_cast<int16_t>(c.VScroll17.value()),
  };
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

// Reads the twelve coordinate boxes, computes sidereal time and hour angle for the present clock,
// and stores them in the state only when everything succeeded. UpdateHorizontal works from the
// latitude, declination and hour angle stored here, so it has to run after this to follow a
// change.
void Controller::RecalculateSky() {
  Controls& c = controls_;
  // The order is shared with kSkyBoxLabels, read.unreadable and the groups of three below. Index
  // 3, for example, is W1, the first latitude text and the label for latitude degrees; moving one
  // entry means moving it in all of them.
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
  // Every box is visited, good or bad, so a corrected box loses its mark and the message names all
  // the bad ones at once. If only W2 fails, index 4 is marked and the list reads "szerokość,
  // minuty (W2)".
  for (std::size_t i = 0; i < sky::kSkyFieldCount; ++i) {
    boxes[i]->SetMarked(read.unreadable[i]);
    if (read.unreadable[i]) {
      unreadable << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(kSkyBoxLabels[i]),
                                                  QString::fromStdString(boxes[i]->name()));
    }
  }

  std::optional<sky::SkyOutputs> out;
  if (read.values) {
    const sky::SkyConstants constants{
        .epochDate = state_.constants.epochDate.value(),
        .secondsPerDay = state_.constants.secondsPerDay.value(),
        .siderealGain = state_.constants.siderealGain.value(),
    };
    out = sky::ComputeSky(*read.values, clock_.Now(), static_cast<int16_t>(c.Check1.value()), constants);
  }
  // Taken from the result and not from the boxes, because readable boxes can still give no result.
  // Either failure then makes UpdateHorizontal keep its last position too.
  inputsUnreadable_ = !out.has_value();
  // Unreadable boxes are reported first; the sidereal time message is left for the case where all
  // boxes were read but the computation gave nothing.
  if (!unreadable.isEmpty()) {
    inputProblem_ = QStringLiteral("Nie jest liczbą: %1; obliczenia wstrzymane").arg(unreadable.join(", "));
  } else if (!out) {
    inputProblem_ = QStringLiteral("Czas gwiazdowy poza zakresem: obliczenia wstrzymane");
  } else {
    inputProblem_.clear();
  }
  // Runs before the return below, so a failure is passed on as well as its clearing.
  UpdateMessage();
  // On failure the sky state and the time boxes keep the values of the last good pass.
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

  // The boxes are written from the same result as the state, not from a second reading of the
  // clock, so both show one moment.
  const sky::SkyBoxTexts shown = sky::ShowSkyBoxes(*out, decimalSeparator_);
  c.Text1.SetText(Text(shown.siderealHours));
  c.Text2.SetText(Text(shown.siderealMinutes));
  c.Text3.SetText(Text(shown.siderealSeconds));
  c.Text6.SetText(Text(shown.hourAngleHours));
  c.Text7.SetText(Text(shown.hourAngleMinutes));
  c.Text8.SetText(Text(shown.hourAngleSeconds));
}

// Derives altitude and azimuth from the latitude, declination and hour angle held in the state,
// stores them as the target's place and shows them in degrees, minutes and seconds.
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
