#include "app/database/DatabaseParameters.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sstream>

#include "app/prefs/ZkPreferenceKeys.h"
#include "language/runtime/DebugLog.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "server/web/Security.h"
#include "server/web/VWebSettings.h"

namespace {

std::atomic<IDatabaseParameterHost*> gCurrentParameterHost{nullptr};
std::atomic<int32_t> gParameterCounter{0};
std::mutex gPhpMutex;
PhpRunningSettings gPhp;

namespace web_sa = zkprefs::zk::web::standalone_server;
namespace web_rm = zkprefs::zk::web::remote;

template <class T, class V>
T ReadParameterKey(IDatabaseParameterHost* host, const mosa::StBagKeyWithDefault<T, V>& key) {
  const mosa::VPreferences* preferences = host != nullptr ? host->GetPreferencesForReading() : nullptr;
  return preferences != nullptr ? preferences->GetValue(key) : key.GetDefault();
}

// Stores through the settings writer; false when the settings are locked.
template <class T, class V>
bool StoreParameterKey(IDatabaseParameterHost* host, const mosa::StBagKeyWithDefault<T, V>& key, const T& value) {
  if (host == nullptr || host->GetSettingsDatabase() == nullptr) return false;
  VZkSettingsWriter writer(host->GetSettingsDatabase(), host);
  if (writer.GetSettings() == nullptr) return false;
  writer.GetSettings()->SetValue(key, value);
  return true;
}

int32_t ClampParameter(int32_t value, int32_t low, int32_t high) { return std::clamp(value, low, high); }

// "all", or the numbers ascending joined by ";".
std::string FilterText(const std::set<int32_t>& filter) {
  if (filter.empty()) return "all";
  std::string text;
  for (int32_t number : filter) {
    if (!text.empty()) text += ';';
    text += std::to_string(number);
  }
  return text;
}

std::set<int32_t> ParseFilter(const std::string& text) {
  std::set<int32_t> filter;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ';')) {
    try {
      size_t used = 0;
      const long number = std::stol(item, &used);
      if (number >= 0 && number <= INT32_MAX) filter.insert(int32_t(number));
    } catch (...) {
      // not a number: skipped
    }
  }
  return filter;
}

bool IsInvalidSelector(int32_t selector) {
  if (selector < -1 || selector > 84) return true;
  switch (selector) {
    case 0: case 38: case 70: case 71: case 72: case 73: case 78: case 81: case 82: case 83:
      return true;
    default:
      return false;
  }
}

// Selectors a remote client answers itself (or with the server for 12).
bool IsClientSideSelector(int32_t selector) {
  switch (selector) {
    case 12: case 14: case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 29:
    case 41: case 45: case 48: case 52:
      return true;
    default:
      return false;
  }
}

// Selectors of this machine even on a remote client.
bool IsLocalOnClientSelector(int32_t selector) {
  switch (selector) {
    case 32: case 34: case 37: case 46: case 47: case 62: case 63: case 64: case 66: case 67:
    case 68: case 69: case 74:
      return true;
    default:
      return selector >= 49 && selector <= 60;
  }
}

// Web process pool bounds (6, 7, 19, 20): 0..32767, stored and, for the standalone server,
// the running value too.
int32_t PoolParameter(IDatabaseParameterHost* host, const zkprefs::LongKey& key, bool set, int32_t value,
                      bool running, bool minimum) {
  if (!set) return ReadParameterKey(host, key);
  const int32_t clamped = ClampParameter(value, 0, 32767);
  const int32_t before = ReadParameterKey(host, key);
  StoreParameterKey(host, key, clamped);
  if (running) {
    if (minimum)
      VWebSettings::SetPoolMinimum(clamped);
    else
      VWebSettings::SetPoolMaximum(clamped);
  }
  return before;
}

