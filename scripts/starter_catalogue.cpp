// Makes the starter catalogue, assets/starter.dat, from the data of the npm
// package d3-celestial (J2000): the 110 Messier objects and the 40 brightest
// named Hipparcos stars that rise in Poland (declination above -40 degrees). The
// coordinates are precessed with ERFA (IAU 2006 bias-precession, eraPmat06)
// to the mean equinox of the given Julian epoch and rounded to whole seconds
// of time and of arc.
//
// The file is a catalogue file as the program writes it: seven lines per
// object (name; right ascension hours, minutes, seconds; declination degrees,
// minutes, seconds), each line one text ended by CR LF, Windows-1250 bytes,
// the objects in ascending order of their names by character code. Names are
// in capitals, as the editor stores them. A negative declination carries the
// minus sign on every non-zero part: -5 deg 23 min is "-5", "-23", "0".
//
// Usage: orbitrak_make_catalogue D3_CELESTIAL_DATA_DIR OUT.dat [EPOCH]
//   EPOCH: Julian epoch of the equinox, 2027.0 unless given.

#include <erfa.h>
#include <erfam.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kStars = 40;
constexpr double kLowestDeclinationDeg = -40.0;

struct Object {
  QString name;
  double raDeg;   // J2000
  double decDeg;  // J2000
};

QJsonDocument ReadJson(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  QJsonParseError error{};
  QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError) throw std::runtime_error(path.toStdString() + ": " + error.errorString().toStdString());
  return doc;
}

// d3-celestial gives right ascension as a longitude in -180..180 degrees.
double RaDegrees(const QJsonArray& coordinates) {
  const double ra = coordinates.at(0).toDouble();
  return ra < 0 ? ra + 360.0 : ra;
}

// The Messier objects. messier.json names all 110 but gives places only to
// about a tenth of a minute of time and of arc; dsos.14.json gives better
// ones, found by the object's NGC or IC designation, else by its Messier
// number. The few it lacks keep messier.json's place.
std::vector<Object> MessierObjects(const QString& dir, int& refined) {
  std::map<QString, QJsonArray> precise;  // by designation, first entry wins
  for (const QJsonValue& f : ReadJson(dir + "/dsos.14.json").object().value("features").toArray()) {
    const QJsonObject feature = f.toObject();
    const QJsonArray c = feature.value("geometry").toObject().value("coordinates").toArray();
    precise.emplace(feature.value("id").toString(), c);
    precise.emplace(QStringLiteral("by ") + feature.value("properties").toObject().value("desig").toString(), c);
  }
  std::vector<Object> out;
  refined = 0;
  for (const QJsonValue& f : ReadJson(dir + "/messier.json").object().value("features").toArray()) {
    const QJsonObject feature = f.toObject();
    const QString name = feature.value("id").toString();
    QJsonArray c = feature.value("geometry").toObject().value("coordinates").toArray();
    const QString desig = feature.value("properties").toObject().value("desig").toString();
    const QString number = QStringLiteral("M ") + name.mid(1);
    for (const QString& key : {desig, QStringLiteral("by ") + number, number}) {
      auto it = precise.find(key);
      if (!key.trimmed().isEmpty() && it != precise.end()) {
        c = it->second;
        ++refined;
        break;
      }
    }
    out.push_back({name, RaDegrees(c), c.at(1).toDouble()});
  }
  for (int i = 1; i <= 110; ++i) {
    const QString name = QStringLiteral("M%1").arg(i);
    if (std::count_if(out.begin(), out.end(), [&](const Object& o) { return o.name == name; }) != 1) {
      throw std::runtime_error("messier.json lacks " + name.toStdString());
    }
  }
  if (out.size() != 110) throw std::runtime_error("messier.json does not hold exactly M1..M110");
  return out;
}

