#include "app/queries/WebServerHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app/database/VZkDatabase_application.h"
#include "app/folders/FolderLocator.h"
#include "app/prefs/ZkSettingsWriter.h"
#include "app/startup/RunLoop.h"
#include "app/startup/VZkCoreApplication.h"
#include "core/base/memory/PseudoResourceBlocks.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/LanguageProcesses.h"
#include "core/base/system/Alerts.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "platform/httpd/HTTPInterfaces.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/core/VFile.h"
#include "language/values/LanguageErrorHost.h"
#include "server/web/VWebServer.h"
#include "server/web/WebAuthentication.h"
#include "server/web/WebLanguageRuntime.h"
#include "server/web/WebResponseHelpers.h"

#include <memory>
#include <typeinfo>

extern char** environ;

namespace {

int32_t SpawnOpener(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -43;
  // xdg-open hands the URL over and returns; its status is not the browser's.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return 0;
}

SystemOpener gOpener = &SpawnOpener;

std::string FolderPath(const IKnownFolderDatabase* database, uint32_t kind) {
  mosa::VString path;
  GetKnownFolderPath(database, path, kind, false);
  std::string text = path.ToUTF8();
  if (!text.empty() && text.back() != '/') text += '/';
  return text;
}

class VApplicationWebServerHost : public IWebServerHost {
public:
  void SetDatabase(VZkDatabase_application_impl* database) {
    std::lock_guard<std::mutex> lock(fDirectoryMutex);
    fDatabase = database;
  }

  IHTTPServer* GetHTTPComponent() override {
    VZkCoreApplication* app = VZkCoreApplication::Get();
    return app != nullptr ? dynamic_cast<IHTTPServer*>(app->GetComponent(kComponent_HTTP)) : nullptr;
  }
  bool HasDatabase() override { return fDatabase != nullptr; }
  oldmosa::VZkDatabase* GetLanguageDatabase() override { return fDatabase; }
  bool HasDatabaseMethod(int16_t n) override { return fDatabase != nullptr && fDatabase->HasDatabaseMethod(n); }
  void RunDatabaseMethodInProcess(taskuser* record, int16_t n) override {
    if (fDatabase == nullptr || record == nullptr || record->languageContext == nullptr) return;
    fDatabase->ExecuteDatabaseMethod(record->languageContext, n, 0, 0);
    record->languageContext->CloseWindowsAbove(1);
  }
  int16_t RunDatabaseMethodWithParameters(taskuser* record, int16_t n, int32_t count, ValueCell* cells) override {
    if (fDatabase == nullptr || record == nullptr || record->languageContext == nullptr) return -1;
    return fDatabase->ExecuteDatabaseMethodWithCells(record->languageContext, n, count, cells);
  }
  // Over the database's security manager; a directory stays alive once handed out.
  IWebPasswordDirectory* GetPasswordDirectory() override {
    std::lock_guard<std::mutex> lock(fDirectoryMutex);
    VSecurityManager* manager = fDatabase != nullptr ? fDatabase->GetSecurityManager() : nullptr;
    if (manager == nullptr) return nullptr;
    for (const auto& directory : fDirectories)
      if (directory.first == manager) return directory.second.get();
    fDirectories.emplace_back(manager, std::make_unique<VWebSecurityDirectory>(manager));
    return fDirectories.back().second.get();
  }
  bool IsRemoteClient() override { return fDatabase != nullptr && fDatabase->IsRemoteDatabase(); }
  const mosa::VPreferences* GetPreferences() override {
    return fDatabase != nullptr ? fDatabase->GetEffectivePreferences() : nullptr;
  }
  mosa::VFilePath GetStructureFolder() override {
    if (fDatabase == nullptr) return {};
    const std::string path = FolderPath(fDatabase->GetKnownFolderDatabase(), 3);
    return path.empty() ? mosa::VFilePath() : mosa::VFilePath(path, true);
  }
  mosa::VFilePath GetLogsFolder() override {
    if (fDatabase == nullptr) return {};
    mosa::VFolder* folder = RetainKnownFolder(44, false, fDatabase->GetKnownFolderDatabase());
    if (folder == nullptr) return {};
    folder->Release();
    return mosa::VFilePath(FolderPath(fDatabase->GetKnownFolderDatabase(), 44), true);
  }
  mosa::VString GetDatabaseName() override {
    mosa::VString name;
    if (fDatabase != nullptr) fDatabase->GetName(name, true);
    return name;
  }
  int32_t ReadMaxRequestResource(int16_t id, int32_t defaultValue) override {
    return oldmosa::GetPseudoResourceLong(mosa::FourCC("rmax"), id, defaultValue);
  }
  bool IsHelperToolInstalled() override { return CanBindPrivilegedPorts(); }
  // The helper tool has no form here: nothing to install.
  bool InstallHelperTool() override { return false; }
  bool AskOKCancel(const mosa::VString& message) override { return oldmosa::AskOkCancelInWindow(nullptr, message); }
  mosa::VString GetHelperToolMessage() override {
    return oldmosa::GetLocalizedStringByKey(mosa::VString("Message_HelperToolInstall"), nullptr);
  }
  int BindPrivilegedSocket(uint32_t address, uint16_t port) override { return BindListeningSocket(address, port); }
  mosa::VString GetListString(int16_t listId, int16_t item) override {
    mosa::VString text;
    oldmosa::GetLocalizedSTRString(listId, item, text);
    return text;
  }
  void Notify(const mosa::VString& text) override { GetRunCycleHost().LogMilestone("web server: " + text.ToUTF8()); }
  bool GetIndexPageResource(std::string& bytes) override {
    Handle h = ::GetResource(mosa::FourCC("Html"), 1);
    if (h == nullptr || *h == nullptr) return false;
    bytes.assign(*h, size_t(::GetHandleSize(h)));
    ::ReleaseResource(h);
    return true;
  }
  int32_t OpenURL(const mosa::VString& url) override { return gOpener({"xdg-open", url.ToUTF8()}); }
  // "automatic_variables_management" is written (true, both key sets) when the database's
  // settings do not hold it.
  void PrepareDatabaseSettings() override {
    const mosa::VPreferences* preferences = GetPreferences();
    if (fDatabase == nullptr || preferences == nullptr) return;
    const mosa::VPreferenceKey standalone("automatic_variables_management", "com.zk/web/standalone_server/misc");
    const mosa::VPreferenceKey remote("automatic_variables_management", "com.zk/web/remote/misc");
    if (preferences->HasAttribute(standalone, false) && preferences->HasAttribute(remote, false)) return;
    VZkSettingsWriter writer(fDatabase, this);
    if (mosa::VPreferences* settings = writer.GetSettings()) {
      settings->SetStoredValue(standalone, mosa::VBoolean(true), false);
      settings->SetStoredValue(remote, mosa::VBoolean(true), false);
    }
  }

private:
  VZkDatabase_application_impl* fDatabase = nullptr;
  std::mutex fDirectoryMutex;
  std::vector<std::pair<VSecurityManager*, std::unique_ptr<VWebSecurityDirectory>>> fDirectories;
};

VWebLanguage_Runtime gWebLanguage;
VWebLanguageErrorHost gWebErrorHost;

// 'ISO ' 0 and 1 of the application's resources, loaded on first use and kept.
const uint8_t* TranslationTable(int16_t id) {
  static std::once_flag once[2];
  static uint8_t tables[2][256];
  static bool loaded[2] = {false, false};
  if (id != 0 && id != 1) return nullptr;
  std::call_once(once[id], [id] {
    Handle h = ::GetResource(mosa::FourCC("ISO "), id);
    if (h != nullptr && *h != nullptr && ::GetHandleSize(h) >= 256) {
      std::memcpy(tables[id], *h, 256);
      loaded[id] = true;
    }
    if (h != nullptr) ::ReleaseResource(h);
  });
  return loaded[id] ? tables[id] : nullptr;
}

VApplicationWebServerHost& Host() {
  static VApplicationWebServerHost host;
  return host;
}

// The process's effective capabilities include binding ports below 1024.
bool HasBindCapability() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("CapEff:", 0) != 0) continue;
    const unsigned long long caps = std::stoull(line.substr(7), nullptr, 16);
    return (caps >> 10) & 1;  // CAP_NET_BIND_SERVICE
  }
  return false;
}

