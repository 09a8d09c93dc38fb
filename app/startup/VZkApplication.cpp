// The application object's start-up chain, preferences, build information and run loop.
#include "app/startup/VZkApplication.h"

#include <poll.h>
#include <strings.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/database/ServerCredentials.h"
#include "app/menubars/VZkMenuBar.h"
#include "app/services/ApplicationMenus.h"
#include "app/services/ClientServerHost.h"
#include "app/services/VZkFavoritesManager.h"
#include "app/services/VZkToolbar.h"
#include "app/startup/HelperTool.h"
#include "app/startup/InfoPlist.h"
#include "app/startup/VDatabaseStartupParameters.h"
#include "app/folders/FolderLocator.h"
#include "app/quit/QuitSequence.h"
#include "app/startup/RunLoop.h"
#include "app/windows/WindowKinds.h"
#include "core/graphics/PrintRecord.h"
#include "core/graphics/VPrintPreviewMgr.h"
#include "forms/runtime/HiddenMainWindow.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/app/VPreferences.h"
#include "resources/swap/SwapServices.h"
#include "resources/localisation/VResourceChain.h"
#include "resources/localisation/VZkLocalizationManager.h"
#include "server/clientserver/request/CommCalls.h"
#include "server/web/Security.h"
#include "server/xml/XMLLibraries.h"

namespace {

VZkApplication* gApplication = nullptr;
bool gMarshalToMainTask = true;

// Default of the preference key connections_timeout, in minutes.
constexpr int32_t kDefaultConnectionTimeoutMinutes = 1;
// Longest wait of a process for a block of the connection layer before it polls the layer again.
constexpr int32_t kCommWaitTicks = 6;

// An item of a classic string list of the chain, from the Mac character set; empty when missing.
mosa::VString ChainString(VResourceChain* chain, int16_t list, int16_t item) {
  if (chain == nullptr) return {};
  uint8_t buffer[256] = {0};
  chain->GetIndString(buffer, list, item);
  return mosa::VString(reinterpret_cast<const char*>(buffer + 1), buffer[0], mosa::VTC_MacOSAnsi);
}

}  // namespace

uint64_t RaiseOpenFileLimit() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? rlim_t(kWantedOpenFiles)
                                                        : std::min<rlim_t>(kWantedOpenFiles, limit.rlim_max);
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    struct rlimit raised = limit;
    raised.rlim_cur = wanted;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;  // a refusal is ignored
  }
  return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : uint64_t(limit.rlim_cur);
}

VZkApplication::VZkApplication() : fFavorites(std::make_unique<VZkFavoritesManager>()) {
  if (gApplication == nullptr) gApplication = this;
}

VZkApplication::~VZkApplication() {
  fFavorites.reset();
  DeleteHiddenMainWindow();
  VZkToolbar::Set(nullptr);
  ReleaseHelperToolAuthorization();
  RemoveMainLoopWakeSource(CommCalls::Default().Layer().WakeDescriptor());
  CommCalls::Default().CommShutdown();
  TerminateXMLLibraries();
  if (gApplication == this) gApplication = nullptr;
}

VZkApplication* VZkApplication::Get() { return gApplication; }

bool VZkApplication::GetMarshalsToMainTask() { return gMarshalToMainTask; }

bool VZkApplication::InitPrinting() {
  SwapServices services = GetSwapServices();
  services.printRecord = SwapFlattenedPrintHeader;
  services.classicPrintRecord = SwapClassicPrintData;
  SetSwapServices(services);
  if (!InitCurrentPrintRecord()) return false;
  GetPrintPreviewManager();
  return true;
}

bool VZkApplication::Init(uint32_t options) {
  InitApplicationName();
  if (!VZkCoreApplication::Init(options)) return false;
  bool ok = InitPlatformOptions();
  ok = ok && ReadDatabaseOutsidePackage();
  ok = ok && InitPrinting();
  ok = ok && InitNetworkAndServices();
  ok = ok && InitMenus();
  ok = ok && InitToolbar();
  // Closing steps, whatever the program steps gave.
  InitXMLLibraries();
  RegisterApplicationWindowKinds();
  CreateHiddenMainWindow();
  return ok;
}

bool VZkApplication::InitApplicationName() {
  if (fDatabaseOutsidePackage) return true;
  // The localisation is not made yet: the application's own resource file answers.
  OpenApplicationResFile();
  VResourceChain* chain = GetResourceChain();
  const bool added = chain != nullptr && !chain->IsInChain(CurResFile());
  if (added) chain->AddResFile(CurResFile(), false);
  const mosa::VString name = ChainString(chain, 10135, 10);
  if (!name.IsEmpty()) SetName(name);
  return true;
}

bool VZkApplication::InitPlatformOptions() {
  VInfoPlist plist;
  gMarshalToMainTask = true;
  if (plist.Load(GetInfoPlistPath())) {
    if (auto value = plist.GetString("WebAreaTracking")) {
      if (strcasecmp(value->c_str(), "inProcess0") == 0)
        gMarshalToMainTask = true;
      else if (value->c_str() == std::string("NotInProcess0"))
        gMarshalToMainTask = false;
    }
  }
  return true;
}

