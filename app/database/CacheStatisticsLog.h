// The engine's cache statistics log: its folder, its name by start time and its header.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "platform/mosa/app/VPreferences.h"

namespace dbmg {
class CDBZkManager;
}

// "CacheLog_" and the local time of the start as "%Y-%m-%dT%H-%M-%S".
std::string CacheLogFileName(std::time_t when);

// What the header describes of the database.
struct CacheLogDatabaseInfo {
  std::string structurePath;  // native path, or the file name without a file object
  std::string dataPath;
  uint32_t version = 0;
  int32_t build = 0;
};
// The header bag (owned by the caller): level, paths, version and the nine cache settings lines.
mosa::VValueBag* BuildCacheLogHeader(int32_t level, const CacheLogDatabaseInfo& info,
                                     const mosa::VPreferences* settings, int64_t minimumSizeToFree);

// Reads (1 running, 0 stopped) or starts (level non-zero) / stops (0) the log; without an
// engine manager every call answers 0; without a folder nothing starts.
int32_t CacheStatisticsLogParameter(dbmg::CDBZkManager* engine, const std::string& logsFolder,
                                    const CacheLogDatabaseInfo& info, const mosa::VPreferences* settings, bool set,
                                    int32_t level);

// The clock of the start times (tests); null restores the system clock.
void SetCacheLogClock(std::function<std::time_t()> clock);
