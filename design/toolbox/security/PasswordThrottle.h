// The delay after repeated refused passwords: the third refusal within 600 ticks of the first
// of its series waits 600 ticks (the process yields meanwhile); a fourth starts a new series.
// Series are kept per source: "" for local checks, the peer address for network logins.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class VPasswordThrottle {
 public:
  static constexpr uint32_t kWindowTicks = 600;
  static constexpr uint32_t kDelayTicks = 600;
  static constexpr size_t kMaxSources = 4096;

  // Counts a refusal of the source; true when it waited.
  bool NoteFailure(const std::string& source);
  void Reset() { fSeries.clear(); }

 private:
  struct Series {
    int32_t count = 0;
    uint32_t first = 0;
  };
  // Drops series whose first refusal is older than the window.
  void Prune(uint32_t now);

  std::map<std::string, Series> fSeries;
};

// The program's throttle.
VPasswordThrottle& GetPasswordThrottle();