bool VZkApplication::ReadDatabaseOutsidePackage() {
  VInfoPlist plist;
  if (!plist.Load(GetInfoPlistPath())) return true;
  auto outside = plist.GetBool("DatabaseOutsidePackage");
  fDatabaseOutsidePackage = outside.value_or(false) ? 1 : 0;
  if (fDatabaseOutsidePackage) fShortVersion = plist.GetString("CFBundleShortVersionString").value_or("");
  return true;
}

bool VZkApplication::InitNetworkAndServices() {
  // The SSL library "ZkSLI.bundle" (without it: no NTLM response, the default cipher list).
  // Servers listen with the administrator's "key.pem" and "cert.pem" at the top of the package,
  // else with the database's own credentials (no key is shipped).
  LoadSecurityBundle();
  Security* security = GetSecurity();
  security->SetCredentialsProvider([](std::string& keyPEM, std::string& certificatePEM) {
    ServerCredentials credentials;
    mosa::VString package;
    GetKnownFolderPath(nullptr, package, 1, false);
    std::string top = package.ToUTF8();
    if (!top.empty() && top.back() != '/') top += '/';
    const bool own = !top.empty() && ReadServerCredentialFiles(top + "key.pem", top + "cert.pem", credentials);
    if (!own && !GetDefaultServerCredentials(credentials)) return false;
    keyPEM = credentials.keyPEM;
    certificatePEM = credentials.certificatePEM;
    return true;
  });
  CommCalls& comm = CommCalls::Default();
  // A waiting call lets the other processes run and polls the layer so that it completes.
  comm.SetYield([] {
    if (IsProcessSchedulerInstalled())
      SchedulerYield();
    else
      poll(nullptr, 0, 1);
    CommCalls::Default().CommIdle(nullptr);
  });
  // A process waits for its block without running: the layer's completion, polled when one of
  // its sockets wakes the main loop, or a short delay (the layer's time-outs) ends the wait.
  comm.SetBlockWait([](CommPB* pb) {
    CommCalls& calls = CommCalls::Default();
    calls.CommIdle(nullptr);
    if (pb->result <= 0) return;
    const int32_t n = IsProcessSchedulerInstalled() ? GetCurrentProcessNumber() : 0;
    if (n <= 0) {
      poll(nullptr, 0, 1);
      return;
    }
    DelayProcess(n, kCommWaitTicks);
    SetCurrentProcessIOWait(&pb->result);
    SchedulerYield();
    SetCurrentProcessIOWait(nullptr);
    DelayProcess(n, 0);
  });
  comm.CommInitialize(security);
  comm.CommSetKeepAliveTimeout(kDefaultConnectionTimeoutMinutes * 60);
  // The network turn runs when a socket of the layer wakes the main loop.
  AddMainLoopWakeSource(comm.Layer().WakeDescriptor(), [](void*) { CommCalls::Default().CommIdle(nullptr); }, nullptr);
  InstallServerConnector();
  RaiseOpenFileLimit();
  InitHelperToolAuthorization();
  return true;
}

bool VZkApplication::InitMenus() {
  InstallProcessMenuBarServices();
  BuildApplicationMenus();
  RebuildRecentDatabasesMenu();
  return true;
}

bool VZkApplication::InitToolbar() {
  VZkToolbar::Get();
  return true;
}

void VZkApplication::DoRun() { RunCycles(); }

void VZkApplication::DoQuit() {
  // Tasks that do not end are named and the program ends with a failure: headless, nobody
  // can be asked whether to wait longer.
  const int32_t status = WaitForRunningTasks(3, [](const std::string& line) { GetRunCycleHost().LogMilestone(line); });
  if (status != 0) {
    GetRunCycleHost().LogMilestone("exit " + std::to_string(status));
    std::_Exit(status);
  }
  UnloadSecurityBundle();
}

mosa::VFile* VZkApplication::RetainUserPreferencesFile() const {
  mosa::VString name = ChainString(GetResourceChain(), 2, 1);
  if (name.IsEmpty()) name = mosa::VString("Zk Preferences.ZkPreferences");
  mosa::VFolder* folder = RetainProductSystemFolder(mosa::kProductFolderPreferences, true);
  if (folder == nullptr) return nullptr;
  auto* file = new mosa::VFile(*folder, name);
  folder->Release();
  if (file->GetPath().IsEmpty()) {
    file->Release();
    return nullptr;
  }
  return file;
}

bool VZkApplication::InitPreferences() {
  mosa::VFile* user = RetainUserPreferencesFile();
  mosa::VFile* defaults = mosa::VPreferences::RetainDefaultPreferencesFile(mosa::VString("ZkPreferences"));
  mosa::VPreferences* preferences = user != nullptr ? mosa::VPreferences::Create(user, defaults) : nullptr;
  if (preferences != nullptr) {
    SetPreferences(preferences);
    preferences->Release();
  }
  if (user != nullptr) user->Release();
  if (defaults != nullptr) defaults->Release();
  return GetPreferences() != nullptr;
}