int32_t PhpParameter(IDatabaseParameterHost* host, int32_t selector, bool set, int32_t value, bool* invalid,
                     mosa::VString* text) {
  if (invalid != nullptr) *invalid = false;
  std::lock_guard<std::mutex> lock(gPhpMutex);
  namespace php = zkprefs::zk::php;
  switch (selector) {
    case 55:
      if (text == nullptr) {
        if (invalid != nullptr) *invalid = true;
        return 0;
      }
      if (set) {
        gPhp.ipAddress = text->ToUTF8();
        gPhp.ipSet = true;
      } else {
        *text = gPhp.ipSet ? mosa::VString(gPhp.ipAddress.c_str()) : ReadParameterKey(host, php::ip_address);
      }
      return 0;
    case 56: {
      const int32_t current = gPhp.portNumber != 0 ? gPhp.portNumber : ReadParameterKey(host, php::port_number);
      if (set) gPhp.portNumber = (value >= 1 && value <= 65535) ? value : php::port_number.GetDefault();
      return current;
    }
    case 57: {
      const int32_t current =
          gPhp.childrenCount != 0 ? gPhp.childrenCount : ReadParameterKey(host, php::children_count);
      if (set) gPhp.childrenCount = ClampParameter(value, 1, 100);
      return current;
    }
    case 58: {
      const int32_t current = gPhp.maxRequests != 0 ? gPhp.maxRequests : ReadParameterKey(host, php::max_requests);
      if (set) gPhp.maxRequests = ClampParameter(value, 100, 2000);
      return current;
    }
    case 59: {
      const int32_t current = gPhp.dynamicInterpreter >= 0 ? gPhp.dynamicInterpreter
                                                           : int32_t(ReadParameterKey(host, php::dynamic_interpreter));
      if (set) gPhp.dynamicInterpreter = value != 0 ? 1 : 0;
      return current;
    }
    default: {
      const int32_t current = gPhp.externalInterpreter >= 0
                                  ? gPhp.externalInterpreter
                                  : int32_t(ReadParameterKey(host, php::external_interpreter));
      if (set) gPhp.externalInterpreter = value != 0 ? 1 : 0;
      return current;
    }
  }
}

// A stored long key: read answers it, change stores the value and answers the one before.
int32_t StoredLongParameter(IDatabaseParameterHost* host, const zkprefs::LongKey& key, bool set, int32_t value) {
  const int32_t before = ReadParameterKey(host, key);
  if (set) StoreParameterKey(host, key, value);
  return before;
}

}  // namespace

void SetCurrentDatabaseParameterHost(IDatabaseParameterHost* host) { gCurrentParameterHost = host; }
IDatabaseParameterHost* GetCurrentDatabaseParameterHost() { return gCurrentParameterHost; }

PhpRunningSettings GetPhpRunningSettings() {
  std::lock_guard<std::mutex> lock(gPhpMutex);
  return gPhp;
}

void ResetDatabaseParametersForTest() {
  std::lock_guard<std::mutex> lock(gPhpMutex);
  gPhp = PhpRunningSettings();
  gParameterCounter = 0;
}

