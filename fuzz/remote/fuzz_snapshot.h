#pragma once

#include <algorithm>
// A telescope snapshot made from the first bytes of a fuzz input, so that
// the codecs meet every kind of position, place and clock.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "remote/telescope_link.h"

namespace fuzz {

inline double TakeDouble(const uint8_t*& data, std::size_t& size, double low, double high) {
  uint32_t bits = 0;
  const std::size_t n = size < sizeof bits ? size : sizeof bits;
  std::memcpy(&bits, data, n);
  data += n;
  size -= n;
  return low + (high - low) * (bits / 4294967295.0);
}

inline remote::TelescopeSnapshot TakeSnapshot(const uint8_t*& data, std::size_t& size) {
  remote::TelescopeSnapshot s;
  s.rightAscension = TakeDouble(data, size, -1000.0, 90000.0);
  s.declination = TakeDouble(data, size, -1.6, 1.6);
  s.altitude = TakeDouble(data, size, -1.6, 1.6);
  s.azimuth = TakeDouble(data, size, -7.0, 7.0);
  s.altAzimuthMount = TakeDouble(data, size, 0.0, 1.0) < 0.5;
  s.latitude = TakeDouble(data, size, -1.6, 1.6);
  s.longitudeSeconds = TakeDouble(data, size, -50000.0, 50000.0);
  s.localSiderealTime = TakeDouble(data, size, -2e6, 2e6);
  s.clock.year = static_cast<int>(TakeDouble(data, size, 1900.0, 2200.0));
  s.clock.month = 1 + static_cast<int>(TakeDouble(data, size, 0.0, 11.99));
  s.clock.day = 1 + static_cast<int>(TakeDouble(data, size, 0.0, 27.99));
  s.clock.hour = static_cast<int>(TakeDouble(data, size, 0.0, 23.99));
  s.clock.minute = static_cast<int>(TakeDouble(data, size, 0.0, 59.99));
  s.clock.second = static_cast<int>(TakeDouble(data, size, 0.0, 59.99));
  s.zoneShiftSeconds = TakeDouble(data, size, 0.0, 1.0) < 0.5 ? 3600 : 7200;
  s.tracking = TakeDouble(data, size, 0.0, 1.0) < 0.5;
  // A site name of up to 20 arbitrary bytes.
  const std::size_t nameBytes = std::min<std::size_t>(size, static_cast<std::size_t>(TakeDouble(data, size, 0.0, 20.99)));
  s.siteName.assign(reinterpret_cast<const char*>(data), nameBytes);
  data += nameBytes;
  size -= nameBytes;
  return s;
}

// Hands the rest of the input to `feed` in pieces whose lengths the input
// itself chooses (1..64 bytes, from each piece's first byte) until `feed`
// says the connection is closed.
template <typename Feed>
void FeedInPieces(const uint8_t* data, std::size_t size, Feed&& feed) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const std::size_t piece = 1 + static_cast<uint8_t>(rest.front()) % 64;
    const std::string_view chunk = rest.substr(0, piece);
    rest.remove_prefix(chunk.size());
    if (!feed(chunk)) break;
  }
}

}  // namespace fuzz
