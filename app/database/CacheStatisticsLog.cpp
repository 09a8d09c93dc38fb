#include "app/database/CacheStatisticsLog.h"

#include <cstdio>
#include <filesystem>

#include "app/prefs/ZkPreferenceKeys.h"
#include "app/prefs/ZkSettings.h"
#include "core/base/text-conversion/ValueToText.h"
#include "platform/dbmg/core/DBZkEngine.h"

namespace {

std::function<std::time_t()> gCacheLogClock;

std::time_t CacheLogNow() { return gCacheLogClock ? gCacheLogClock() : std::time(nullptr); }

template <class T, class V>
T CacheSetting(const mosa::VPreferences* settings, const mosa::StBagKeyWithDefault<T, V>& key) {
  return settings != nullptr ? settings->GetValue(key) : key.GetDefault();
}

}  // namespace

void SetCacheLogClock(std::function<std::time_t()> clock) { gCacheLogClock = std::move(clock); }

std::string CacheLogFileName(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &local);
  return std::string("CacheLog_") + stamp;
}

mosa::VValueBag* BuildCacheLogHeader(int32_t level, const CacheLogDatabaseInfo& info,
                                     const mosa::VPreferences* settings, int64_t minimumSizeToFree) {
  namespace cache = zkprefs::zk::database::cache;
  mosa::VValueBag* header = new mosa::VValueBag();
  header->SetLong("mem_stats_level", level);
  header->SetString("structure_path", mosa::VString(info.structurePath.c_str()));
  header->SetString("data_path", mosa::VString(info.dataPath.c_str()));
  char hex[9];
  oldmosa::LongToHexHalves(info.version, hex);
  const std::string version = std::string(hex, 8) + " build " + std::to_string(info.build);
  header->SetString("application_version", mosa::VString(version.c_str()));

  const int32_t flushSeconds = settings != nullptr ? GetFlushBufferDelay(*settings) / 1000 : 0;
  char lines[1024];
  std::snprintf(lines, sizeof lines,
                "Adaptative\t%d\rFixed size\t%d\rReserved\t%d\rPercentage\t%d\rMin\t%d\rMax\t%d\r"
                "In physical memory\t%d\rFlush buffers every\t%ds\rMin size to free in cache\t%d\r",
                int(CacheSetting(settings, cache::adaptative)), int(CacheSetting(settings, cache::size_fixed)),
                int(CacheSetting(settings, cache::size_reserved)), int(CacheSetting(settings, cache::percentage)),
                int(CacheSetting(settings, cache::size_minimum)), int(CacheSetting(settings, cache::size_maximum)),
                int(CacheSetting(settings, cache::keep_in_physical_memory)), int(flushSeconds),
                int(minimumSizeToFree));
  header->SetString("cache_settings", mosa::VString(lines));
  return header;
}

int32_t CacheStatisticsLogParameter(dbmg::CDBZkManager* engine, const std::string& logsFolder,
                                    const CacheLogDatabaseInfo& info, const mosa::VPreferences* settings, bool set,
                                    int32_t level) {
  if (engine == nullptr) return 0;
  if (!set) return engine->IsCacheLogRunning() ? 1 : 0;
  if (level == 0) {
    engine->StopCacheLog();
    return 0;
  }
  if (logsFolder.empty()) return 0;
  std::error_code error;
  std::filesystem::create_directories(logsFolder, error);
  if (!std::filesystem::is_directory(logsFolder, error)) return 0;
  mosa::VValueBag* header = BuildCacheLogHeader(level, info, settings, engine->GetMinimumSizeToFree());
  engine->StartCacheLog(logsFolder, CacheLogFileName(CacheLogNow()), header);
  header->Release();
  return 0;
}