int32_t DatabaseParameter(int16_t table, int32_t selector, bool set, int32_t value, bool* invalid,
                          mosa::VString* text, IDatabaseParameterHost* database) {
  IDatabaseParameterHost* host = database != nullptr ? database : GetCurrentDatabaseParameterHost();
  if (host == nullptr || !host->IsRemote() || IsLocalOnClientSelector(selector))
    return LocalDatabaseParameter(table, selector, set, value, invalid, text, host);
  if (invalid != nullptr) *invalid = false;
  if (IsInvalidSelector(selector)) {
    if (invalid != nullptr) *invalid = true;
    return 0;
  }
  if (!IsClientSideSelector(selector)) return host->RequestServerParameter(set, table, selector, value);
  switch (selector) {
    case 19:
      return PoolParameter(host, web_rm::options::web_processes::pool_min, set, value, false, true);
    case 20:
      return PoolParameter(host, web_rm::options::web_processes::pool_max, set, value, false, false);
    case 14:
      if (set && value < 0) return 0;  // per-process override: not built yet
      return StoredLongParameter(host, zkprefs::zk::server::network::client_server::connections_timeout, set, value);
    case 22: {
      VWebSettings* web = host->GetWebSettings();
      const int32_t before = web != nullptr ? web->GetPort(true) : ReadParameterKey(host, web_rm::configuration::port_number);
      if (set) {
        if (web != nullptr) web->SetPort(value, true);
        StoreParameterKey(host, web_rm::configuration::port_number, value);
      }
      return before;
    }
    case 25: {
      VWebSettings* web = host->GetWebSettings();
      const int32_t before = web != nullptr ? web->GetMaxConcurrentProcesses() : 0;
      if (set) StoreParameterKey(host, web_rm::options::web_processes::max_concurrent, ClampParameter(value, 10, 32000));
      return before;
    }
    case 48:
      return 0;  // no resource-folder notification manager on this client
    default:
      // 12, 21, 23, 24, 29, 41, 45, 52: not built yet on the client
      return 0;
  }
}

