#include "server/web/VWebSettings.h"

#include <cstdlib>
#include <mutex>

#include "platform/httpd/HTTPInterfaces.h"
#include "platform/mosa/core/VTextConverters.h"
#include "server/web/VZkWebSessionManager.h"

namespace {

// Process-wide values.
std::atomic<uint16_t> gRemotePort{80};
std::atomic<bool> gRemotePublishAtStartup{false};
std::atomic<bool> gAllowSyncURLs{false};
std::atomic<int32_t> gPoolMinimum{0};
std::atomic<int32_t> gPoolMaximum{10};
VPublishedString gWebServiceName;
VPublishedString gWebServiceNamespace;
VPublishedString gWizardMethodPrefix;

constexpr const char* kDefaultServiceName = "A_WebService";
constexpr const char* kDefaultServiceNamespace = "http://www.zk.com/namespace/default";
constexpr const char* kDefaultWizardPrefix = "proxy_";

struct TokenName {
  const char* written;
  std::vector<const char*> accepted;
};

const std::vector<TokenName>& TokenTable() {
  static const std::vector<TokenName> table = {
      {"DATE", {"date"}},
      {"TIME", {"time"}},
      {"HOST-NAME", {"host-name"}},
      {"URL", {"url"}},
      {"PATH_ARGS", {"path_args", "path-args"}},
      {"SEARCH_ARGS", {"search_args"}},
      {"METHOD", {"method"}},
      {"CS-URI", {"cs-uri"}},
      {"BYTES_SENT", {"bytes_sent", "bytes-sent"}},
      {"TIME-TAKEN", {"time-taken", "transfer_time", "transfer-time"}},
      {"AGENT", {"agent"}},
      {"USER", {"user"}},
      {"REFERER", {"referer"}},
      {"CONNECTION_ID", {"connection-id", "connection_id"}},
      {"SC-STATUS", {"sc-status", "status"}},
      {"C-IP", {"c-ip"}},
      {"CS-CDNS", {"cs-cdns", "c-dns"}},
      {"CS-URI-STEM", {"cs-uri-stem"}},
      {"CS-URI-QUERY", {"cs-uri-query"}},
      {"CS(HOST)", {"cs(host)"}},
      {"CS(REFERER)", {"cs(referer)"}},
      {"CS(USER-AGENT)", {"cs(user-agent)"}},
      {"CS(COOKIE)", {"cs(cookie)"}},
      {"CS-SIP", {"cs-sip"}},
      {"BYTES_RECEIVED", {"bytes_received", "bytes-received"}},
      {"RFC-931", {"rfc-931"}},
      {"HTTP-REQUEST", {"http-request"}},
  };
  return table;
}

bool EqualsAsciiNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

std::string KeyPath(const char* root, const char* path) { return std::string(root) + "/" + path; }

mosa::VValueSingle* Copy(const mosa::VPreferences& p, const char* root, const char* path, const char* name) {
  const std::string full = KeyPath(root, path);
  return p.CopyValue(mosa::VPreferenceKey(name, full.c_str()));
}

// The stored value read by the getter, else the default.
template <class T, class Getter>
T Read(const mosa::VPreferences& p, const char* root, const char* path, const char* name, T def, Getter get) {
  mosa::VValueSingle* v = Copy(p, root, path, name);
  if (v == nullptr) return def;
  const T r = get(*v);
  delete v;
  return r;
}

int32_t ReadLong(const mosa::VPreferences& p, const char* root, const char* path, const char* name, int32_t def) {
  return Read(p, root, path, name, def, [](const mosa::VValueSingle& v) { return v.GetLong(); });
}

int64_t ReadLong8(const mosa::VPreferences& p, const char* root, const char* path, const char* name, int64_t def) {
  return Read(p, root, path, name, def, [](const mosa::VValueSingle& v) { return v.GetLong8(); });
}

bool ReadBool(const mosa::VPreferences& p, const char* root, const char* path, const char* name, bool def) {
  return Read(p, root, path, name, def, [](const mosa::VValueSingle& v) { return v.GetBoolean(); });
}

mosa::VString ReadText(const mosa::VPreferences& p, const char* root, const char* path, const char* name,
                       const char* def) {
  mosa::VValueSingle* v = Copy(p, root, path, name);
  if (v == nullptr) return mosa::VString(def);
  mosa::VString r;
  v->GetString(r);
  delete v;
  return r;
}

void WriteLong(mosa::VPreferences& p, const char* root, const char* path, const char* name, int32_t value) {
  const std::string full = KeyPath(root, path);
  p.SetStoredValue(mosa::VPreferenceKey(name, full.c_str()), mosa::VLong(value), false);
}

void WriteText(mosa::VPreferences& p, const char* root, const char* path, const char* name, const std::string& value) {
  const std::string full = KeyPath(root, path);
  p.SetStoredValue(mosa::VPreferenceKey(name, full.c_str()), mosa::VString(value.c_str()), false);
}

int32_t ToInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

int32_t TimesKiB(int64_t v) { return ToInt32(v * 1024); }

constexpr const char* kBackupStrings[4] = {"hourly", "daily", "weekly", "monthly"};

}  // namespace

