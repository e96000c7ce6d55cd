#pragma once
// dane.dat, the object catalogue: seven lines per object (name, right
// ascension hours, minutes, seconds, declination degrees, minutes, seconds),
// one text item each, in the catalogue's order; no count, no header. Plain
// bytes in and out (Windows-1250 texts).

#include "storage/settings_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

inline constexpr int kTextsPerObject = 7;
// The most dane.dat is read of: a full catalogue with room for long lines
// (160 bytes each; a name is rarely a tenth of that).
inline constexpr std::size_t kCatalogueFileMaxBytes = std::size_t{kCatalogueCapacity} * kTextsPerObject * 160;

struct CatalogueRead {
  std::vector<std::string> texts;  // 7 x objects texts, as read
  int objects = 0;                 // objects read
  int linesInFile = 0;             // every line the file has
  int linesToLastText = 0;         // the lines up to the last one that holds more than spaces
  // Whole objects the file holds (its lines / 7, rounded down).
  int WholeObjectsInFile() const { return linesInFile / kTextsPerObject; }
};

// Reads objectTotal objects from the top of the file, or as many whole ones
// as it holds when it holds fewer. Without a total: every whole object the
// file holds. Never more than kCatalogueCapacity.
CatalogueRead ParseCatalogue(std::string_view bytes, std::optional<int> objectTotal);

// The texts, one item per line, each ended by CR LF; none gives an empty file.
std::string FormatCatalogue(const std::vector<std::string>& texts);

}  // namespace storage
