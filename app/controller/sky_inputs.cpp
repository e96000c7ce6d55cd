#include "app/controller/sky_inputs.h"

#include "sky/clock.h"
#include "sky/numeric.h"

#include <cmath>
#include <cstdlib>

namespace app {

namespace {

// A whole number as the window shows a range: a true minus sign.
QString RangeEnd(int value) {
  return value < 0 ? QStringLiteral("\u2212") + QString::number(-value) : QString::number(value);
}

QString AllowedRange(const ScrollBar& bar) {
  return QStringLiteral("dozwolone %1..%2").arg(RangeEnd(bar.minimum()), RangeEnd(bar.maximum()));
}

}  // namespace

std::array<SkyInputs::Box, 12> SkyInputs::Boxes() const {
  Controls& c = controls_;
  return {{
      {&c.longitudeDegrees(), &c.longitudeDegreesBar(), "długość, stopnie"},
      {&c.longitudeMinutes(), &c.longitudeMinutesBar(), "długość, minuty"},
      {&c.longitudeSeconds(), &c.longitudeSecondsBar(), "długość, sekundy"},
      {&c.latitudeDegrees(), &c.latitudeDegreesBar(), "szerokość, stopnie"},
      {&c.latitudeMinutes(), &c.latitudeMinutesBar(), "szerokość, minuty"},
      {&c.latitudeSeconds(), &c.latitudeSecondsBar(), "szerokość, sekundy"},
      {&c.raHours(), &c.raHoursBar(), "rektascensja, godziny"},
      {&c.raMinutes(), &c.raMinutesBar(), "rektascensja, minuty"},
      {&c.raSeconds(), &c.raSecondsBar(), "rektascensja, sekundy"},
      {&c.decDegrees(), &c.decDegreesBar(), "deklinacja, stopnie"},
      {&c.decMinutes(), &c.decMinutesBar(), "deklinacja, minuty"},
      {&c.decSeconds(), &c.decSecondsBar(), "deklinacja, sekundy"},
  }};
}

void SkyInputs::Enter(TextBox& box, ScrollBar& bar, const QString& text) const {
  box.StopEditing();  // the box now holds a whole value, not the operator's half-typed one
  box.SetText(text);
  const std::optional<double> number = sky::ReadNumber(text.toStdString(), decimalSeparator_);
  if (!number) return;
  const int16_t value = sky::StoreInt16Clamped(*number);
  if (bar.InRange(value)) {
    bar.SetValue(value);
  } else {
    bar.SetValueQuietly(value < bar.minimum() ? bar.minimum() : bar.maximum());
  }
}

SkyInputs::Reading SkyInputs::ReadBox(std::size_t index) const {
  const Box b = Boxes()[index];
  // A box that holds a number holds ASCII digits, signs and separators, so
  // its UTF-8 bytes read as they show.
  const std::optional<double> number = sky::ReadNumber(b.box->text().toStdString(), decimalSeparator_);
  // A seconds box holds the whole seconds of its bar and a fraction of the
  // last one: 59.5 is in range where the bar ends at 59.
  const bool seconds = index % 3 == 2;
  const double ranged = number && seconds ? std::trunc(*number) : number.value_or(0.0);
  if (!number) return {std::nullopt, Problem::NotANumber};
  if (ranged < b.bar->minimum() || ranged > b.bar->maximum()) return {std::nullopt, Problem::OutOfRange};
  return {number, Problem::None};
}

SkyInputs::Read SkyInputs::ReadAll() const {
  Read read;
  double values[12] = {};
  bool good[12] = {};
  const std::array<Box, 12> boxes = Boxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    const Reading reading = ReadBox(i);
    auto name = [&b] {
      return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(b.label), QString::fromStdString(b.box->name()));
    };
    if (reading.problem == Problem::NotANumber) {
      b.box->SetMarked(true, QStringLiteral("Nie jest liczbą"));
      read.problems << QStringLiteral("nie jest liczbą: %1").arg(name());
    } else if (reading.problem == Problem::OutOfRange) {
      b.box->SetMarked(true, QStringLiteral("Poza zakresem: %1").arg(AllowedRange(*b.bar)));
      read.problems
          << QStringLiteral("poza zakresem: %1 = %2, %3").arg(name(), b.box->text().trimmed(), AllowedRange(*b.bar));
    } else {
      b.box->SetMarked(false);
      values[i] = *reading.value;
      good[i] = true;
    }
  }
  sky::Triple* const triples[4] = {&read.longitude, &read.latitude, &read.rightAscension, &read.declination};
  bool* const triplesGood[4] = {&read.longitudeGood, &read.latitudeGood, &read.rightAscensionGood,
                                &read.declinationGood};
  for (int t = 0; t < 4; ++t) {
    *triples[t] = {values[3 * t], values[3 * t + 1], values[3 * t + 2]};
    *triplesGood[t] = good[3 * t] && good[3 * t + 1] && good[3 * t + 2];
  }
  return read;
}