int32_t LocalDatabaseParameter(int16_t table, int32_t selector, bool set, int32_t value, bool* invalid,
                               mosa::VString* text, IDatabaseParameterHost* database) {
  IDatabaseParameterHost* host = database != nullptr ? database : GetCurrentDatabaseParameterHost();
  if (invalid != nullptr) *invalid = false;
  if (IsInvalidSelector(selector)) {
    if (invalid != nullptr) *invalid = true;
    return 0;
  }
  VWebSettings* web = host != nullptr ? host->GetWebSettings() : nullptr;
  switch (selector) {
    case -1:
      return set ? 0 : ++gParameterCounter;
    case 6:
      return PoolParameter(host, web_sa::options::web_processes::pool_min, set, value, true, true);
    case 7:
      return PoolParameter(host, web_sa::options::web_processes::pool_max, set, value, true, false);
    case 13:
    case 14:
      if (value < 0) return 0;  // per-process override: not built yet
      return StoredLongParameter(host, zkprefs::zk::server::network::client_server::connections_timeout, set, value);
    case 15: {
      const int32_t before = web != nullptr ? web->GetPort() : ReadParameterKey(host, web_sa::configuration::port_number);
      if (set && before != 0) {
        int32_t port = value;
        if (web != nullptr) {
          web->SetPort(value);
          port = web->GetPort();
        } else if (port <= 0) {
          port = 80;
        }
        StoreParameterKey(host, web_sa::configuration::port_number, port);
      }
      return before;
    }
    case 18: {
      const int32_t before = web != nullptr ? web->GetMaxConcurrentProcesses() : 0;
      if (set) {
        const int32_t clamped = ClampParameter(value, 10, 32000);
        if (web != nullptr) web->SetMaxConcurrentProcesses(clamped);
        StoreParameterKey(host, web_sa::options::web_processes::max_concurrent, clamped);
      }
      return before;
    }
    case 19:
      return PoolParameter(host, web_rm::options::web_processes::pool_min, set, value, false, true);
    case 20:
      return PoolParameter(host, web_rm::options::web_processes::pool_max, set, value, false, false);
    case 22:
      return StoredLongParameter(host, web_rm::configuration::port_number, set, value);
    case 33:
      return 1;
    case 34: {
      const int32_t before = GetDebugLogLevel();
      if (!set) return before;
      if (value != 0)
        SetDebugLogLevel(value);
      else
        CloseDebugLog();
      return 0;
    }
    case 35:
      return StoredLongParameter(host, zkprefs::zk::server::network::options::publication_port, set, value);
    case 37:
      return StoredLongParameter(host, zkprefs::zk::database::intl::object_inversion, set, value);
    case 39: {
      if (!set) return web != nullptr ? web->GetHTTPSPort() : ReadParameterKey(host, web_sa::configuration::https_port_number);
      StoreParameterKey(host, web_sa::configuration::https_port_number, value);
      if (web != nullptr && value >= 1 && value <= 65535) web->SetHTTPSPort(value);
      return 0;
    }
    case 40:
      return StoredLongParameter(host, web_rm::configuration::https_port_number, set, value);
    case 46:
    case 47:
    case 49:
      // Values outside 0..2 are refused; the per-process table and base contexts are not
      // reached from here yet, so a read answers "no context".
      if (set && (value < 0 || value > 2)) {
        if (invalid != nullptr) *invalid = true;
        return 0;
      }
      return -1;
    case 48:
      return -1;
    case 50:
      if (!set) return web != nullptr ? web->GetCompressionLevel() : 0;
      if (web != nullptr) web->SetCompressionLevel(value >= 1 && value <= 9 ? value : -1);
      return 0;
    case 51:
      if (!set) return web != nullptr ? web->GetCompressionThreshold() : 0;
      if (web != nullptr) web->SetCompressionThreshold(std::max(value, 0));
      return 0;
    case 55: case 56: case 57: case 58: case 59: case 60:
      return PhpParameter(host, selector, set, value, invalid, text);
    case 42: {
      dbmg::CDBZkManager* engine = host != nullptr ? host->GetEngineManager() : nullptr;
      if (engine == nullptr) return 0;
      if (!set) return engine->GetManagerOption();
      int32_t previous = 0;
      engine->SetManagerOption(value, &previous);
      return previous;
    }
    case 61: {
      dbmg::CDBZkManager* engine = host != nullptr ? host->GetEngineManager() : nullptr;
      if (engine == nullptr) return 0;
      if (!set) return engine->GetManagerOption2();
      engine->SetManagerOption2(value);
      return 0;
    }
    case 65:
      if (host == nullptr) return 0;
      return CacheStatisticsLogParameter(host->GetEngineManager(), host->GetLogsFolder(),
                                         host->GetCacheLogDatabaseInfo(), host->GetPreferencesForReading(), set,
                                         value);
    case 9: {
      // A size of 2^31 bytes or more is answered in megabytes, negative.
      dbmg::CDBZkManager* engine = host != nullptr ? host->GetEngineManager() : nullptr;
      const int64_t bytes = engine != nullptr && !set ? engine->GetCurrentCacheSize() : 0;
      return bytes > INT32_MAX ? int32_t(-(bytes / 1048576)) : int32_t(bytes);
    }
    case 66: {
      dbmg::CDBZkManager* engine = host != nullptr ? host->GetEngineManager() : nullptr;
      if (engine == nullptr) return 0;
      const int64_t before = engine->GetMinimumSizeToFree();
      if (set) engine->SetMinimumSizeToFree(value);
      return int32_t(std::min<int64_t>(before, INT32_MAX));
    }
    case 64:
      // The TLS servers' cipher list; an empty text restores the default.
      if (text != nullptr) {
        if (!set) {
          *text = mosa::VString(GetSecurity()->GetSSLCipherList().c_str());
        } else {
          const std::string list = text->ToUTF8();
          GetSecurity()->SetSSLCipherList(list.empty() ? nullptr : list.c_str());
        }
      }
      return 0;
    case 80:
      if (!set) {
        if (text != nullptr) *text = mosa::VString(FilterText(GetDebugLogCommandFilter()).c_str());
        return 0;
      }
      if (text != nullptr) {
        const std::string given = text->ToUTF8();
        SetDebugLogCommandFilter(given == "all" ? std::set<int32_t>() : ParseFilter(given));
      }
      return 0;
    default:
      // 1 to 5, 8, 26, 28, 36, 67, 69, 74, 75 answer 0; the engine, SQL, scheduler, resource and
      // network selectors are not built yet and answer 0 too.
      return 0;
  }
}
