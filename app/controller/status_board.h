#pragma once
// The status bar's messages: one text per cause, each with its severity,
// and the answers to actions, which end after a while or at the operator's
// next action. Every unit says what it has to say here, under its own cause;
// the board alone decides what the status bar shows and in which order.

#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace app {

// Why a message stands. The order is the board's order among messages of
// equal severity that arrived at the same moment.
enum class Cause : uint8_t {
  Port,             // no port chosen or none readable: drive off
  PortError,        // the port's own report of a failed device
  PortSetup,        // the settings file's [port] group cannot be used: the simulation runs
  Step,             // how the last pass ended, when it matters
  SettingsSave,     // tel.dat could not be written
  CatalogueSave,    // dane.dat could not be written
  ConfigSave,       // orbitrak.conf could not be written
  AlignSave,        // align.dat could not be written
  Edit,             // a place or object box is being typed into
  CatalogueEdit,    // a catalogue edit refused (an answer)
  Input,            // boxes that cannot be read
  SummerTime,       // Check1 disagrees with the system's zone
  TimeZone,         // the system's zone is not the one the program takes
  Remote,           // a client's request refused (an answer)
  ClientClock,      // clients whose clocks differ
  Server,           // a server port that cannot be taken
  ControlChannel,   // the control channel's socket or port that cannot be taken
  Align,            // the alignment's last word (an answer)
  AlignTarget,      // the fitted model cannot be used for the target
  Mount,            // a park, tracking or guiding request refused, or tracking stopped at a limit (an answer)
  ParkFile,         // what park.dat said at start
  SimErrors,        // --sim-errors terms the chosen mount type does not have
  MountState,       // parked, parking, tracking off or at another rate (a note)
  AlignRefused,     // the fit of the points was refused, the model before kept
  Sun,              // a target near the risen Sun waits for the filter's word, or was refused
  SunAnswer,        // the operator's word on the solar filter (an answer)
  Files,            // what start-up found in the files
  TypedObject,      // a typed object waits for its confirmation, or was refused
  CatalogueValues,  // catalogue values that are no number or out of range
  StepDelay,        // the "Delta" box holds no value it can take
  PierSide,         // a German mount's side of the pier, and a flip under way
  PierLimit,        // tracking held at the counterweight limit
};
inline constexpr std::size_t kCauseCount = static_cast<std::size_t>(Cause::PierLimit) + 1;

class StatusBoard {
 public:
  // How much a message matters. The status bar shows faults first, then
  // warnings, then notes; among equals the newest first.
  enum class Severity { Note, Warning, Fault };
  // The answer to an action (a refused click, a refused request of a client)
  // stands this long, or until the operator's next action.
  static constexpr std::chrono::seconds kAnswerLifetime{10};

  static Severity SeverityOf(Cause cause);
  // An answer to an action ends by itself; any other message stands while
  // its cause says so.
  static bool AnswersAnAction(Cause cause);

  // The cause's text; empty clears it. Nothing shows before Publish.
  void Set(Cause cause, const QString& text) { texts_[Index(cause)] = text; }
  void Clear(Cause cause) { texts_[Index(cause)].clear(); }
  // The same answer given once more counts as new.
  void Renew(Cause cause, const QString& text);
  const QString& Text(Cause cause) const { return texts_[Index(cause)]; }

  // Brings the status bar up to date with the causes' texts.
  void Publish();
  // The operator pressed a key or a mouse button: the answers to their
  // earlier actions have been read (a client's refused request runs its own
  // time).
  void OperatorActed();

  // The messages standing now, in the order the status bar shows them.
  const QStringList& messages() const { return messages_; }
  // Told the status bar's text (the messages joined with "; ") when it changes.
  void SetHook(std::function<void(const QString&)> hook) { hook_ = std::move(hook); }
  // The monotonic time the answers are timed by; the steady clock unless a
  // test gives its own.
  void SetTimeSource(std::function<std::chrono::steady_clock::time_point()> source) { time_ = std::move(source); }

 private:
  static std::size_t Index(Cause cause) { return static_cast<std::size_t>(cause); }
  struct Standing {
    bool shown = false;
    QString text;
    uint64_t arrival = 0;  // larger is newer
    std::chrono::steady_clock::time_point since;
  };
  std::array<QString, kCauseCount> texts_;
  std::array<Standing, kCauseCount> standing_;
  uint64_t arrivals_ = 0;
  QStringList messages_;
  QString lastText_;
  std::function<void(const QString&)> hook_;
  std::function<std::chrono::steady_clock::time_point()> time_ = &std::chrono::steady_clock::now;
};

}  // namespace app
