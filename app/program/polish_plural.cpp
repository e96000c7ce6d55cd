/*
 * Picks the Polish noun form from a count's last two digits and joins the noun to the number.
 */
#include "app/program/polish_plural.h"

namespace app {

PluralForm PolishPluralForm(long long count) {
  // Negated as unsigned, so that even the smallest long long has a size without overflow.
  const unsigned long long n = count < 0 ? 0ULL - static_cast<unsigned long long>(count) : count;
  if (n == 1) return PluralForm::One;
  const unsigned long long lastDigit = n % 10;
  const unsigned long long lastTwo = n % 100;
  // 22 ends in 2 and gives Few; 112 does too, but its last two digits are 12, so Many.
  if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14)) return PluralForm::Few;
  return PluralForm::Many;
}

QString CountText(long long count, const QString& one, const QString& few, const QString& many) {
  const QString* noun = &many;
  switch (PolishPluralForm(count)) {
    case PluralForm::One:
      noun = &one;
      break;
    case PluralForm::Few:
      noun = &few;
      break;
    case PluralForm::Many:
      break;
  }
  return QString::number(count) + QLatin1Char(' ') + *noun;
}

QString PointsText(long long count) {
  return CountText(count, QStringLiteral("punkt"), QStringLiteral("punkty"), QStringLiteral("punktów"));
}

}  // namespace app
