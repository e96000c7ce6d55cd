#pragma once
// Counted nouns in Polish, for every text that says how many of something
// there are (the status row, the window, the alignment dialog).

#include <QString>

namespace app {

// Polish counted nouns take one of three forms: "1 punkt", "3 punkty"
// (2-4, 22-24, ... but not 12-14), "5 punktów" (0, 5-21, 25-31, ...).
// A negative count takes the form of its size.
enum class PluralForm { One, Few, Many };
PluralForm PolishPluralForm(long long count);

// "N noun" with the noun's form for N, e.g.
// CountText(22, "punkt", "punkty", "punktów") == "22 punkty".
QString CountText(long long count, const QString& one, const QString& few, const QString& many);

// The alignment's points: "1 punkt", "3 punkty", "5 punktów".
QString PointsText(long long count);

}  // namespace app
