#include "server/web/VWebServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/httpd/HTTPInterfaces.h"
#include "platform/mosa/core/VErrorBase.h"
#include "server/web/Security.h"
#include "server/web/VZkURLHTTPRequestHandler.h"
#include "server/web/VZkWebSessionManager.h"
#include "server/web/WebAuthentication.h"
#include "server/web/WebResponseHelpers.h"

namespace {

std::atomic<bool> gServerVersionPublished{false};
std::atomic<bool> gWebServiceRequestsAllowed{true};

bool IsPrivilegedPort(int32_t port) { return port < 1024; }

// Writes the bytes into a new file; an existing file or a link is left alone.
void WriteNewFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
}

std::string ReplaceAll(std::string text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
  return text;
}

}  // namespace

VWebServer::VWebServer() = default;

VWebServer::~VWebServer() {
  ReleaseProject();
  if (fURLHandler != nullptr) fURLHandler->Release();
  if (fErrorHandler != nullptr) fErrorHandler->Release();
  if (fAuthenticationManager != nullptr) fAuthenticationManager->Release();
}

void VWebServer::SetHost(IWebServerHost* host) {
  fHost = host;
  WebSettingsEnvironment environment;
  environment.isRemoteClient = [this] { return fHost != nullptr && fHost->IsRemoteClient(); };
  environment.readMaxRequestResource = [this](int16_t id, int32_t def) {
    return fHost != nullptr ? fHost->ReadMaxRequestResource(id, def) : def;
  };
  environment.setWebServiceRequestsAllowed = [](bool allowed) { SetWebServiceRequestsAllowed(allowed); };
  environment.runningServerSettings = [this]() -> IHTTPServerProjectSettings* {
    return (fProject != nullptr && fProject->IsProcessing()) ? fProject->GetSettings() : nullptr;
  };
  fSettings.SetEnvironment(std::move(environment));
}

void VWebServer::ReleaseProject() {
  if (fProject == nullptr) return;
  fProject->GetStartedSignal().Disconnect(this);
  fProject->GetStoppedSignal().Disconnect(this);
  fProject->Release();
  fProject = nullptr;
}

void VWebServer::AttachComponent() {
  ReleaseProject();
  // The handlers read the component when they are made.
  if (fURLHandler != nullptr) fURLHandler->Release();
  if (fErrorHandler != nullptr) fErrorHandler->Release();
  if (fAuthenticationManager != nullptr) fAuthenticationManager->Release();
  fURLHandler = nullptr;
  fErrorHandler = nullptr;
  fAuthenticationManager = nullptr;
  fComponent = fHost != nullptr ? fHost->GetHTTPComponent() : nullptr;
  fSettings.ResetFixedFlags();
}

IHTTPServerProject* VWebServer::GetProject() {
  if (fProject == nullptr && fComponent != nullptr && fHost != nullptr && fHost->HasDatabase())
    fProject = fComponent->NewProject(fHost->GetStructureFolder());
  return fProject;
}

void VWebServer::ReloadSettings() {
  if (fHost == nullptr) return;
  const mosa::VPreferences* preferences = fHost->GetPreferences();
  if (preferences == nullptr) return;
  fSettings.LoadFromPreferences(preferences);
  fSettings.LoadPorts(*preferences);
  fSettings.LoadIPAddress(*preferences);
  fSettings.LoadWebFolderSettings(fHost->GetDefaultPreferences(), *preferences);
}