void LogStartResult(bool started) {
  IHTTPServerProject* project = GetWebServer().GetProject();
  if (started && project != nullptr)
    GetRunCycleHost().LogMilestone("web server started on port " +
                                   std::to_string(project->GetSettings()->GetListeningPort()));
  else
    GetRunCycleHost().LogMilestone("web server not started");
}

}  // namespace

void CountWebProcesses(int32_t* count, int32_t* maxCount) {
  static std::atomic<int32_t> highest{0};
  if (count == nullptr || maxCount == nullptr) return;
  int32_t alive = 0;
  for (int32_t i = 1; i <= CountProcessRecords(); ++i) {
    TaskUserBasic* record = GetProcessTableRecord(i);
    if (record == nullptr || record->ended) continue;
    if (static_cast<const taskuser*>(record)->kind == -3) ++alive;
  }
  int32_t seen = highest.load();
  while (alive > seen && !highest.compare_exchange_weak(seen, alive)) {
  }
  *count = alive;
  *maxCount = std::max(alive, seen);
}

bool CanBindPrivilegedPorts() {
  if (::geteuid() == 0 || HasBindCapability()) return true;
  std::ifstream start("/proc/sys/net/ipv4/ip_unprivileged_port_start");
  int first = 1024;
  return (start >> first) && first <= 1;
}

int BindListeningSocket(uint32_t address, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void SetSystemOpener(SystemOpener opener) { gOpener = opener != nullptr ? opener : &SpawnOpener; }

void StartWebServicesForDatabase(VZkDatabase_application* database) {
  auto* impl = dynamic_cast<VZkDatabase_application_impl*>(database);
  Host().SetDatabase(impl);
  GetWebServer().SetHost(&Host());
  SetTranslationTableSource(&TranslationTable);
  if (impl == nullptr) return;
  SetWebLanguage(&gWebLanguage);
  // Errors of web processes answer their request, unless another error host is in place.
  if (typeid(GetLanguageErrorHost()) == typeid(ILanguageErrorHost)) SetLanguageErrorHost(&gWebErrorHost);
  InitWebServerForDatabase(kZkVersionWord);
  // Started at launch when the settings publish at start-up (without asking for the helper).
  if (GetWebServer().GetSettings().IsPublishAtStartup()) RunWebServerCommand(mosa::FourCC("WEBS"), 1);
}

void StopWebServicesForDatabase() {
  StopWebServer();
  GetWebServer().AttachComponent();
  SetWebLanguage(nullptr);
  if (&GetLanguageErrorHost() == &gWebErrorHost) SetLanguageErrorHost(nullptr);
  Host().SetDatabase(nullptr);
}

void RunWebServerCommand(uint32_t command, int16_t value) {
  if (command == mosa::FourCC("WEBS")) {
    if (value != 1 && IsWebServerRunning()) {
      StopWebServer();
      GetRunCycleHost().LogMilestone("web server stopped");
    } else {
      LogStartResult(StartWebServer(value == 1));
    }
  } else if (command == mosa::FourCC("WEBT")) {
    OpenWebServerHomeInBrowser();
  }
}
