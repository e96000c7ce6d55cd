#pragma once
// tel.dat, the settings file: 23 lines, one item each, known by position.
// Plain bytes in and out (texts are Windows-1250 bytes); the controller
// decodes and encodes the texts and places the file.
//
//  1-3   longitude degrees, minutes, seconds   text    0..359, 0..59, 0..59
//  4-6   latitude                              text    -89..89, -59..59, -59..59
//  7-9   right ascension hours, min, s         text    0..23, 0..59, 0..59
// 10-12  declination                           text    -89..89, -59..59, -59..59
// 13     daylight saving (check box state)     number  0..2
// 14-17  mechanical and electronic ratios      text    1..32767 each
//        (Ra/Az mechanical, Ra/Az electronic, Dec/Alt mechanical, Dec/Alt electronic)
// 18     port: 0 = LPT1, any other = LPT2      number  -32768..32767
// 19     number of catalogue objects           number  0..1428
// 20     text of the object box                text    any
// 21     "Delta" step delay                    number  1..5000
// 22     mount type: 0 = Alt/Az, 1 = Ra/Dec    number  0..1
// 23     sidereal trim                         number  0..10000

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

inline constexpr int kSettingsLines = 23;
inline constexpr int kCatalogueCapacity = 1428;  // objects a catalogue can hold
// The most tel.dat is read of: 23 lines, each with room for a long text.
inline constexpr std::size_t kSettingsFileMaxBytes = 64 * 1024;

// What SaveSettings writes: the box texts as the boxes hold them, the
// numbers from their variables.
struct SettingsRecord {
  std::array<std::string, 12> coordinates;  // lines 1-12
  int16_t summerTime = 0;                   // line 13
  std::array<std::string, 4> ratios;        // lines 14-17
  int16_t portSelect = 0;                   // line 18
  int32_t objectCount = 0;                  // line 19
  std::string objectText;                   // line 20
  int16_t stepDelay = 0;                    // line 21
  int16_t mountType = 0;                    // line 22
  int16_t trim = 0;                         // line 23
};

// The 23 lines, each ended by CR LF.
std::string FormatSettings(const SettingsRecord& record);

// What reading gives, every value inside its line's range.
struct SettingsValues {
  std::array<int16_t, 12> coordinates{};  // lines 1-12
  int16_t summerTime = 0;                 // line 13
  std::array<int16_t, 4> ratios{};        // lines 14-17
  int16_t portSelect = 0;                 // line 18
  int16_t objectCount = 0;                // line 19
  std::string objectText;                 // line 20
  int16_t stepDelay = 0;                  // line 21
  int16_t mountType = 0;                  // line 22
  int16_t trim = 0;                       // line 23
};

// What a first-time observer starts from: 21° 0' 0" E, 52° 14' 0" N, the
// object at 0, no summer time, ratios 144 (a 144-tooth worm) and 3200
// (200-step motor at 1/16 microstepping) on both axes, LPT1, no objects,
// "Obiekt", "Delta" 5000, Alt/Az, trim 5000.
SettingsValues DefaultSettings();

// The record that writes the given values (the texts as their numbers).
SettingsRecord RecordOf(const SettingsValues& values);

struct SettingsRead {
  SettingsValues values;           // each unusable line holds its default
  std::vector<int> unusableLines;  // 1-based, ascending: missing, unreadable or out of range
  // Lines 1-12 (box texts) that hold a number outside their range, as the
  // operator may have typed and saved it: by line, the text item as read.
  // Such a line is not unusable; its value holds the default.
  std::map<int, std::string> outOfRangeTexts;
  bool LineUsable(int line) const;
};

// Reads the 23 items. A number is read from its text item (decimals rounded
// to whole, halves to even) and must fit 16 bits and its line's range; on
// lines 1-12 one that does not is kept as text (outOfRangeTexts).
// Lines past the 23rd are not read.
SettingsRead ParseSettings(std::string_view bytes);

// The range a number line holds (lines 1-19, 21-23); line 20 holds any text.
struct LineRange {
  int minimum;
  int maximum;
};
LineRange SettingsLineRange(int line);

}  // namespace storage