bool VWebServer::Start(bool doNotAskForHelperTool) {
  if (fStarted) return false;
  std::unique_lock<std::mutex> lock(fStartLock, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  if (fComponent == nullptr || fHost == nullptr) return fStarted;
  ReloadSettings();
  IHTTPServerProject* project = GetProject();
  if (project == nullptr) return false;
  project->PrepareStart();
  project->SetStartOption(0);
  fComponent->RegisterProject(project);

  IHTTPServerProjectSettings* s = project->GetSettings();
  const VWebSettings& w = fSettings;
  s->SetListeningAddress(w.GetIPAddress());
  s->SetListeningPort(w.GetPort());
  s->SetAllowSSL(w.GetAllowSSL());
  s->SetSSLListeningPort(w.GetHTTPSPort());
  // HTTPS through the program's TLS object; without a key pair the SSL port stays closed.
  Security* security = GetSecurity();
  if (security != nullptr) security->SetSSLAllowed(w.GetAllowSSL());
  project->SetSSLConnectionHook(w.GetAllowSSL() && security != nullptr ? security->MakeServerRelay() : nullptr);
  s->SetBaseFolder(fHost->GetStructureFolder());
  s->SetDefaultCharSet(w.GetCharSet());
  s->SetStartMode(0);
  s->SetKeepAlive(w.GetKeepAlive());
  s->SetKeepAliveTimeout(w.GetKeepAliveTimeout());
  s->SetKeepAliveMaxRequests(w.GetKeepAliveRequests());
  s->SetCompressionEnabled(w.GetCompressionLevel() != 0);
  s->SetCompressionThreshold(w.GetCompressionThreshold());
  s->SetCompressionMaxSize(w.GetCompressionMaxSize());
  s->SetMaxRequestSize(w.GetMaxRequestSize());
  if (IWebCacheManager* cache = fComponent->GetCacheManager()) {
    cache->SetEnabled(w.GetUseWebCache());
    cache->SetCacheMaxSize(w.GetCacheMaxSize());
    cache->SetCachedObjectMaxSize(w.GetCachedObjectMaxSize());
  }
  const mosa::VFilePath logs = fHost->GetLogsFolder();
  if (!logs.IsEmpty()) {
    s->SetLogFolder(logs);
    s->SetLogFileName(fHost->GetListString(401, 5));
    s->SetLogFormat(w.GetLogFormat(), w.GetLogTokens());
    s->SetLogBackupFolderName(fHost->GetListString(10135, 3));
    const VWebLogBackupSettings& backup = w.GetLogBackupSettings();
    s->SetLogBackupMode(backup.GetMode());
    s->SetLogBackupSize(backup.GetSize() / 1024);
    s->SetLogBackupPeriod(backup.GetEvery());
    s->SetLogBackupHour(backup.GetHour());
    s->SetLogBackupDays({backup.GetDays().begin(), backup.GetDays().end()});
  }
  s->SetProjectName(fHost->GetDatabaseName());
  s->SetPasswordKind(w.GetPasswordKind());
  // The URL handler, the error handler and the authentication manager.
  if (fURLHandler == nullptr) {
    fURLHandler = new VZkURLHTTPRequestHandler(fComponent);
    fErrorHandler = new VZkErrorProcessingHandler();
    fAuthenticationManager = new VZkAuthenticationManager(fComponent);
  }
  project->RemoveHTTPRequestHandler(fURLHandler);  // once, however often it starts
  project->AddHTTPRequestHandler(fURLHandler);
  project->SetErrorProcessingHandler(fErrorHandler);
  project->SetAuthenticationManager(fAuthenticationManager);

  mosa::VError error = mosa::VE_OK;
  const int32_t port = w.GetPort();
  const int32_t sslPort = w.GetHTTPSPort();
  if (IsPrivilegedPort(port) || sslPort <= 1023) {
    bool goOn = fHost->IsHelperToolInstalled() || doNotAskForHelperTool;
    if (!goOn) {
      std::string text = fHost->GetHelperToolMessage().ToUTF8();
      const size_t at = text.find("[#port]");
      if (at != std::string::npos)
        text.replace(at, 7, std::to_string(IsPrivilegedPort(port) ? port : sslPort));
      if (fHost->AskOKCancel(mosa::VString(text.c_str()))) goOn = fHost->InstallHelperTool();
    }
    if (goOn) {
      if (fHost->IsHelperToolInstalled()) {
        int descriptor = -1, sslDescriptor = -1;
        if (IsPrivilegedPort(port)) descriptor = fHost->BindPrivilegedSocket(w.GetIPAddress(), uint16_t(port));
        if (w.GetAllowSSL() && sslPort <= 1023)
          sslDescriptor = fHost->BindPrivilegedSocket(w.GetIPAddress(), uint16_t(sslPort));
        if (descriptor != -1) project->SetListeningSocket(descriptor);
        if (sslDescriptor != -1) project->SetSSLListeningSocket(sslDescriptor);
      }
    } else {
      error = MakeHTTPError(kHTTPErrorHelperToolRefused);
    }
  }
  if (error == mosa::VE_OK) error = project->StartProcessing();
  if (error != mosa::VE_OK) {
    mosa::_ThrowError(error);
    fHost->Notify(fHost->GetListString(90, 67));
    fComponent->UnregisterProject(project);
    fStarted = false;
    return false;
  }
  if (project->IsProcessing()) {
    fStarted = true;
    EnsureWebFolder(w.GetWebFolderPath(), w.GetIndexPageName());
    project->GetStartedSignal().Connect(this, [this] { OnServerStarted(); });
    project->GetStoppedSignal().Connect(this, [this] { OnServerStopped(); });
  } else {
    fStarted = false;
  }
  return fStarted;
}

void VWebServer::Stop() {
  if (fComponent == nullptr || fHost == nullptr || !fHost->HasDatabase() || fProject == nullptr) return;
  if (!fProject->IsProcessing()) return;
  fProject->StopProcessing();
  fComponent->UnregisterProject(fProject);
  fProject->GetStartedSignal().Disconnect(this);
  fProject->GetStoppedSignal().Disconnect(this);
  fStarted = false;
}

mosa::VFilePath VWebServer::ResolveWebFolder(const mosa::VString& webFolder) const {
  std::string text = webFolder.ToUTF8();
  if (text.empty()) return {};
  if (text[0] != '.') {
    if (text.find('/') != std::string::npos) {
      if (text.back() != '/') text += '/';
      return mosa::VFilePath(text, true);
    }
    if (text.find(':') != std::string::npos) {
      // An HFS full path: its volume is the root here.
      if (text.back() != ':') text += ':';
      const size_t volume = text.find(':');
      return mosa::VFilePath("/" + ReplaceAll(text.substr(volume + 1), ':', '/'), true);
    }
  }
  if (text.rfind("./", 0) == 0) text.erase(0, 2);
  text = ReplaceAll(text, '/', ':');
  if (text.empty() || text.back() != ':') text += ':';
  const mosa::VFilePath base = fHost != nullptr ? fHost->GetStructureFolder() : mosa::VFilePath();
  if (base.IsEmpty()) return {};
  std::string posix = base.GetPosixPath();
  if (posix.back() != '/') posix += '/';
  // The HFS relative form: each ":" separates a folder.
  posix += ReplaceAll(text, ':', '/');
  return mosa::VFilePath(posix, true);
}

void VWebServer::EnsureWebFolder(const mosa::VString& webFolder, const mosa::VString& indexPageName) {
  if (indexPageName.IsEmpty() || fHost == nullptr) return;
  const std::string name = indexPageName.ToUTF8();
  if (name.find('/') != std::string::npos || name == "." || name == "..") return;
  const mosa::VFilePath folder = ResolveWebFolder(webFolder);
  if (folder.IsEmpty()) return;
  std::error_code ignored;
  const std::filesystem::path path(folder.GetPosixPath());
  if (!std::filesystem::is_directory(path, ignored)) {
    std::filesystem::create_directories(path, ignored);
    if (!std::filesystem::is_directory(path, ignored)) return;
    const std::filesystem::path page = path / name;
    if (std::filesystem::exists(std::filesystem::symlink_status(page, ignored))) return;
    std::string bytes;
    if (fHost->GetIndexPageResource(bytes)) WriteNewFile(page.string(), bytes);
  }
}

// ---- Entry points

VWebServer& GetWebServer() {
  static VWebServer server;
  return server;
}

bool StartWebServer(bool doNotAskForHelperTool) { return GetWebServer().Start(doNotAskForHelperTool); }

void StopWebServer() { GetWebServer().Stop(); }

bool IsWebServerRunning() {
  VWebServer& server = GetWebServer();
  if (server.GetHost() == nullptr || !server.GetHost()->HasDatabase()) return false;
  IHTTPServerProject* project = server.GetProject();
  return project != nullptr && project->IsProcessing();
}

int64_t GetWebServerHits() {
  VWebServer& server = GetWebServer();
  if (server.GetHost() == nullptr || !server.GetHost()->HasDatabase()) return 0;
  IHTTPServerProject* project = server.GetProject();
  return project != nullptr ? project->GetHitsCount() : 0;
}

int64_t GetWebServerStartStamp() {
  VWebServer& server = GetWebServer();
  if (server.GetHost() == nullptr || !server.GetHost()->HasDatabase()) return 0;
  IHTTPServerProject* project = server.GetProject();
  return project != nullptr && project->IsProcessing() ? project->GetStartingTime().GetStamp() : 0;
}

int64_t GetWebServerUptimeSeconds() {
  const int64_t start = GetWebServerStartStamp();
  if (start == 0) return 0;
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  return now > start ? (now - start) / 1000 : 0;
}

namespace {

// The cache's page count and total bytes; zeros without component or cache.
std::pair<int64_t, int64_t> WebCacheStatistics() {
  IHTTPServer* component = GetWebServer().GetComponent();
  IWebCacheManager* cache = component != nullptr ? component->GetCacheManager() : nullptr;
  if (cache == nullptr) return {0, 0};
  std::vector<mosa::VString> names;
  std::vector<int64_t> values;
  int64_t total = 0;
  cache->GetStatistics(names, values, total);
  return {int64_t(names.size()), total};
}

}  // namespace

int64_t GetWebCacheEntryCount() { return WebCacheStatistics().first; }

int64_t GetWebCacheTotal() { return WebCacheStatistics().second; }

bool AreWebServiceRequestsAllowed() { return gWebServiceRequestsAllowed; }
// The server monitor's refresh waits for the monitor.
void SetWebServiceRequestsAllowed(bool allowed) { gWebServiceRequestsAllowed = allowed; }

void OpenWebServerHomeInBrowser() {
  VWebServer& server = GetWebServer();
  if (server.GetHost() == nullptr || !server.GetHost()->HasDatabase()) return;
  IHTTPServerProject* project = server.GetProject();
  if (project == nullptr) return;
  std::string url = "http://127.0.0.1";
  const int32_t port = project->GetSettings()->GetListeningPort();
  if (port != 80) url += ":" + std::to_string(port);
  url += "/";
  OpenURLWithSystem(mosa::VString(url.c_str()), false);
}

int32_t OpenURLWithSystem(const mosa::VString& text, bool encode) {
  std::string url = text.ToUTF8();
  if (encode) url = URLEncodeBytes(url, 0, false);
  if (url.empty()) return -50;
  std::string lower = url;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  bool plain = false;
  for (const char* prefix : {"mailto:", "news:", "urn:", "tel:"})
    if (lower.rfind(prefix, 0) == 0) plain = true;
  if (!plain) {
    // A scheme is letters, digits, "+", "-" or "." before "://".
    const size_t colon = url.find("://");
    bool hasScheme = colon != std::string::npos && colon > 0;
    for (size_t i = 0; hasScheme && i < colon; ++i) {
      const char c = url[i];
      hasScheme = std::isalnum(uint8_t(c)) || c == '+' || c == '-' || c == '.';
    }
    if (!hasScheme) url.insert(0, "http://");
  }
  IWebServerHost* host = GetWebServer().GetHost();
  return host != nullptr ? host->OpenURL(mosa::VString(url.c_str())) : -50;
}

void ApplyWebHostPreferences() {
  VWebServer& server = GetWebServer();
  IWebServerHost* host = server.GetHost();
  if (host == nullptr || host->GetPreferences() == nullptr) return;
  server.GetSettings().LoadWebFolderSettings(host->GetDefaultPreferences(), *host->GetPreferences());
  if (IHTTPServerProject* project = server.GetProject()) {
    const mosa::VFilePath folder = server.ResolveWebFolder(server.GetSettings().GetWebFolderPath());
    if (!folder.IsEmpty()) project->GetSettings()->SetWebFolder(folder);
    project->GetSettings()->SetIndexPageName(server.GetSettings().GetIndexPageName());
  }
}

void ReloadWebServicePreferences(const mosa::VPreferences* preferences) {
  VWebServer& server = GetWebServer();
  if (preferences == nullptr || server.GetHost() == nullptr || !server.GetHost()->HasDatabase()) return;
  server.GetSettings().LoadWebServicePreferences(*preferences);
}

void InitWebServerForDatabase(uint32_t versionWord) {
  VWebServer& server = GetWebServer();
  server.AttachComponent();
  GetWebSessionManager().Start();
  if (server.GetHost() != nullptr) server.GetHost()->PrepareDatabaseSettings();
  server.ReloadSettings();
  SetProgramVersionWord(versionWord);
  if (IHTTPServer* component = server.GetComponent(); component != nullptr && !gServerVersionPublished.exchange(true)) {
    const WebVersionParts v = SplitVersionWord(versionWord);
    char name[16], version[16];
    std::snprintf(name, sizeof name, "Zk_v%X", unsigned(v.major));
    std::snprintf(version, sizeof version, "%X.%X", unsigned(v.major), unsigned(v.minor));
    component->SetServerNameAndVersion(mosa::VString(name), mosa::VString(version), 0);
  }
  ApplyWebHostPreferences();
}