std::vector<Object> BrightNamedStars(const QString& dir) {
  const QJsonObject names = ReadJson(dir + "/starnames.json").object();
  struct Star {
    Object object;
    double mag;
  };
  std::vector<Star> stars;
  for (const QJsonValue& f : ReadJson(dir + "/stars.6.json").object().value("features").toArray()) {
    const QJsonObject feature = f.toObject();
    const QString id = QString::number(feature.value("id").toInt());
    const QString name = names.value(id).toObject().value("name").toString().trimmed();
    if (name.isEmpty()) continue;
    const QJsonArray c = feature.value("geometry").toObject().value("coordinates").toArray();
    const double dec = c.at(1).toDouble();
    if (dec <= kLowestDeclinationDeg) continue;
    stars.push_back({{name.toUpper(), RaDegrees(c), dec}, feature.value("properties").toObject().value("mag").toDouble()});
  }
  std::stable_sort(stars.begin(), stars.end(), [](const Star& a, const Star& b) { return a.mag < b.mag; });
  if (stars.size() < kStars) throw std::runtime_error("too few named stars");
  std::vector<Object> out;
  for (int i = 0; i < kStars; ++i) out.push_back(stars[i].object);
  return out;
}

struct Texts {
  QString parts[6];
};

// Whole seconds of time and of arc, carried into minutes and hours or degrees.
Texts Coordinates(double raRad, double decRad) {
  Texts t;
  long long raSeconds = std::llround(raRad / ERFA_D2PI * 86400.0) % 86400;
  t.parts[0] = QString::number(raSeconds / 3600);
  t.parts[1] = QString::number(raSeconds / 60 % 60);
  t.parts[2] = QString::number(raSeconds % 60);
  const long long arcSeconds = std::llround(std::fabs(decRad) * ERFA_DR2AS);
  const int sign = decRad < 0 ? -1 : 1;
  const long long d = arcSeconds / 3600, m = arcSeconds / 60 % 60, s = arcSeconds % 60;
  if (d > 89) throw std::runtime_error("declination beyond the scroll bar's range");
  t.parts[3] = QString::number(sign * d);
  t.parts[4] = QString::number(sign * m);
  t.parts[5] = QString::number(sign * s);
  return t;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s D3_CELESTIAL_DATA_DIR OUT.dat [EPOCH]\n", argv[0]);
    return 2;
  }
  try {
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const double epoch = argc > 3 ? std::stod(argv[3]) : 2027.0;
    double djm0 = 0, djm = 0;
    eraEpj2jd(epoch, &djm0, &djm);
    double rbp[3][3];
    eraPmat06(djm0, djm, rbp);

    int refined = 0;
    std::vector<Object> objects = MessierObjects(dir, refined);
    for (Object& star : BrightNamedStars(dir)) objects.push_back(star);

    QStringEncoder encode("windows-1250");
    struct Entry {
      QByteArray name;
      Texts texts;
    };
    std::vector<Entry> entries;
    for (const Object& o : objects) {
      double p[3], q[3], ra = 0, dec = 0;
      eraS2c(o.raDeg * ERFA_DD2R, o.decDeg * ERFA_DD2R, p);
      eraRxp(rbp, p, q);
      eraC2s(q, &ra, &dec);
      QByteArray name = encode(o.name);
      if (encode.hasError() || name.isEmpty() || name.contains(',') || name.startsWith('"')) {
        throw std::runtime_error("name not storable: " + o.name.toStdString());
      }
      entries.push_back({name, Coordinates(eraAnp(ra), dec)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (size_t i = 1; i < entries.size(); ++i) {
      if (entries[i].name == entries[i - 1].name) throw std::runtime_error("two objects named " + entries[i].name.toStdString());
    }

    QByteArray bytes;
    for (const Entry& e : entries) {
      bytes += e.name + "\r\n";
      for (const QString& part : e.texts.parts) bytes += part.toLatin1() + "\r\n";
    }
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
      throw std::runtime_error("cannot write " + std::string(argv[2]));
    }
    std::printf("wrote %s: %zu objects (%d Messier places from dsos.14.json), equinox J%.1f\n", argv[2],
                entries.size(), refined, epoch);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