bool VZkApplication::ReadBuildInfoFromInfoPlist() {
  VInfoPlist plist;
  if (!plist.Load(GetInfoPlistPath())) return true;
  if (auto link = plist.GetString("BuildHardLink")) {
    fBuiltClient = 1;
    fBuildInfo.hardLink = *link;
  }
  if (auto name = plist.GetString("BuildName")) fBuildInfo.buildName = *name;
  if (auto name = plist.GetString("PublishName")) fBuildInfo.publishName = *name;
  if (auto n = plist.GetInteger("BuildRangeVersMin")) fBuildInfo.rangeMin = *n;
  if (auto n = plist.GetInteger("BuildRangeVersMax")) fBuildInfo.rangeMax = *n;
  if (auto n = plist.GetInteger("BuildCurrentVers")) fBuildInfo.currentVersion = *n;
  return true;
}

// ---- The start-up link of a database outside the package

namespace {

namespace fs = std::filesystem;

// The first file of the folder (name order) with one of the extensions; empty when none.
std::string FirstFileWithExtension(const fs::path& folder, std::initializer_list<const char*> extensions) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files)
    for (const char* extension : extensions)
      if (file.extension() == std::string(".") + extension) return file.string();
  return {};
}

}  // namespace

bool VZkApplication::ReadStartupLink() {
  if (!fDatabaseOutsidePackage) return true;
  VInfoPlist plist;
  std::string bundleName;
  if (plist.Load(GetInfoPlistPath())) bundleName = plist.GetString("CFBundleName").value_or("");
  if (bundleName.empty()) bundleName = GetName().ToUTF8();
  mosa::VFolder* data = RetainKnownFolder(47, true, nullptr);
  if (data == nullptr || bundleName.empty() || bundleName.find('/') != std::string::npos ||
      fShortVersion.find('/') != std::string::npos) {
    if (data != nullptr) data->Release();
    return true;
  }
  const fs::path application = fs::path(data->GetPath().GetPosixPath()) / bundleName;
  data->Release();
  const fs::path version = application / (fShortVersion.empty() ? "0" : fShortVersion);
  const fs::path link = application / kStartupLinkFileName;
  fStartupLinkPath = link.string();
  std::error_code ec;
  if (fs::is_directory(version, ec)) {
    mosa::VRefPtr<mosa::VFile> file(new mosa::VFile(mosa::VFilePath(fStartupLinkPath)));
    mosa::VRefPtr<VDatabaseStartupParameters> parameters(new VDatabaseStartupParameters());
    if (ReadDatabaseLinkFile(file.Get(), *parameters)) {
      if (parameters->GetStructureFile() != nullptr)
        fStartupStructurePath = parameters->GetStructureFile()->GetPath().GetPosixPath();
      if (parameters->GetDataFile() != nullptr) fStartupDataPath = parameters->GetDataFile()->GetPath().GetPosixPath();
    }
    return true;
  }
  // The first start of this version: the package's database and user data are copied out.
  const fs::path contents = fs::path(GetInfoPlistPath()).parent_path();
  const bool linkExisted = fs::exists(link, ec);
  fs::create_directories(version, ec);
  fs::copy(contents / "Database", version / "Database", fs::copy_options::recursive, ec);
  bool userData = false;
  if (fs::is_directory(contents / "UserData", ec) && (!linkExisted || !fs::exists(application / "UserData", ec))) {
    fs::copy(contents / "UserData", application / "UserData",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    userData = !ec;
  }
  const std::string structure = FirstFileWithExtension(version / "Database", {"ZkB", "ZkC"});
  if (!structure.empty()) UpdateStartupLink(mosa::VFilePath(structure), true);
  if (userData) {
    const std::string dataFile = FirstFileWithExtension(application / "UserData", {"ZkD"});
    if (!dataFile.empty()) UpdateStartupLink(mosa::VFilePath(dataFile), false);
  }
  return true;
}

void VZkApplication::UpdateStartupLink(const mosa::VFilePath& path, bool isStructure) {
  if (!fDatabaseOutsidePackage || fStartupLinkPath.empty()) return;
  mosa::VRefPtr<mosa::VFile> link(new mosa::VFile(mosa::VFilePath(fStartupLinkPath)));
  mosa::VRefPtr<mosa::VValueBag> bag(ReadDatabaseLinkBag(link.Get()));
  mosa::VRefPtr<VDatabaseStartupParameters> parameters(new VDatabaseStartupParameters());
  parameters->LoadFromBag(*bag);
  mosa::VRefPtr<mosa::VFile> file(new mosa::VFile(path));
  if (isStructure) {
    parameters->SetStructureFile(file.Get());
    parameters->fCreateStructureFile = false;
  } else {
    parameters->SetDataFile(file.Get());
    parameters->fCreateDataFile = false;
  }
  UpdateDatabaseLinkFile(*parameters, link.Get());
  if (parameters->GetDataFile() != nullptr) fStartupDataPath = parameters->GetDataFile()->GetPath().GetPosixPath();
  if (parameters->GetStructureFile() != nullptr)
    fStartupStructurePath = parameters->GetStructureFile()->GetPath().GetPosixPath();
}
