#pragma once
// The simulated mount's mechanical errors on the command line:
// --sim-errors NAME=ARCSEC,... (mount_terms.h gives the names and ZERO1,
// ZERO2 in steps).

#include "align/mount_terms.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

struct SimErrorsOption {
  bool given = false;
  align::MountErrors errors;
};

// Takes "--sim-errors TEXT" and "--sim-errors=TEXT" out of `arguments` (the
// last one given counts), leaving the rest for the other options. nullopt,
// with the reason in Polish, for a missing or bad value.
std::optional<SimErrorsOption> TakeSimErrorsOption(QStringList& arguments, QString* error);

// The option's lines for the program's help.
QString SimErrorsHelp();

}  // namespace app