std::optional<SkyInputs::Place> SkyInputs::PlaceNow() const {
  double values[6] = {};
  for (std::size_t i = 0; i < 6; ++i) {
    const Reading reading = ReadBox(i);
    if (!reading.value) return std::nullopt;
    values[i] = *reading.value;
  }
  return Place{{values[0], values[1], values[2]}, {values[3], values[4], values[5]}};
}

void SkyInputs::WireEditing() const {
  // The program reads what is typed into the twelve boxes only; every other
  // box is a caption or shows what the program computed.
  for (Control* control : controls_.all()) {
    if (auto* box = dynamic_cast<TextBox*>(control)) box->SetLocked(true);
  }
  const std::array<Box, 12> boxes = Boxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    const bool object = i >= 6;
    b.box->SetLocked(false);
    b.box->SetEditingFinishedHandler([this, box = b.box, bar = b.bar, object] {
      EditingFinished(*box, *bar);
      if (object && objectEdited_) objectEdited_(box->enterPressed());
    });
  }
}

void SkyInputs::EditingFinished(const TextBox& box, ScrollBar& bar) const {
  const std::optional<double> number = sky::ReadNumber(box.text().toStdString(), decimalSeparator_);
  if (!number || *number != std::floor(*number) || *number < bar.minimum() || *number > bar.maximum()) return;
  bar.SetValueQuietly(static_cast<int>(*number));
}

namespace {

// The program takes the PC's clock as Polish civil time: UT + 1 h, and 1 h
// more while "Czas Letni" is ticked.
constexpr int kPolishStandardOffsetSeconds = 3600;

}  // namespace

// A zone that is Polish time but for summer time says so here; any other
// zone gets the time-zone message instead, which tells the whole difference.
QString SkyInputs::SummerTimeProblem() const {
  const std::optional<bool> inForce = clock_.SummerTimeInForce();
  if (!inForce) return {};
  const bool ticked = controls_.summerTime().value() >= 1;  // grayed counts as ticked
  if (ticked == *inForce) return {};
  const std::optional<int> offset = clock_.UtcOffsetSeconds();
  if (offset && *offset - (*inForce ? 3600 : 0) != kPolishStandardOffsetSeconds) return {};
  return QStringLiteral("Czas Letni nie zgadza się z zegarem systemu");
}

QString SkyInputs::TimeZoneProblem() const {
  const std::optional<int> offset = clock_.UtcOffsetSeconds();
  if (!offset) return {};
  const bool ticked = controls_.summerTime().value() >= 1;
  const int assumed = kPolishStandardOffsetSeconds + (ticked ? 3600 : 0);
  if (*offset == assumed) return {};
  if (!SummerTimeProblem().isEmpty()) return {};  // only the box is wrong
  const auto hours = [this](int seconds) {
    const QString magnitude = QString::fromStdString(sky::ShowDouble(std::abs(seconds) / 3600.0, decimalSeparator_));
    return (seconds < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) + magnitude + QStringLiteral(" h");
  };
  return QStringLiteral(
             "Strefa czasowa systemu to UT%1, a program przyjmuje UT%2 (czas polski%3): "
             "zegar różni się o %4; ustaw strefę Europe/Warsaw")
      .arg(hours(*offset), hours(assumed), ticked ? QStringLiteral(" letni") : QString(), hours(*offset - assumed));
}

}  // namespace app
