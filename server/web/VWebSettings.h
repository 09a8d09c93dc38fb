// Every setting of the web server: ports and address, character set, keep-alive, compression,
// cache, web processes and sessions, web passwords, the web log and its backup schedule, the
// web-service names. Loaded from the database's preferences; written on the main task and read
// on connection threads without a lock, so each field is a single atomic word and each string
// is replaced whole (an immutable copy published at once).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mosa/app/VPreferences.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class IHTTPServerProjectSettings;

// The key trees.
constexpr const char* kWebStandaloneRoot = "com.zk/web/standalone_server";
constexpr const char* kWebRemoteRoot = "com.zk/web/remote";

// A string read on other threads: each change publishes a new immutable copy.
class VPublishedString {
public:
  VPublishedString() : fValue(std::make_shared<const mosa::VString>()) {}
  explicit VPublishedString(const char* text) : fValue(std::make_shared<const mosa::VString>(text)) {}
  mosa::VString Get() const { return *fValue.load(); }
  void Set(const mosa::VString& value) { fValue.store(std::make_shared<const mosa::VString>(value)); }

private:
  std::atomic<std::shared_ptr<const mosa::VString>> fValue;
};

// The log backup schedule.
class VWebLogBackupSettings : public mosa::VObject {
public:
  int32_t GetMode() const { return fMode; }
  int32_t GetSize() const { return fSize; }
  int32_t GetEvery() const { return fEvery; }
  int32_t GetHour() const { return fHour; }
  const std::map<int32_t, int32_t>& GetDays() const { return fDays; }
  void SetMode(int32_t mode) { fMode = mode; }
  void SetSize(int32_t size) { fSize = size; }
  void SetEvery(int32_t every) { fEvery = every; }
  void SetHour(int32_t hour) { fHour = hour; }
  void SetDay(int32_t day, int32_t hour) { fDays[day] = hour; }

  // From the log/backup keys under the root.
  void LoadFromPreferences(const mosa::VPreferences& preferences, const char* root);
  // Into the log/backup keys under the root.
  void SaveToPreferences(mosa::VPreferences& preferences, const char* root) const;

private:
  int32_t fMode = 0;
  int32_t fSize = 1048576;
  int32_t fEvery = 0;
  int32_t fHour = 0;
  std::map<int32_t, int32_t> fDays;  // day -> hour
};

// What the settings need of their surroundings (all optional).
struct WebSettingsEnvironment {
  // The database is a remote client (the remote key tree and process-wide values).
  std::function<bool()> isRemoteClient;
  // The 4-byte pseudo-resource 'rmax' of the id, or the default.
  std::function<int32_t(int16_t id, int32_t defaultValue)> readMaxRequestResource;
  // The project settings of the running server, or null.
  std::function<IHTTPServerProjectSettings*()> runningServerSettings;
  // Told of "allow_requests".
  std::function<void(bool)> setWebServiceRequestsAllowed;
  // Told of "allow_ssl".
  std::function<void(bool)> setSSLAllowed;
  // Told of an HTTPS port read by LoadPorts.
  std::function<void(int32_t)> setSSLListeningPort;
};

class VWebSettings : public mosa::VObject {
public:
  VWebSettings() = default;

  void SetEnvironment(WebSettingsEnvironment environment) { fEnvironment = std::move(environment); }
  bool IsRemoteClient() const { return fEnvironment.isRemoteClient && fEnvironment.isRemoteClient(); }

  void LoadFromPreferences(const mosa::VPreferences* preferences);
  void LoadPorts(const mosa::VPreferences& preferences);
  // "allow_requests" (told at once) and the web-service name, namespace and wizard prefix.
  void LoadWebServicePreferences(const mosa::VPreferences& preferences);
  void LoadIPAddress(const mosa::VPreferences& preferences);
  void LoadWebFolderSettings(const mosa::VPreferences* defaults, const mosa::VPreferences& preferences);
  void ResetFixedFlags();

