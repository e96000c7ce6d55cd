#pragma once
// Settings and catalogue files for the controller's tests, built line by line.

#include "storage/catalogue_file.h"
#include "storage/line_items.h"
#include "storage/settings_file.h"
#include "window_fixture.h"

#include <string>
#include <vector>

// The 23 lines of tel.dat, without their ends.
inline std::vector<std::string> SettingsLines(const storage::SettingsValues& values = storage::DefaultSettings()) {
  const std::string bytes = storage::FormatSettings(storage::RecordOf(values));
  std::vector<std::string> lines;
  for (std::string_view line : storage::SplitLines(bytes)) lines.emplace_back(line);
  return lines;
}

inline std::string LinesFile(const std::vector<std::string>& lines) { return storage::JoinLines(lines); }

// One catalogue object: its name and six coordinate texts.
struct CatalogueObject {
  std::string name;
  std::vector<std::string> coordinates{"5", "35", "17", "-5", "23", "28"};
};

inline std::string CatalogueFile(const std::vector<CatalogueObject>& objects) {
  std::vector<std::string> texts;
  for (const CatalogueObject& o : objects) {
    texts.push_back(o.name);
    texts.insert(texts.end(), o.coordinates.begin(), o.coordinates.end());
  }
  return storage::FormatCatalogue(texts);
}

// A tel.dat with the given object count, a dane.dat with the given objects.
inline void WriteCatalogue(ControllerFixture& f, const std::vector<CatalogueObject>& objects, int count) {
  storage::SettingsValues v = storage::DefaultSettings();
  v.objectCount = static_cast<int16_t>(count);
  f.WriteFile("tel.dat", LinesFile(SettingsLines(v)));
  f.WriteFile("dane.dat", CatalogueFile(objects));
}

inline std::vector<std::string> FileLines(const ControllerFixture& f, const QString& name) {
  std::vector<std::string> lines;
  const std::string bytes = f.ReadFile(name);
  for (std::string_view line : storage::SplitLines(bytes)) lines.emplace_back(line);
  return lines;
}
