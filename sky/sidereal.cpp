#include "sky/sidereal.h"

namespace sky {

double SiderealGainForTrim(int trim) {
  const double offset = static_cast<double>(trim - 5000);
  return (offset / 40000 + 1) * kNominalSiderealGain;
}

SkyTextsRead ReadSkyTexts(const SkyTexts& texts, char decimalSeparator) {
  const TripleTexts* const triples[4] = {&texts.longitude, &texts.latitude, &texts.rightAscension, &texts.declination};
  SkyValues values;
  Triple* const targets[4] = {&values.longitude, &values.latitude, &values.rightAscension, &values.declination};
  SkyTextsRead read;
  for (int t = 0; t < 4; ++t) {
    const TripleRead triple = ReadTriple(*triples[t], decimalSeparator);
    *targets[t] = triple.value;
    for (int part = 0; part < 3; ++part) read.unreadable[t * 3 + part] = triple.unreadable[part];
  }
  if (read.unreadable.none()) read.values = values;
  return read;
}

float ZoneShift(int16_t summerTime) {
  const float hours = 1.0f + summerTime;
  return StoreFloat32(static_cast<double>(hours) * 3600);
}

float LocalMeanTime(const Tagged& clockSeconds, double longitudeSeconds, float zoneShift) {
  return StoreFloat32((clockSeconds.value() + longitudeSeconds) - zoneShift);
}

double LocalSiderealTime(float localMeanTime, double longitudeSeconds, double daysSinceEpoch,
                         const SkyConstants& constants) {
  const double meanTime = localMeanTime;
  const double universalTime = meanTime - longitudeSeconds;
  const double dayFraction = universalTime / constants.secondsPerDay;
  const double daysElapsed = daysSinceEpoch + dayFraction;
  const double gained = daysElapsed * constants.siderealGain;
  return (meanTime + gained) + constants.siderealTimeAtEpoch;
}

std::optional<Tagged> WrapSiderealTime(double localSiderealTime, double secondsPerDay) {
  if (!(localSiderealTime > secondsPerDay)) return Tagged::Float64(localSiderealTime);
  const std::optional<int32_t> wrapped = Remainder(localSiderealTime, secondsPerDay);
  if (!wrapped) return std::nullopt;
  return Tagged::Int32(*wrapped);
}

double HourAngleSeconds(const Tagged& localSiderealTime, double rightAscension, double secondsPerDay) {
  double h = localSiderealTime.value() - rightAscension;
  if (h < 0) h += secondsPerDay;
  if (h > secondsPerDay) h -= secondsPerDay;
  return h;
}

double HourAngleRadians(double hourAngleSeconds, double secondsPerDay) {
  return ((hourAngleSeconds / secondsPerDay) * 2) * kPi;
}

std::optional<SkyOutputs> ComputeSiderealTime(const Triple& longitude, const ClockReading& reading,
                                              int16_t summerTimeBox, const SkyConstants& constants) {
  SkyOutputs out;
  out.longitudeSeconds = LongitudeToSeconds(longitude.degreesOrHours, longitude.minutes, longitude.seconds);
  out.clockSeconds = ClockSeconds(reading);
  out.summerTime = summerTimeBox >= 1 ? 1 : summerTimeBox;
  out.localMeanTime = LocalMeanTime(out.clockSeconds, out.longitudeSeconds, ZoneShift(out.summerTime));
  out.daysSinceEpoch = static_cast<double>(DateSerial(reading.year, reading.month, reading.day)) - constants.epochDate;

  const double unwrapped = LocalSiderealTime(out.localMeanTime, out.longitudeSeconds, out.daysSinceEpoch, constants);
  const std::optional<Tagged> wrapped = WrapSiderealTime(unwrapped, constants.secondsPerDay);
  if (!wrapped) return std::nullopt;
  out.localSiderealTime = *wrapped;
  out.siderealTriple = SecondsToHms(out.localSiderealTime.value());
  return out;
}

void ComputeHourAngle(const Triple& rightAscension, double secondsPerDay, SkyOutputs& out) {
  out.rightAscension = HmsToSeconds(rightAscension.degreesOrHours, rightAscension.minutes, rightAscension.seconds);
  out.hourAngleSeconds = HourAngleSeconds(out.localSiderealTime, out.rightAscension, secondsPerDay);
  out.hourAngle = HourAngleRadians(out.hourAngleSeconds, secondsPerDay);
  out.hourAngleTriple = SecondsToHms(out.hourAngleSeconds);
}

std::optional<SkyOutputs> ComputeSky(const SkyValues& values, const ClockReading& reading, int16_t summerTimeBox,
                                     const SkyConstants& constants) {
  std::optional<SkyOutputs> out = ComputeSiderealTime(values.longitude, reading, summerTimeBox, constants);
  if (!out) return std::nullopt;
  out->latitude = DmsToRadians(values.latitude.degreesOrHours, values.latitude.minutes, values.latitude.seconds);
  out->declination =
      DmsToRadians(values.declination.degreesOrHours, values.declination.minutes, values.declination.seconds);
  ComputeHourAngle(values.rightAscension, constants.secondsPerDay, *out);
  return out;
}

SkyBoxTexts ShowSkyBoxes(const SkyOutputs& outputs, char decimalSeparator) {
  SkyBoxTexts texts;
  texts.siderealHours = ShowDouble(outputs.siderealTriple.hours, decimalSeparator);
  texts.siderealMinutes = ShowDouble(outputs.siderealTriple.minutes, decimalSeparator);
  texts.siderealSeconds = ShowDouble(outputs.siderealTriple.seconds, decimalSeparator);
  texts.hourAngleHours = ShowDouble(outputs.hourAngleTriple.hours, decimalSeparator);
  texts.hourAngleMinutes = ShowDouble(outputs.hourAngleTriple.minutes, decimalSeparator);
  texts.hourAngleSeconds = ShowDouble(outputs.hourAngleTriple.seconds, decimalSeparator);
  return texts;
}

}  // namespace sky