  // Compression.
  int32_t GetCompressionLevel() const { return fCompressionLevel; }
  void SetCompressionLevel(int32_t level);
  int32_t GetCompressionThreshold() const { return fCompressionThreshold; }
  void SetCompressionThreshold(int32_t bytes);
  int32_t GetCompressionMaxSize() const { return fCompressionMaxSize; }

  mosa::CharSet GetCharSet() const { return mosa::CharSet(fCharSet.load()); }
  void SetCharSet(int32_t charSet) { fCharSet = charSet; }
  int32_t GetKeepAliveRequests() const { return fKeepAliveRequests; }
  bool GetKeepAlive() const { return fKeepAlive; }
  int32_t GetKeepAliveTimeout() const { return fKeepAliveTimeout; }

  uint32_t GetIPAddress() const { return fIPAddress; }
  void SetIPAddress(uint32_t address) { fIPAddress = address; }
  void SetIPAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    fIPAddress = (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d);
  }
  // Above 65535 ignored, 0 means 80; the process-wide port on a remote client or when asked.
  uint16_t GetPort(bool processWide = false) const;
  void SetPort(int64_t port, bool processWide = false);
  int32_t GetHTTPSPort() const { return fHTTPSPort; }
  void SetHTTPSPort(int32_t port);
  bool GetAllowSSL() const { return fAllowSSL; }

  bool IsPublishAtStartup() const;
  bool GetAllowSyncURLs() const { return fAllowSyncURLs; }
  int32_t GetGenericWebUser() const { return fGenericWebUser; }
  int32_t GetProcessTimeout() const { return fProcessTimeout; }
  void SetProcessTimeout(int32_t seconds);
  int32_t GetPasswordKind() const { return fPasswordKind; }
  bool GetUseDatabasePasswords() const { return fUseDatabasePasswords; }
  void SetPasswordKind(int32_t kind) { fPasswordKind = kind; }
  void SetUseDatabasePasswords(bool on) { fUseDatabasePasswords = on; }
  bool GetVariableComments() const { return fVariableComments; }
  int32_t GetMaxConcurrentProcesses() const { return fMaxConcurrentProcesses; }
  void SetMaxConcurrentProcesses(int32_t count);
  bool GetSendExtended() const { return fSendExtended; }
  bool GetRemoveSlash() const { return fRemoveSlash; }

  int32_t GetMaxRequestSize() const { return fMaxRequestSize; }
  bool IsMaxRequestSizeFixed() const { return fMaxRequestSizeFixed; }
  void SetMaxRequestSize(int32_t size, bool force);

  bool GetUseWebCache() const { return fUseWebCache; }
  int32_t GetCacheMaxSize() const { return fCacheMaxSize; }
  int32_t GetCachedObjectMaxSize() const { return fCachedObjectMaxSize; }

  int32_t GetLogFormat() const { return fLogFormat; }
  void SetLogFormat(int32_t format) { fLogFormat = format; }
  std::vector<int32_t> GetLogTokens() const;
  void SetLogTokens(const mosa::VString& text);
  const VWebLogBackupSettings& GetLogBackupSettings() const { return fLogBackup; }

  mosa::VString GetHomePage() const { return fHomePage.Get(); }
  void SetHomePage(const mosa::VString& page, bool fixed);
  mosa::VString GetHTMLRoot() const { return fHTMLRoot.Get(); }
  void SetHTMLRoot(const mosa::VString& root, bool fixed);
  // The web folder as written in the settings, and the index page's name.
  mosa::VString GetWebFolderPath() const { return GetHTMLRoot(); }
  mosa::VString GetIndexPageName() const { return GetHomePage(); }

  bool IsReuseContext() const { return IsRemoteClient() && fReuseContext; }
  bool GetAutomaticSessionManagement() const { return fAutomaticSessionManagement; }
  // Switching it off expires every session.
  void SetAutomaticSessionManagement(bool on);
  int32_t GetMaxSessions() const { return fMaxSessions; }
  void SetMaxSessions(int32_t count);
  int32_t GetSessionLifetime() const { return fSessionLifetime; }
  void SetSessionLifetime(int32_t seconds);
  mosa::VString GetSessionCookieName() const { return fSessionCookieName.Get(); }
  void SetSessionCookieName(const mosa::VString& name);
  bool GetAutomaticVariablesManagement() const { return fAutomaticVariablesManagement; }
  // The two further strings passed with the session cookie (options 81 and 82).
  mosa::VString GetCookieString1() const { return fCookieString1.Get(); }
  void SetCookieString1(const mosa::VString& text) { fCookieString1.Set(text); }
  mosa::VString GetCookieString2() const { return fCookieString2.Get(); }
  void SetCookieString2(const mosa::VString& text) { fCookieString2.Set(text); }

  // Process-wide values next to the object.
  static uint16_t GetRemotePort();
  static bool GetAllowSyncURLsFlag();
  static int32_t GetPoolMinimum();
  static int32_t GetPoolMaximum();
  static void SetPoolMinimum(int32_t count);
  static void SetPoolMaximum(int32_t count);
  static mosa::VString GetWebServiceName();
  static mosa::VString GetWebServiceNamespace();
  static mosa::VString GetWizardMethodPrefix();

  // Token names.
  static const char* GetLogTokenName(int32_t token);
  // The token of a name (ASCII case ignored), -1 when unknown.
  static int32_t FindLogToken(const std::string& name);

