#pragma once
// One LX200 client connection: the bytes it sent go in, the reply bytes and
// the requests come out. Commands are ':' <letters and argument> '#'; the
// single byte ACK (0x06) asks for the mount type. Bytes before a ':' and a
// lone '#' are ignored; a command this telescope does not have is read to
// its '#' and answered with nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "remote/telescope_link.h"

namespace remote {

class Lx200Session {
 public:
  // A line (all bytes since the last '#') longer than this closes the connection.
  static constexpr std::size_t kMaxLineBytes = 256;

  // What the hand box says of itself: :GVP# (product), :GVN# (version),
  // :GVD# (firmware date, "Mmm DD YYYY") and :GVT# (firmware time, "HH:MM:SS").
  struct Firmware {
    std::string productName;
    std::string version;
    std::string date = "Jan 01 2026";
    std::string time = "00:00:00";
  };
  explicit Lx200Session(Firmware firmware);
  Lx200Session(std::string productName, std::string version);

  // Handles every complete command in `bytes` (after what earlier calls left
  // over) against the telescope as `now` shows it.
  SessionOutput Feed(std::string_view bytes, const TelescopeSnapshot& now);

  bool highPrecision() const { return highPrecision_; }
  // True while bytes of a command that has not been ended are held (line
  // ends, blanks and other bytes between commands do not count).
  bool midCommand() const;

  // The longest site name the :GM# .. :GP# replies carry.
  static constexpr std::size_t kMaxSiteNameBytes = 15;

 private:
  void Handle(std::string_view command, const TelescopeSnapshot& now, SessionOutput& out);
  void HandleSet(std::string_view command, const TelescopeSnapshot& now, SessionOutput& out);
  void CompareTime(const TelescopeSnapshot& now, SessionOutput& out);
  void CompareDate(const TelescopeSnapshot& now, SessionOutput& out);

  Firmware firmware_;
  std::string line_;
  bool highPrecision_ = true;
  MoveRate moveRate_ = MoveRate::Centre;         // until :RG#, :RC#, :RM# or :RS# says otherwise
  std::optional<int32_t> targetRightAscension_;  // whole seconds
  std::optional<int32_t> targetDeclination_;     // whole arc-seconds
  // The client's clock as it last told it: hours added to its local time to
  // give universal time (seconds), its date, and its time of day with the
  // PC's universal time when it arrived.
  std::optional<int32_t> clientUtcOffset_;
  std::optional<int64_t> clientDateSerial_;
  std::optional<int32_t> clientTimeOfDay_;
  int64_t pcUniversalAtClientTime_ = 0;
};

}  // namespace remote
