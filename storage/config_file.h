#pragma once
// orbitrak.conf: the program's own settings that tel.dat has no line for
// (tel.dat keeps its 23 lines, which other machines read too). It lives in
// the user's config folder ($XDG_CONFIG_HOME/orbitrak/orbitrak.conf,
// "~/.config/orbitrak/orbitrak.conf" when unset) as QSettings' INI text,
// replaced atomically on every save. Keys the program does not know are
// kept as they are.
//
// Each setting is a whole number with a key, a range and a default. To add
// one, give it a ConfigKey below and read and write it where the controller
// loads and saves the settings.

#include "storage/data_files.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <map>
#include <string>

namespace storage {

inline constexpr char kConfigFileName[] = "orbitrak.conf";
// A handful of keys: anything larger is damaged beyond that.
inline constexpr std::size_t kConfigFileMaxBytes = 64 * 1024;

struct ConfigKey {
  const char* key;  // "group/name"
  int minimum;
  int maximum;
  int defaultValue;
};

// The state of the reversal box Check2 ("Odwrotna"): 0 clear, 1 ticked, 2 grayed.
inline constexpr ConfigKey kReverseDecAlt{"drive/reverseDecAlt", 0, 2, 0};

// Refraction of the targets ("Refrakcja"): 0 off, 1 on; and the air it is
// computed for, hPa and degrees C.
inline constexpr ConfigKey kRefraction{"align/refraction", 0, 1, 1};
inline constexpr ConfigKey kPressureHpa{"align/pressureHpa", 300, 1100, 1010};
inline constexpr ConfigKey kTemperatureC{"align/temperatureC", -40, 45, 10};

// Both axes stepping in one sweep (1) or one after the other (0), and the
// start and stop ramp's length in steps.
inline constexpr ConfigKey kAxesTogether{"drive/axesTogether", 0, 1, 0};
inline constexpr ConfigKey kRampSteps{"drive/rampSteps", 496, 20000, 496};

// The park position of each mount kind, as axis angles in arc-seconds:
// equatorial, hour angle and declination (the tube at the pole, over the
// meridian); alt-azimuth, azimuth and altitude (level, facing north). The
// Ra/Az angle is the axis's reading, up to one and a half turns either way.
inline constexpr ConfigKey kParkEquatorialRaAz{"park/equatorialHourAngleArcsec", -1944000, 1944000, 0};
inline constexpr ConfigKey kParkEquatorialDecAlt{"park/equatorialDeclinationArcsec", -324000, 324000, 324000};
inline constexpr ConfigKey kParkAltAzRaAz{"park/altAzAzimuthArcsec", -1944000, 1944000, 0};
inline constexpr ConfigKey kParkAltAzDecAlt{"park/altAzAltitudeArcsec", -324000, 324000, 0};
// How far the Ra/Az axis may turn either way from where it started (the
// cable wrap), degrees; 0: no limit (slip rings), and 1..179 count as 180.
inline constexpr ConfigKey kCableWrapDegrees{"limits/cableWrapDegrees", 0, 540, 270};
// The lowest altitude a slew or tracking may reach, arc-minutes (-5 to 60
// degrees).
inline constexpr ConfigKey kLowestAltitudeArcmin{"limits/lowestAltitudeArcmin", -300, 3600, 0};
// Equatorial mounts: how far east and west of the meridian the tube may
// point, minutes of hour angle (720: no limit).
inline constexpr ConfigKey kHourAngleEastMinutes{"limits/hourAngleEastMinutes", 0, 720, 720};
inline constexpr ConfigKey kHourAngleWestMinutes{"limits/hourAngleWestMinutes", 0, 720, 720};
// The guide pulses' rate, hundredths of the sidereal rate.
inline constexpr ConfigKey kGuideRateHundredths{"guide/rateHundredths", 10, 100, 50};
// Every key the program reads.
// The German equatorial mount ("niemiecki", refining the equatorial mount
// type): 0 a fork, 1 German; the flip's minutes of hour angle past the
// meridian; 1 "bez przerzutu" (no flip: tracking stops at the limit); the
// counterweight's limit above horizontal, degrees.
inline constexpr ConfigKey kGermanMount{"mount/german", 0, 1, 0};
inline constexpr ConfigKey kFlipMinutes{"mount/flipMinutes", 0, 60, 10};
inline constexpr ConfigKey kNoFlip{"mount/noFlip", 0, 1, 0};
inline constexpr ConfigKey kCounterweightLimitDeg{"mount/counterweightLimitDeg", 0, 30, 15};

inline constexpr const ConfigKey* kConfigKeys[] = {
    &kReverseDecAlt,        &kRefraction,           &kPressureHpa,
    &kTemperatureC,         &kAxesTogether,         &kRampSteps,
    &kParkEquatorialRaAz,   &kParkEquatorialDecAlt, &kParkAltAzRaAz,
    &kParkAltAzDecAlt,      &kCableWrapDegrees,     &kLowestAltitudeArcmin,
    &kHourAngleEastMinutes, &kHourAngleWestMinutes, &kGuideRateHundredths,
    &kGermanMount,          &kFlipMinutes,          &kNoFlip,
    &kCounterweightLimitDeg};

// The keys and values of one group of the file as written (the [port]
// group's backends and lines), empty when the file or the group is missing
// or the file cannot be read as INI text.
std::map<std::string, std::string> ReadConfigGroup(const QString& path, const QString& group);

// $XDG_CONFIG_HOME/<application name>/orbitrak.conf.
QString DefaultConfigPath();

class ConfigFile {
 public:
  void SetPath(const QString& path) { path_ = path; }
  const QString& path() const { return path_; }

  // Reads the file. Missing: every key its default. Unreadable (not a
  // regular file, no access): every key its default, and *error says why.
  // Read but no INI text (binary bytes, lines of neither "[group]" nor
  // "key=value", larger than kConfigFileMaxBytes): every key its default,
  // damage() says what is wrong and the next save writes a new file
  // instead of keeping any of it. A key missing or outside its range takes
  // its default; one that was there but could not be used is named in
  // unusableKeys().
  FileBytes::Status Load(QString* error);
  const QStringList& unusableKeys() const { return unusableKeys_; }
  const QString& damage() const { return damage_; }

  // The value read or set last, else the key's default.
  int Value(const ConfigKey& key) const;
  // Held to the key's range.
  void SetValue(const ConfigKey& key, int value);

  // Writes every value held into the text read, creating the folder when
  // missing; nothing is written when the file holds them already. false
  // with the reason when it cannot.
  bool Save(QString* error);

 private:
  QString path_;
  std::map<std::string, int> values_;
  QStringList unusableKeys_;
  QString damage_;
  std::string text_;  // the file as read or saved last, the base of the next save
};

}  // namespace storage
