/*
 * Turns the operator's error text into term values in radians, and holds the tables that tie a
 * term to its name and to its mount kind. A term's enum value doubles as its index into the name
 * table and the value array. ParseMountErrors walks the comma-separated items and stops at the
 * first bad one with a message, so a partly read set is never returned. It accepts terms of both
 * kinds; TermsForeignTo tells afterwards which nonzero ones a given kind lacks.
 */
#include "align/mount_terms.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace align {

namespace {

// Must keep the order of enum Term: TermName and TermNamed cast straight between index and enum
// value, so swapping two entries would silently exchange their meanings.
constexpr std::array<const char*, kTermCount> kNames = {"IH", "ID", "CH", "NP", "MA", "ME", "TF",
                                                        "FO", "IA", "IE", "CA", "NPAE", "AN", "AW"};

// The casts matter because isspace is undefined for negative char values, which non-ASCII bytes
// can give.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string KnownNames() {
  std::string names;
  for (const char* name : kNames) names += std::string(name) + ", ";
  return names + "ZERO1, ZERO2";
}

// The whole text as a number; a leading plus sign is allowed.
template <typename Number>
std::optional<Number> WholeText(std::string_view text) {
  // from_chars takes no leading plus, so one is removed here. "+-5" keeps its plus and therefore
  // fails, as does a lone "+".
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  Number value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Stopping short of the end is a failure too: "12x" parses as 12 but leaves the x, and "1.5"
  // read as an integer stops at the point.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

MountErrorsRead Refuse(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

const char* TermName(Term term) { return kNames[static_cast<int>(term)]; }

std::optional<Term> TermNamed(std::string_view name) {
  for (int i = 0; i < kTermCount; ++i) {
    if (name == kNames[i]) return static_cast<Term>(i);
  }
  return std::nullopt;
}

// The two index terms must stay first: the one-point sync writes to entries 0 and 1, and smaller
// fits take a prefix of the list.
const std::vector<Term>& TermsOf(MountKind kind) {
  static const std::vector<Term> equatorial = {Term::IH, Term::ID, Term::MA, Term::ME,
                                               Term::CH, Term::NP, Term::TF, Term::FO};
  static const std::vector<Term> altAzimuth = {Term::IA, Term::IE,   Term::AN, Term::AW,
                                               Term::CA, Term::NPAE, Term::TF};
  return kind == MountKind::Equatorial ? equatorial : altAzimuth;
}

bool TermValues::AllZero() const {
  return std::all_of(rad.begin(), rad.end(), [](double v) { return v == 0.0; });
}

MountErrorsRead ParseMountErrors(std::string_view text) {
  MountErrors errors;
  std::vector<std::string> seen;
  if (Trim(text).empty()) return {errors, {}};
  std::size_t start = 0;
  // With <= a trailing comma still yields one last, empty item, which is refused: in "IH=5," start
  // becomes 5, the text's size. Without a trailing comma start ends at size + 1.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = Trim(text.substr(start, comma - start));
    start = comma + 1;
    const std::size_t equals = item.find('=');
    if (item.empty()) return Refuse("Pusty wpis w błędach montażu (dwa przecinki obok siebie?).");
    if (equals == std::string_view::npos) {
      return Refuse("Brak znaku \"=\" we wpisie \"" + std::string(item) + "\" (oczekiwano NAZWA=WARTOŚĆ).");
    }
    const std::string name = Upper(Trim(item.substr(0, equals)));
    const std::string_view valueText = Trim(item.substr(equals + 1));
    // Compared after upper-casing, so "ih=1,IH=2" counts as a repeat.
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
      return Refuse("Błąd montażu " + name + " podano dwa razy.");
    }
    seen.push_back(name);
    if (name == "ZERO1" || name == "ZERO2") {
      const std::optional<int64_t> steps = WholeText<int64_t>(valueText);
      if (!steps || *steps > kLargestZeroSteps || *steps < -kLargestZeroSteps) {
        return Refuse("Zła wartość \"" + std::string(valueText) + "\" dla " + name +
                      ": oczekiwano całkowitej liczby kroków (do 1000000000 co do wielkości).");
      }
      (name == "ZERO1" ? errors.zeroStepsRaAz : errors.zeroStepsDecAlt) = *steps;
      continue;
    }
    const std::optional<Term> term = TermNamed(name);
    if (!term) return Refuse("Nieznany błąd montażu \"" + name + "\"; znane: " + KnownNames() + ".");
    const std::optional<double> arcsec = WholeText<double>(valueText);
    // from_chars also reads "nan" and "inf"; a NaN would slip past the size comparison, hence the
    // isfinite test.
    if (!arcsec || !std::isfinite(*arcsec) || std::fabs(*arcsec) > kLargestTermArcsec) {
      return Refuse("Zła wartość \"" + std::string(valueText) + "\" dla " + name +
                    ": oczekiwano liczby sekund łuku (od -36000 do 36000).");
    }
    errors.terms[*term] = *arcsec * kRadPerArcsec;
  }
  return {errors, {}};
}

std::vector<Term> TermsForeignTo(MountKind kind, const TermValues& values) {
  const std::vector<Term>& own = TermsOf(kind);
  std::vector<Term> foreign;
  for (int i = 0; i < kTermCount; ++i) {
    const Term term = static_cast<Term>(i);
    if (values[term] != 0.0 && std::find(own.begin(), own.end(), term) == own.end()) foreign.push_back(term);
  }
  return foreign;
}

}  // namespace align