std::vector<int32_t> SplitSemicolonIntegers(const std::string& text) {
  std::vector<int32_t> out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(';', start);
    const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    out.push_back(mosa::VString(item.c_str()).GetLong());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// ---- VWebLogBackupSettings

void VWebLogBackupSettings::LoadFromPreferences(const mosa::VPreferences& p, const char* root) {
  fDays.clear();
  fMode = ReadLong(p, root, "log/backup", "mode", 0);
  const bool remote = std::string(root) == kWebRemoteRoot;
  static const char* const kDefaults[4] = {"12;0", "7;0", "1;{0;0}", "1;1;0"};
  if (fMode == 1) {
    fSize = ReadLong(p, root, "log/backup", "size", 1048576);
  } else if (fMode >= 2 && fMode <= 5) {
    const std::string text =
        ReadText(p, root, "log/backup", kBackupStrings[fMode - 2], remote ? "" : kDefaults[fMode - 2]).ToUTF8();
    const std::vector<int32_t> items = SplitSemicolonIntegers(text);
    if (!text.empty() && items.size() >= 2) {
      fEvery = items[0];
      if (fMode <= 3) {
        fHour = items[1];
      } else {
        for (size_t i = 1; i + 1 < items.size(); i += 2) fDays[items[i]] = items[i + 1];
      }
    }
  }
  if (fMode == 1 && fSize <= 0) fSize = 1048576;
  if ((fMode == 4 || fMode == 5) && fDays.empty()) fMode = 0;
}

void VWebLogBackupSettings::SaveToPreferences(mosa::VPreferences& p, const char* root) const {
  WriteLong(p, root, "log/backup", "mode", fMode);
  if (fMode == 0) {
    WriteLong(p, root, "log/backup", "size", 0);
    for (const char* name : kBackupStrings) WriteText(p, root, "log/backup", name, "");
  } else if (fMode == 1) {
    WriteLong(p, root, "log/backup", "size", fSize);
  } else if (fMode == 2 || fMode == 3) {
    WriteText(p, root, "log/backup", kBackupStrings[fMode - 2], std::to_string(fEvery) + ";" + std::to_string(fHour));
  } else if (fMode == 4 || fMode == 5) {
    std::string text = std::to_string(fEvery);
    for (const auto& [day, hour] : fDays) text += ";" + std::to_string(day) + ";" + std::to_string(hour);
    WriteText(p, root, "log/backup", kBackupStrings[fMode - 2], text);
  }
}

// ---- VWebSettings

void VWebSettings::LoadFromPreferences(const mosa::VPreferences* preferences) {
  if (preferences == nullptr) return;
  const mosa::VPreferences& p = *preferences;
  const bool remote = IsRemoteClient();
  const char* root = Root();
  int32_t processTimeoutMinutes, logFormat, cacheKiB, objectKiB;
  bool allowSSL;
  mosa::VString charSetName, tokens;
  {
    std::lock_guard<std::recursive_mutex> lock(p.GetLock());
    fVariableComments = ReadBool(p, root, "misc", "use_zkvar_comments", true);
    charSetName = ReadText(p, root, "options/text_conversion", "standard_set", "UTF-8");
    fSendExtended = ReadBool(p, root, "options/text_conversion", "send_extended", false);
    fUseWebCache = ReadBool(p, root, "options/cache", "use_zk_web_cache", false);
    cacheKiB = ReadLong(p, root, "options/cache", "cache_max_size", 524288);
    objectKiB = ReadLong(p, root, "options/cache", "cached_object_max_size", 512);
    fUseDatabasePasswords = ReadBool(p, root, "options/web_passwords", "with_zk_passwords", false);
    fPasswordKind = ReadLong(p, root, "options/web_passwords", "kind", 0);
    fGenericWebUser = ReadLong(p, root, "options/web_passwords", "generic_web_user", 0);
    allowSSL = ReadBool(p, root, "configuration", "allow_ssl", true);
    fAllowSyncURLs = ReadBool(p, root, "options/filters", "allow_zksync_urls", false);
    gAllowSyncURLs = fAllowSyncURLs.load();
    const bool publish = ReadBool(p, root, "configuration", "publish_at_startup", false);
    if (remote)
      gRemotePublishAtStartup = publish;
    else
      fPublishAtStartup = publish;
    fKeepAlive = ReadBool(p, root, "options/keep_alive", "with_keep_alive", true);
    fKeepAliveRequests = std::max<int32_t>(3, ReadLong(p, root, "options/keep_alive", "requests_number", 100));
    fKeepAliveTimeout = ReadLong(p, root, "options/keep_alive", "timeout", 15);
    fRemoveSlash = ReadBool(p, root, "misc", "remove_slash", false);
    LoadWebServicePreferences(p);
    processTimeoutMinutes = ReadLong(p, root, "options/web_processes", "timeout_for_inactives", 480);
    gPoolMinimum = ReadLong(p, root, "options/web_processes", "pool_min", 0);
    gPoolMaximum = ReadLong(p, root, "options/web_processes", "pool_max", 10);
    SetMaxConcurrentProcesses(ReadLong(p, root, "options/web_processes", "max_concurrent", 100));
    logFormat = ReadLong(p, root, "log", "format", 0);
    tokens = ReadText(p, root, "log", "tokens", "");
    SetAutomaticSessionManagement(ReadBool(p, root, "configuration", "automatic_session_management", true));
    fReuseContext = ReadBool(p, root, "configuration", "reuse_context", true);
    fAutomaticVariablesManagement = ReadBool(p, root, "misc", "automatic_variables_management", false);
  }
  fProcessTimeout = processTimeoutMinutes < 0 ? -1 : ToInt32(int64_t(processTimeoutMinutes) * 60);
  fCharSet = charSetName.IsEmpty() ? int32_t(mosa::VTC_UTF_8)
                                   : int32_t(mosa::VTextConverters::GetCharSetFromName(charSetName));
  fCacheMaxSize = TimesKiB(cacheKiB);
  fCachedObjectMaxSize = TimesKiB(objectKiB);
  fAllowSSL = allowSSL;
  if (fEnvironment.setSSLAllowed) fEnvironment.setSSLAllowed(allowSSL);
  SetLogFormat(logFormat);
  SetLogTokens(tokens);
  fLogBackup.LoadFromPreferences(p, root);
  const int32_t concurrent = fMaxConcurrentProcesses;
  if (concurrent > 0 && concurrent < gPoolMaximum) {
    gPoolMaximum = concurrent;
    if (gPoolMinimum > concurrent) gPoolMinimum = concurrent;
  }
  const int32_t rmax = fEnvironment.readMaxRequestResource
                           ? fEnvironment.readMaxRequestResource(remote ? -101 : -1, INT32_MAX)
                           : INT32_MAX;
  SetMaxRequestSize(rmax, false);
  if (fSessionCookieName.Get().IsEmpty()) fSessionCookieName.Set("ZkSID");
}

void VWebSettings::LoadWebServicePreferences(const mosa::VPreferences& p) {
  const char* root = Root();
  std::lock_guard<std::recursive_mutex> lock(p.GetLock());
  const bool allowRequests = ReadBool(p, root, "webservices/server", "allow_requests", true);
  if (fEnvironment.setWebServiceRequestsAllowed) fEnvironment.setWebServiceRequestsAllowed(allowRequests);
  // An empty text gets its default.
  auto set = [&](VPublishedString& target, const char* path, const char* name, const char* def) {
    const mosa::VString value = ReadText(p, root, path, name, def);
    target.Set(value.IsEmpty() ? mosa::VString(def) : value);
  };
  set(gWebServiceName, "webservices/server", "name", kDefaultServiceName);
  set(gWebServiceNamespace, "webservices/server", "name_space", kDefaultServiceNamespace);
  set(gWizardMethodPrefix, "webservices/client", "wizard_method_prefix", kDefaultWizardPrefix);
}

void VWebSettings::LoadPorts(const mosa::VPreferences& p) {
  const char* root = Root();
  SetPort(ReadLong8(p, root, "configuration", "port_number", 80), false);
  const int64_t https = ReadLong8(p, root, "configuration", "https_port_number", 443);
  if (https >= 1 && https <= 65535) {
    fHTTPSPort = int32_t(https);
    if (fEnvironment.setSSLListeningPort) fEnvironment.setSSLListeningPort(int32_t(https));
  }
}

void VWebSettings::LoadIPAddress(const mosa::VPreferences& p) {
  fIPAddress = uint32_t(ReadLong8(p, Root(), "configuration", "ip_address", 0));
}

void VWebSettings::LoadWebFolderSettings(const mosa::VPreferences* defaults, const mosa::VPreferences& preferences) {
  mosa::VString root("WebFolder"), home("index.html");
  const std::vector<std::string> path = {"com.zk", "web", IsRemoteClient() ? "remote" : "standalone_server",
                                         "configuration", "hosts"};
  auto readHost = [&](const mosa::VPreferences& p) {
    std::lock_guard<std::recursive_mutex> lock(p.GetLock());
    mosa::VValueBag* content = p.RetainContent();
    if (content == nullptr) return;
    const mosa::VValueBag* bag = content;
    for (const std::string& name : path) {
      bag = bag->GetUniqueElement(name.c_str());
      if (bag == nullptr) break;
    }
    if (bag != nullptr) {
      if (const mosa::VValueBag* host = bag->GetUniqueElement("host")) {
        mosa::VString value;
        if (host->GetString("html_root", value) && !value.IsEmpty()) root = value;
        if (host->GetString("home_page", value)) home = value;
      }
    }
    content->Release();
  };
  if (defaults != nullptr) readHost(*defaults);
  readHost(preferences);
  if (!fHomePageFixed) fHomePage.Set(home);
  if (!fHTMLRootFixed) fHTMLRoot.Set(root);
}

void VWebSettings::ResetFixedFlags() {
  fHomePageFixed = false;
  fHTMLRootFixed = false;
  fMaxRequestSizeFixed = false;
}

void VWebSettings::SetCompressionLevel(int32_t level) {
  fCompressionLevel = (level == -1 || (level >= 1 && level <= 9)) ? level : 1;
}

void VWebSettings::SetCompressionThreshold(int32_t bytes) { fCompressionThreshold = std::max<int32_t>(1024, bytes); }

uint16_t VWebSettings::GetPort(bool processWide) const {
  return (processWide || IsRemoteClient()) ? gRemotePort.load() : fPort.load();
}

void VWebSettings::SetPort(int64_t port, bool processWide) {
  if (port > 65535) return;
  if (port <= 0) port = 80;
  if (processWide || IsRemoteClient())
    gRemotePort = uint16_t(port);
  else
    fPort = uint16_t(port);
}

void VWebSettings::SetHTTPSPort(int32_t port) {
  if (port >= 1 && port <= 65535) fHTTPSPort = port;
}

bool VWebSettings::IsPublishAtStartup() const {
  return IsRemoteClient() ? gRemotePublishAtStartup.load() : fPublishAtStartup.load();
}

void VWebSettings::SetProcessTimeout(int32_t seconds) { fProcessTimeout = seconds < -1 ? 28800 : seconds; }

void VWebSettings::SetMaxConcurrentProcesses(int32_t count) {
  count = std::clamp<int32_t>(count, 10, 32000);
  fMaxConcurrentProcesses = count;
  if (fMaxSessions > count) fMaxSessions = count;
}

void VWebSettings::SetMaxSessions(int32_t count) {
  if (count <= 0) count = 100;
  fMaxSessions = count;
  if (fMaxConcurrentProcesses > count) fMaxConcurrentProcesses = count;
}

void VWebSettings::SetSessionLifetime(int32_t seconds) {
  fSessionLifetime = (seconds > 0 || seconds == -1) ? seconds : 28800;
}

void VWebSettings::SetAutomaticSessionManagement(bool on) {
  // Switched off: every session expires at once.
  if (!fAutomaticSessionManagement.exchange(on) || on) return;
  GetWebSessionManager().ExpireAllSessions();
}

void VWebSettings::SetSessionCookieName(const mosa::VString& name) {
  fSessionCookieName.Set(name.IsEmpty() ? mosa::VString("ZkSID") : name);
}

void VWebSettings::SetMaxRequestSize(int32_t size, bool force) {
  if (size < 102400) size = 102400;
  if (fMaxRequestSizeFixed && !force) return;
  fMaxRequestSize = size;
  if (force) fMaxRequestSizeFixed = true;
  if (fEnvironment.runningServerSettings)
    if (IHTTPServerProjectSettings* s = fEnvironment.runningServerSettings()) s->SetMaxRequestSize(size);
}

std::vector<int32_t> VWebSettings::GetLogTokens() const { return *fLogTokens.load(); }

void VWebSettings::SetLogTokens(const mosa::VString& text) {
  const int32_t format = fLogFormat;
  if (text.IsEmpty() || format < 1 || format > 4) return;
  std::vector<int32_t> tokens;
  const std::string utf8 = text.ToUTF8();
  size_t start = 0;
  for (;;) {
    const size_t end = utf8.find(';', start);
    const int32_t token = FindLogToken(utf8.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (token >= 0) tokens.push_back(token);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  fLogTokens.store(std::make_shared<const std::vector<int32_t>>(tokens));
  if (!tokens.empty()) PassLogFormat();
}

void VWebSettings::PassLogFormat() {
  if (!fEnvironment.runningServerSettings) return;
  if (IHTTPServerProjectSettings* s = fEnvironment.runningServerSettings()) s->SetLogFormat(fLogFormat, GetLogTokens());
}

void VWebSettings::SetHomePage(const mosa::VString& page, bool fixed) {
  fHomePage.Set(page);
  if (fixed) fHomePageFixed = true;
}

void VWebSettings::SetHTMLRoot(const mosa::VString& root, bool fixed) {
  fHTMLRoot.Set(root);
  if (fixed) fHTMLRootFixed = true;
}

uint16_t VWebSettings::GetRemotePort() { return gRemotePort; }
bool VWebSettings::GetAllowSyncURLsFlag() { return gAllowSyncURLs; }
int32_t VWebSettings::GetPoolMinimum() { return gPoolMinimum; }
int32_t VWebSettings::GetPoolMaximum() { return gPoolMaximum; }
void VWebSettings::SetPoolMinimum(int32_t count) { gPoolMinimum = count; }
void VWebSettings::SetPoolMaximum(int32_t count) { gPoolMaximum = count; }
mosa::VString VWebSettings::GetWebServiceName() { return gWebServiceName.Get(); }
mosa::VString VWebSettings::GetWebServiceNamespace() { return gWebServiceNamespace.Get(); }
mosa::VString VWebSettings::GetWizardMethodPrefix() { return gWizardMethodPrefix.Get(); }

const char* VWebSettings::GetLogTokenName(int32_t token) {
  const auto& table = TokenTable();
  return token >= 0 && size_t(token) < table.size() ? table[size_t(token)].written : "UNKNWON";
}

int32_t VWebSettings::FindLogToken(const std::string& name) {
  const auto& table = TokenTable();
  for (size_t i = 0; i < table.size(); ++i)
    for (const char* accepted : table[i].accepted)
      if (EqualsAsciiNoCase(name, accepted)) return int32_t(i);
  return -1;
}
