#pragma once
// The p-quantile (0..1) of samples, the nearest sample by rank; 0 when none.

#include <algorithm>
#include <cstddef>
#include <vector>

inline double NearestRankPercentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  const std::size_t at = std::min(samples.size() - 1, static_cast<std::size_t>(p * (samples.size() - 1) + 0.5));
  return samples[at];
}
