/*
 * Pulls one option out of the program's argument list and turns its text into mount errors, then
 * words the messages about them. Parsing refuses a list that mixes the two mount kinds, before any
 * mount is chosen; ForeignTermsText is the later check against the kind actually in use, and
 * yields a notice instead of a failure. Both rest on align::TermsForeignTo, which picks out the
 * terms a given kind lacks.
 */
#include "app/controller/sim_errors_option.h"

#include <vector>

namespace app {

namespace {

constexpr char kOption[] = "--sim-errors";

// "AN, AW".
QString TermNames(const std::vector<align::Term>& terms) {
  QStringList names;
  for (const align::Term term : terms) names << QString::fromLatin1(align::TermName(term));
  return names.join(QStringLiteral(", "));
}

}  // namespace

// Works on copies and assigns `arguments` only at the end, so a failure leaves the caller's list
// untouched. `error` is written without a null check, so it must point to a string. Index 0, the
// program's own name, is never matched as an option.
std::optional<SimErrorsOption> TakeSimErrorsOption(QStringList& arguments, QString* error) {
  SimErrorsOption option;
  QStringList rest;
  QString text;
  const QString name = QString::fromLatin1(kOption);
  const QString prefix = name + QLatin1Char('=');
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (i > 0 && a == QLatin1String("--")) {  // what follows is no option
      // The "--" itself is kept, so whoever reads the list next still sees where the options end.
      rest << arguments.mid(i);
      break;
    }
    if (i > 0 && a == name) {
      if (i + 1 >= arguments.size()) {
        *error = QStringLiteral("%1: brak wartości (NAZWA=SEKUNDY_ŁUKU,...)").arg(name);
        return std::nullopt;
      }
      // The next argument is taken whatever it looks like, even "--" or another option's name.
      text = arguments[++i];
      option.given = true;
    } else if (i > 0 && a.startsWith(prefix)) {
      text = a.mid(prefix.size());
      // A flag apart from the text, so that "--sim-errors=" with nothing after it still goes to
      // the parser.
      option.given = true;
    } else {
      rest << a;
    }
  }
  if (option.given) {
    const align::MountErrorsRead read = align::ParseMountErrors(text.toStdString());
    if (!read.errors) {
      *error = QStringLiteral("%1: %2").arg(name, QString::fromStdString(read.error));
      return std::nullopt;
    }
    option.errors = *read.errors;
    // No mount has the terms of both kinds: some of them would never apply.
    const std::vector<align::Term> altAzimuthOnly =
        align::TermsForeignTo(align::MountKind::Equatorial, option.errors.terms);
    const std::vector<align::Term> equatorialOnly =
        align::TermsForeignTo(align::MountKind::AltAzimuth, option.errors.terms);
    // With MA=3600,AN=60, MA is foreign to the alt-azimuth mount and AN to the equatorial one, so
    // both lists are filled and the text is refused. TF belongs to both kinds and lands in neither
    // list.
    if (!altAzimuthOnly.empty() && !equatorialOnly.empty()) {
      *error = QStringLiteral(
                   "%1: błędy montażu paralaktycznego (%2) i azymutalnego (%3) razem; "
                   "podaj błędy jednego rodzaju montażu")
                   .arg(name, TermNames(equatorialOnly), TermNames(altAzimuthOnly));
      return std::nullopt;
    }
  }
  arguments = rest;
  return option;
}

QString ForeignTermsText(align::MountKind kind, const align::MountErrors& errors) {
  const std::vector<align::Term> foreign = align::TermsForeignTo(kind, errors.terms);
  if (foreign.empty()) return {};
  // The foreign terms belong to the opposite kind, so the two names below are chosen crosswise.
  const bool equatorial = kind == align::MountKind::Equatorial;
  return QStringLiteral("%1: pominięte błędy montażu %2 (%3): wybrany jest montaż %4")
      .arg(QString::fromLatin1(kOption),
           equatorial ? QStringLiteral("azymutalnego") : QStringLiteral("paralaktycznego"), TermNames(foreign),
           equatorial ? QStringLiteral("paralaktyczny (Ra/Dec)") : QStringLiteral("azymutalny (Alt/Az)"));
}

QString SimErrorsHelp() {
  return QStringLiteral(
      "  --sim-errors <NAZWA=SEK,...>  Błędy mechaniczne symulowanego montażu\n"
      "                                w sekundach łuku, np. MA=3600,ME=-1800,CH=600;\n"
      "                                paralaktyczny: IH ID CH NP MA ME TF FO,\n"
      "                                azymutalny: IA IE CA NPAE AN AW TF;\n"
      "                                tylko jednego rodzaju; błędy montażu\n"
      "                                innego niż wybrany są pomijane\n"
      "                                (z komunikatem);\n"
      "                                ZERO1, ZERO2: odczyt osi w zerze, w krokach.\n"
      "                                Przy wyłączonym napędzie montaż jest\n"
      "                                ustawiany ręcznie na cel.\n");
}

}  // namespace app
