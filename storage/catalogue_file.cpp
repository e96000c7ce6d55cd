/*
 * Cuts dane.dat into lines and decodes each as one text item, seven to an object, and writes such
 * texts back one per line.
 */
#include "storage/catalogue_file.h"

#include "storage/line_items.h"

#include <algorithm>

namespace storage {

CatalogueRead ParseCatalogue(std::string_view bytes, std::optional<int> objectTotal) {
  const std::vector<std::string_view> lines = SplitLines(bytes);
  CatalogueRead read;
  read.linesInFile = static_cast<int>(lines.size());
  read.linesToLastText = read.linesInFile;
  while (read.linesToLastText > 0 && TrimSpaces(lines[read.linesToLastText - 1]).empty()) --read.linesToLastText;
  int wanted = std::min(read.WholeObjectsInFile(), kCatalogueCapacity);
  // The lower of the two counts wins: 20 lines hold 2 whole objects, so a total of 5 gives 2, a
  // total of 1 gives 1 and a negative one gives 0.
  if (objectTotal) wanted = std::clamp(*objectTotal, 0, wanted);
  read.objects = wanted;
  read.texts.reserve(static_cast<std::size_t>(wanted) * kTextsPerObject);
  for (int i = 0; i < wanted * kTextsPerObject; ++i) read.texts.push_back(ReadTextItem(lines[i]));
  return read;
}

std::string FormatCatalogue(const std::vector<std::string>& texts) {
  std::vector<std::string> lines;
  lines.reserve(texts.size());
  for (const std::string& text : texts) lines.push_back(FormatTextItem(text));
  return JoinLines(lines);
}

}  // namespace storage
