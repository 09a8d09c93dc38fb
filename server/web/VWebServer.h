// The program's single web server: attaches the HTTP server component, starts it from the web
// settings on the current database's project and stops it. What it needs of the application
// (database, folders, resources, questions, the privileged helper) comes through a host.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VString.h"
#include "server/web/VWebSettings.h"

class IHTTPServer;
class IHTTPServerProject;
class IWebPasswordDirectory;
class VZkAuthenticationManager;
class VZkURLHTTPRequestHandler;
class VZkErrorProcessingHandler;
class taskuser;
struct ValueCell;
namespace oldmosa {
class VZkDatabase;
}

// Error 1022 of 'HTTP': the helper tool was refused or could not be installed.
constexpr int32_t kHTTPErrorHelperToolRefused = 1022;

class IWebServerHost {
public:
  virtual ~IWebServerHost() = default;
  // The application's HTTP server component (borrowed), or null.
  virtual IHTTPServer* GetHTTPComponent() = 0;
  // A database is open (its project exists).
  virtual bool HasDatabase() = 0;
  virtual bool IsRemoteClient() { return false; }
  // The database's effective preferences (borrowed), or null; their defaults may be null.
  virtual const mosa::VPreferences* GetPreferences() = 0;
  virtual const mosa::VPreferences* GetDefaultPreferences() { return nullptr; }
  // The structure file's folder; empty when missing.
  virtual mosa::VFilePath GetStructureFolder() = 0;
  // The logs folder when it exists; empty otherwise.
  virtual mosa::VFilePath GetLogsFolder() { return {}; }
  virtual mosa::VString GetDatabaseName() = 0;
  // The pseudo-resource 'rmax' of the id, else the default.
  virtual int32_t ReadMaxRequestResource(int16_t, int32_t defaultValue) { return defaultValue; }
  // Ports below 1024 may be bound by this process.
  virtual bool IsHelperToolInstalled() = 0;
  virtual bool InstallHelperTool() { return false; }
  // The OK/Cancel request; true on OK.
  virtual bool AskOKCancel(const mosa::VString& message) = 0;
  // The text of "Message_HelperToolInstall".
  virtual mosa::VString GetHelperToolMessage() = 0;
  // A listening socket from the helper (bound to address and port), or -1.
  virtual int BindPrivilegedSocket(uint32_t, uint16_t) { return -1; }
  // Localised string list items (log file name 401/5, backup folder 10135/3, notice 90/67).
  virtual mosa::VString GetListString(int16_t listId, int16_t item) = 0;
  virtual void Notify(const mosa::VString&) {}
  // The bytes of the application resource 'Html' 1; false when missing.
  virtual bool GetIndexPageResource(std::string& bytes) = 0;
  // Opens a URL with the system; 0 or an error.
  virtual int32_t OpenURL(const mosa::VString& url) = 0;
  // Once per opened database, before its settings are read: settings the database must hold.
  virtual void PrepareDatabaseSettings() {}
  // The database that web processes start with, and its database methods by number.
  virtual oldmosa::VZkDatabase* GetLanguageDatabase() { return nullptr; }
  virtual bool HasDatabaseMethod(int16_t) { return false; }
  // Runs the database method in the process's language context, then closes its windows above
  // the first (the session-suspend method of a web process that ends).
  virtual void RunDatabaseMethodInProcess(taskuser*, int16_t) {}
  // Runs the database method in the process's language context with cells[0] as $0 and
  // cells[1..count] as its parameters; the run's error (-1 when it cannot run).
  virtual int16_t RunDatabaseMethodWithParameters(taskuser*, int16_t, int32_t, ValueCell*) { return -1; }
  // The database's users and passwords (borrowed; a VWebSecurityDirectory over its security
  // manager), or null without users and groups.
  virtual IWebPasswordDirectory* GetPasswordDirectory() { return nullptr; }
};

class VWebServer {
public:
  VWebServer();
  ~VWebServer();

  void SetHost(IWebServerHost* host);
  IWebServerHost* GetHost() const { return fHost; }
  VWebSettings& GetSettings() { return fSettings; }

  // Re-reads the component (a new database gets a new project) and clears the fixed flags.
  void AttachComponent();
  bool Start(bool doNotAskForHelperTool);
  void Stop();
  bool IsStarted() const { return fStarted; }
  void OnServerStarted() { fStarted = true; }
  void OnServerStopped() { fStarted = false; }

  // The web folder (POSIX or HFS full path, or relative to the structure folder) is made with
  // its parents and given the index page when that is missing; errors are ignored.
  void EnsureWebFolder(const mosa::VString& webFolder, const mosa::VString& indexPageName);
  // The folder path the text designates (empty when it cannot be resolved).
  mosa::VFilePath ResolveWebFolder(const mosa::VString& webFolder) const;

  // The current project (borrowed), made on demand; null without component or database.
  IHTTPServerProject* GetProject();
  IHTTPServer* GetComponent() const { return fComponent; }

  // Reloads every setting from the host's preferences.
  void ReloadSettings();

private:
  void ReleaseProject();

  IWebServerHost* fHost = nullptr;
  IHTTPServer* fComponent = nullptr;
  IHTTPServerProject* fProject = nullptr;
  VZkURLHTTPRequestHandler* fURLHandler = nullptr;  // retained
  VZkErrorProcessingHandler* fErrorHandler = nullptr;  // retained
  VZkAuthenticationManager* fAuthenticationManager = nullptr;  // retained
  VWebSettings fSettings;
  std::atomic<bool> fStarted{false};
  std::mutex fStartLock;
};

// The program's web server.
VWebServer& GetWebServer();

// Entry points over the program's web server.
bool StartWebServer(bool doNotAskForHelperTool);
void StopWebServer();
bool IsWebServerRunning();
int64_t GetWebServerHits();
void OpenWebServerHomeInBrowser();
// The start time's stamp in milliseconds (0 when not started) and the seconds since.
int64_t GetWebServerStartStamp();
int64_t GetWebServerUptimeSeconds();
// The number of cached pages and the cached bytes; 0 without component.
int64_t GetWebCacheEntryCount();
int64_t GetWebCacheTotal();
// SOAP requests allowed ("allow_requests").
bool AreWebServiceRequestsAllowed();
void SetWebServiceRequestsAllowed(bool allowed);
// Opens the text as a URL ("http://" added when it has no scheme); 0, or -50 when no URL.
int32_t OpenURLWithSystem(const mosa::VString& text, bool encode);
// Once per opened database: attach the component, load the settings, publish the server's
// name and version (first time only), hand the web folder and index page to the project.
void InitWebServerForDatabase(uint32_t versionWord);
void ApplyWebHostPreferences();
// With a database open: "allow_requests" and the web-service name, namespace and wizard prefix.
void ReloadWebServicePreferences(const mosa::VPreferences* preferences);
