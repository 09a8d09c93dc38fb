// The application object's start-up chain, preferences, build information and run loop.
#include "app/startup/VZkApplication.h"

#include <strings.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "app/menubars/VZkMenuBar.h"
#include "app/services/ApplicationMenus.h"
#include "app/services/VZkFavoritesManager.h"
#include "app/services/VZkToolbar.h"
#include "app/startup/HelperTool.h"
#include "app/startup/InfoPlist.h"
#include "app/quit/QuitSequence.h"
#include "app/startup/RunLoop.h"
#include "app/windows/WindowKinds.h"
#include "forms/runtime/HiddenMainWindow.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/app/VPreferences.h"
#include "resources/localisation/VResourceChain.h"
#include "resources/localisation/VZkLocalizationManager.h"
#include "server/clientserver/ConnectionLayer.h"
#include "server/xml/XMLLibraries.h"

namespace {

VZkApplication* gApplication = nullptr;
bool gMarshalToMainTask = true;

// Default of the preference key connections_timeout, in minutes.
constexpr int32_t kDefaultConnectionTimeoutMinutes = 1;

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
  CloseConnectionLayer();
  TerminateXMLLibraries();
  if (gApplication == this) gApplication = nullptr;
}

VZkApplication* VZkApplication::Get() { return gApplication; }

bool VZkApplication::GetMarshalsToMainTask() { return gMarshalToMainTask; }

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
  // The SSL library is OpenSSL, linked in: there is no bundle to load.
  InitConnectionLayer(kZkVersionWord);
  SetConnectionTimeout(kDefaultConnectionTimeoutMinutes * 60);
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