private:
  const char* Root() const { return IsRemoteClient() ? kWebRemoteRoot : kWebStandaloneRoot; }
  void PassLogFormat();

  WebSettingsEnvironment fEnvironment;
  std::atomic<int32_t> fCompressionLevel{1};
  std::atomic<int32_t> fCompressionThreshold{1024};
  std::atomic<int32_t> fCompressionMaxSize{52428800};
  std::atomic<int32_t> fCharSet{mosa::VTC_UTF_8};
  std::atomic<int32_t> fKeepAliveRequests{100};
  std::atomic<uint32_t> fIPAddress{0};
  std::atomic<uint16_t> fPort{80};
  std::atomic<bool> fPublishAtStartup{false};
  std::atomic<int32_t> fHTTPSPort{443};
  std::atomic<bool> fAllowSSL{true};
  std::atomic<bool> fAllowSyncURLs{false};
  std::atomic<int32_t> fGenericWebUser{1};
  std::atomic<int32_t> fProcessTimeout{28800};
  std::atomic<int32_t> fPasswordKind{2};
  std::atomic<bool> fUseDatabasePasswords{false};
  std::atomic<bool> fVariableComments{true};
  std::atomic<int32_t> fMaxConcurrentProcesses{100};
  std::atomic<bool> fSendExtended{true};
  std::atomic<bool> fKeepAlive{true};
  std::atomic<int32_t> fKeepAliveTimeout{15};
  std::atomic<bool> fRemoveSlash{false};
  std::atomic<int32_t> fMaxRequestSize{0};
  std::atomic<bool> fMaxRequestSizeFixed{false};
  std::atomic<bool> fUseWebCache{true};
  std::atomic<int32_t> fCacheMaxSize{524288};
  std::atomic<int32_t> fCachedObjectMaxSize{512};
  std::atomic<int32_t> fLogFormat{0};
  std::atomic<std::shared_ptr<const std::vector<int32_t>>> fLogTokens{std::make_shared<const std::vector<int32_t>>()};
  VWebLogBackupSettings fLogBackup;
  VPublishedString fHomePage;
  std::atomic<bool> fHomePageFixed{false};
  VPublishedString fHTMLRoot;
  std::atomic<bool> fHTMLRootFixed{false};
  std::atomic<bool> fReuseContext{false};
  std::atomic<bool> fAutomaticSessionManagement{true};
  std::atomic<int32_t> fMaxSessions{100};
  std::atomic<int32_t> fSessionLifetime{28800};
  VPublishedString fSessionCookieName;
  VPublishedString fCookieString1;
  VPublishedString fCookieString2;
  std::atomic<bool> fAutomaticVariablesManagement{false};
};

// Splits at ";" and reads each item as an integer.
std::vector<int32_t> SplitSemicolonIntegers(const std::string& text);
