#pragma once
// Reads the map drawing from the program's resources: its town marks (with
// the coordinates each was drawn for), its texts and the points of Poland's
// outline, in the drawing's units.

#include <QFile>
#include <QPointF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <vector>

inline void InitProgramResources() { Q_INIT_RESOURCE(assets); }

struct TownMark {
  QString name;
  double lat = 0, lon = 0;  // degrees, as the drawing states them
  QPointF centre;           // drawing units
};

// A text of the drawing as it is placed: its anchor point and how the text
// stands to it, in the drawing's units.
struct MapLabel {
  QString text;
  QPointF anchor;
  QString side;  // "start", "middle" or "end"
  int fontSize = 0;
  bool bold = false;
};

struct MapDrawing {
  QString viewBox;
  std::vector<TownMark> towns;
  QStringList texts;
  std::vector<MapLabel> labels;  // the same texts, placed
  std::vector<QPointF> outline;  // every point of Poland's outline
  bool ok = false;
};

// The drawing's frame and the open map's size in twips.
inline constexpr double kFrameWidth = 8536, kFrameHeight = 7520;
inline constexpr double kOpenWidthTwips = 6356, kOpenHeightTwips = 5600;

inline QPointF UnitsToTwips(QPointF units) {
  return {units.x() * kOpenWidthTwips / kFrameWidth, units.y() * kOpenHeightTwips / kFrameHeight};
}

inline MapDrawing ReadMapDrawing() {
  InitProgramResources();
  MapDrawing map;
  QFile file(QStringLiteral(":/assets/map.svg"));
  if (!file.open(QIODevice::ReadOnly)) return map;
  QXmlStreamReader xml(&file);
  std::vector<int> groupFontSizes{0};  // a group's font size holds for its texts
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("g")) groupFontSizes.pop_back();
    if (token != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    if (xml.name() == QLatin1String("g")) {
      groupFontSizes.push_back(a.hasAttribute("font-size") ? a.value("font-size").toInt() : groupFontSizes.back());
    }
    if (xml.name() == QLatin1String("svg")) {
      map.viewBox = a.value("viewBox").toString();
    } else if (xml.name() == QLatin1String("circle") && a.value("class") == QLatin1String("town")) {
      map.towns.push_back({a.value("data-name").toString(), a.value("data-lat").toDouble(),
                           a.value("data-lon").toDouble(),
                           QPointF(a.value("cx").toDouble(), a.value("cy").toDouble())});
    } else if (xml.name() == QLatin1String("text")) {
      MapLabel label;
      label.anchor = QPointF(a.value("x").toDouble(), a.value("y").toDouble());
      label.side = a.hasAttribute("text-anchor") ? a.value("text-anchor").toString() : QStringLiteral("start");
      label.fontSize = a.hasAttribute("font-size") ? a.value("font-size").toInt() : groupFontSizes.back();
      label.bold = a.value("font-weight") == QLatin1String("bold");
      label.text = xml.readElementText().trimmed();
      map.texts << label.text;
      map.labels.push_back(label);
    } else if (xml.name() == QLatin1String("path") && a.value("id") == QLatin1String("Poland")) {
      static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?"));
      std::vector<double> values;
      for (const auto& m : number.globalMatch(a.value("d").toString())) values.push_back(m.captured(0).toDouble());
      for (size_t i = 0; i + 1 < values.size(); i += 2) map.outline.emplace_back(values[i], values[i + 1]);
    }
  }
  map.ok = !xml.hasError();
  return map;
}
