// The starter catalogue in the program's resources: a catalogue file as the
// editor writes it, holding the Messier objects and the brightest named stars
// with coordinates of the equinox J2027.0, checked against ERFA.

#include "map_drawing.h"  // InitProgramResources
#include "qt_app.h"

#include <erfa.h>
#include <erfam.h>

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

constexpr double kEquinox = 2027.0;

struct Entry {
  QString name;
  int parts[6];  // RA h, m, s; Dec d, m, s
  QStringList texts;
};

QByteArray StarterBytes() {
  TestApplication();
  InitProgramResources();
  QFile file(QStringLiteral(":/catalogue/starter.dat"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The lines of the file, each without its CR LF; empty when any line ends
// otherwise.
QList<QByteArray> Lines(const QByteArray& bytes) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  while (start < bytes.size()) {
    const qsizetype end = bytes.indexOf("\r\n", start);
    if (end < 0) return {};
    lines << bytes.mid(start, end - start);
    start = end + 2;
  }
  return lines;
}

std::vector<Entry> Entries() {
  std::vector<Entry> out;
  const QList<QByteArray> lines = Lines(StarterBytes());
  QStringDecoder decode("windows-1250");
  for (qsizetype i = 0; i + 6 < lines.size(); i += 7) {
    Entry e;
    e.name = decode(lines[i]);
    for (int j = 0; j < 6; ++j) {
      e.texts << QString::fromLatin1(lines[i + 1 + j]);
      e.parts[j] = e.texts.back().toInt();
    }
    out.push_back(e);
  }
  return out;
}

double RaRadians(const Entry& e) { return (e.parts[0] + e.parts[1] / 60.0 + e.parts[2] / 3600.0) * 15.0 * ERFA_DD2R; }
double DecRadians(const Entry& e) { return (e.parts[3] + e.parts[4] / 60.0 + e.parts[5] / 3600.0) * ERFA_DD2R; }

TEST(StarterCatalogue, IsACatalogueFileOfSevenLinesPerObject) {
  const QByteArray bytes = StarterBytes();
  ASSERT_FALSE(bytes.isEmpty());
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  const QList<QByteArray> lines = Lines(bytes);
  ASSERT_FALSE(lines.isEmpty()) << "a line does not end with CR LF";
  for (const QByteArray& line : lines) {
    EXPECT_FALSE(line.contains('\r') || line.contains('\n')) << line.toStdString();
    EXPECT_FALSE(line.contains(',')) << "a comma would end the text when read back: " << line.toStdString();
    EXPECT_FALSE(line.startsWith('"')) << line.toStdString();
    EXPECT_EQ(line, line.trimmed()) << "blanks around a text are dropped when read back";
  }
  EXPECT_EQ(lines.size() % 7, 0);
  EXPECT_EQ(lines.size(), 7 * (110 + 40));
  QStringDecoder decode("windows-1250");
  const QString text = decode(bytes);
  EXPECT_FALSE(decode.hasError());
}

TEST(StarterCatalogue, NamesAreTheMessierObjectsAndFortyStarsInTheEditorsOrder) {
  const std::vector<Entry> entries = Entries();
  ASSERT_EQ(entries.size(), 150u);
  std::set<QString> messier, stars;
  static const QRegularExpression messierName(QStringLiteral("^M[1-9][0-9]{0,2}$"));
  static const QRegularExpression plainCapitals(QStringLiteral("^[A-Z]+( [A-Z]+)*$"));
  for (size_t i = 0; i < entries.size(); ++i) {
    const QString& name = entries[i].name;
    if (i > 0) {
      // Ascending by character code, as the editor inserts them.
      EXPECT_LT(entries[i - 1].name.toLatin1(), name.toLatin1()) << name.toStdString();
    }
    if (messierName.match(name).hasMatch()) {
      messier.insert(name);
    } else {
      // Plain capitals keep the list's own order equal to the file's.
      EXPECT_TRUE(plainCapitals.match(name).hasMatch()) << name.toStdString();
      stars.insert(name);
    }
  }
  std::set<QString> allMessier;
  for (int i = 1; i <= 110; ++i) allMessier.insert(QStringLiteral("M%1").arg(i));
  EXPECT_EQ(messier, allMessier);
  EXPECT_EQ(stars.size(), 40u);
  for (const char* bright : {"SIRIUS", "ARCTURUS", "VEGA", "CAPELLA", "RIGEL", "PROCYON", "BETELGEUSE", "ALTAIR",
                             "ALDEBARAN", "SPICA", "ANTARES", "POLLUX", "DENEB", "REGULUS", "POLARIS"}) {
    EXPECT_TRUE(stars.count(QString::fromLatin1(bright))) << bright;
  }
  // Stars that never rise in Poland are left out.
  for (const char* southern : {"CANOPUS", "ACHERNAR", "RIGIL KENTAURUS", "ACRUX", "HADAR"}) {
    EXPECT_FALSE(stars.count(QString::fromLatin1(southern))) << southern;
  }
}

TEST(StarterCatalogue, EveryCoordinateIsAWholeNumberInItsBarsRangeWithItsOwnSign) {
  const std::vector<Entry> entries = Entries();
  ASSERT_EQ(entries.size(), 150u);
  static const QRegularExpression whole(QStringLiteral("^(0|-?[1-9][0-9]*)$"));
  const int low[6] = {0, 0, 0, -89, -59, -59};
  const int high[6] = {23, 59, 59, 89, 59, 59};
  int negative = 0;
  for (const Entry& e : entries) {
    for (int j = 0; j < 6; ++j) {
      EXPECT_TRUE(whole.match(e.texts[j]).hasMatch()) << e.name.toStdString() << " part " << j << ": "
                                                       << e.texts[j].toStdString();
      EXPECT_GE(e.parts[j], low[j]) << e.name.toStdString();
      EXPECT_LE(e.parts[j], high[j]) << e.name.toStdString();
    }
    // A declination south of the equator carries the minus sign on every
    // part that is not zero; north of it, none does.
    const bool south = e.parts[3] < 0 || e.parts[4] < 0 || e.parts[5] < 0;
    negative += south;
    for (int j = 3; j < 6; ++j) {
      if (south) {
        EXPECT_LE(e.parts[j], 0) << e.name.toStdString();
      } else {
        EXPECT_GE(e.parts[j], 0) << e.name.toStdString();
      }
    }
  }
  EXPECT_GT(negative, 20);  // Sagittarius and Scorpius alone hold many
}

struct Reference {
  const char* name;
  double raH, raM, raS;  // J2000
  int sign;
  double decD, decM, decS;
  double toleranceArcsec;  // the data's own precision, rounding and proper motion
};

// J2000 places from SIMBAD. The Messier positions of the source are given to
// about a tenth of a minute; the stars to a third of an arc-second.
const Reference kReferences[] = {
    {"POLARIS", 2, 31, 49.09, +1, 89, 15, 50.8, 10},
    {"DENEB", 20, 41, 25.92, +1, 45, 16, 49.2, 10},
    {"RIGEL", 5, 14, 32.27, -1, 8, 12, 5.9, 10},
    {"BETELGEUSE", 5, 55, 10.31, +1, 7, 24, 25.4, 10},
    {"VEGA", 18, 36, 56.34, +1, 38, 47, 1.3, 20},
    {"M31", 0, 42, 44.3, +1, 41, 16, 7.5, 90},
    {"M42", 5, 35, 17.3, -1, 5, 23, 28, 90},
    {"M1", 5, 34, 31.9, +1, 22, 0, 52, 90},
    {"M57", 18, 53, 35.1, +1, 33, 1, 45, 90},
    {"M81", 9, 55, 33.2, +1, 69, 3, 55, 90},
    {"M2", 21, 33, 27.0, -1, 0, 49, 24, 90},
    {"M7", 17, 53, 51.2, -1, 34, 47, 34, 120},
};

TEST(StarterCatalogue, CoordinatesArePrecessedToTheEquinoxOf2027) {
  std::map<QString, Entry> byName;
  for (const Entry& e : Entries()) byName[e.name] = e;
  double djm0 = 0, djm = 0, rbp[3][3];
  eraEpj2jd(kEquinox, &djm0, &djm);
  eraPmat06(djm0, djm, rbp);
  for (const Reference& r : kReferences) {
    ASSERT_TRUE(byName.count(QString::fromLatin1(r.name))) << r.name;
    const Entry& e = byName[QString::fromLatin1(r.name)];
    const double ra2000 = (r.raH + r.raM / 60 + r.raS / 3600) * 15 * ERFA_DD2R;
    const double dec2000 = r.sign * (r.decD + r.decM / 60 + r.decS / 3600) * ERFA_DD2R;
    double p[3], q[3], ra = 0, dec = 0;
    eraS2c(ra2000, dec2000, p);
    eraRxp(rbp, p, q);
    eraC2s(q, &ra, &dec);
    const double offArcsec = eraSeps(ra, dec, RaRadians(e), DecRadians(e)) * ERFA_DR2AS;
    const double unprecessedArcsec = eraSeps(ra2000, dec2000, RaRadians(e), DecRadians(e)) * ERFA_DR2AS;
    EXPECT_LT(offArcsec, r.toleranceArcsec) << r.name;
    EXPECT_GT(unprecessedArcsec, 5 * r.toleranceArcsec) << r.name << " looks like J2000";
  }
}

}  // namespace
