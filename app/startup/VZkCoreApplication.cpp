// The core application's start-up chain, components, quit flags and cache size.
#include "app/startup/VZkCoreApplication.h"

#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <cstring>

#include "app/engine/VZkEngineDelegate.h"
#include "app/engine/VZkResourceFile.h"
#include "app/folders/FolderLocator.h"
#include "app/keyboard/KeyboardMapping.h"
#include "app/windows/WindowKinds.h"
#include "app/windows/WindowTable.h"
#include "platform/bytes/BoundedReader.h"
#include "core/base/system/LibraryStartup.h"
#include "core/base/system/VSystem.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "core/graphics/PictureQDBridge.h"
#include "core/text/intl/IntlResources.h"
#include "design/services/PStringRoutines.h"
#include "language/commands/data/conversions/DataCommands.h"
#include "language/commands/ui/users/UserCommands.h"
#include "language/commands/system/SystemCommands.h"
#include "app/database/DatabaseParameters.h"
#include "language/runtime/DocumentParameters.h"
#include "language/runtime/LanguageContexts.h"
#include "language/editor/CParser.h"
#include "language/editor/CodeTextLines.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/RuntimeHost.h"
#include "language/runtime/dialogs/DialogContexts.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/editor/VLegacyLanguage.h"
#include "language/values/LanguageErrorHandler.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/LanguageErrors.h"
#include "language/values/notices/ResourceNotices.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/dbmg/core/DBZkSQLServer.h"
#include "platform/httpd/HTTPInterfaces.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/script/ScriptManager.h"
#include "platform/mosa/app/VComponentManager.h"
#include "platform/mosa/app/VPreferences.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VIntlMgr.h"
#include "platform/mosa/xml/VLocalizationManager.h"
#include "platform/mosa/ui/VAlert.h"
#include "platform/mosa/xml/XMLInit.h"
#include "server/xml/DOMCommands.h"
#include "server/xml/XMLZkDoc.h"
#include "server/web/SecurityCommands.h"
#include "server/sql/QueryBySQL.h"
#include "server/xml/XMLMgr.h"
#include "server/xml/XMLValues.h"
#include "plugins/host/PluginCallbacks.h"
#include "resources/localisation/VResourceChain.h"
#include "resources/localisation/VZkLocalizationManager.h"
#include "resources/pseudo/CPseudoResDBZk.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "resources/swap/SwapRecords.h"
#include "resources/swap/SwapResourceTypes.h"
#include "resources/swap/VSwapMgr.h"
#include "language/values/text/LanguageTerms.h"
#include "language/values/text/TokenText.h"

using mosa::FourCC;
using mosa::OsType;

uint8_t gQuitFlag = 0;
uint8_t gStartupDoneFlag = 0;
uint8_t gLanguageInterruptFlag = 0;
uint8_t gRightToLeft = 0;
int16_t gApplicationResFile = -1;

const OsType kComponentTypes[kComponentCount] = {FourCC("cecm"), FourCC("lscm"), FourCC("dbmg"), FourCC("SQLS"),
                                                 FourCC("SCZk"), FourCC("brdg"), FourCC("webv"), FourCC("webk"),
                                                 FourCC("svg1"), FourCC("Zip "), FourCC("HTTP")};

namespace {

// Script Manager variables: number of enabled scripts, script defaulted to Roman.
constexpr int16_t kScriptsEnabled = 4;
constexpr int16_t kScriptDefaulted = 14;

VZkCoreApplication* gCoreApplication = nullptr;
VZkOldLibraryGlobals gOldLibraryGlobals;
std::vector<OsType> gInternalTypes = {FourCC("dbmg"), FourCC("SQLS"), FourCC("HTTP")};
// The init block handed to the class library (it keeps the entries).
PluginInitParams gInitRecord;

constexpr OsType kGroup = FourCC("BBBB");
constexpr uint64_t kCacheCeiling = 2500000000ull;

mosa::IRefCountable* CreateInternalComponent(OsType type) {
  if (type == FourCC("dbmg")) return dbmg::CDBZkManager::New();
  if (type == FourCC("SQLS")) return new dbmg::CDBZkSQLServer();
  if (type == FourCC("HTTP")) return CreateHTTPServerComponent();
  return nullptr;
}

uint64_t PhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

bool HasExtension(const mosa::VFilePath& path, const char* extension) {
  return path.GetExtension().EqualToString(mosa::VString(extension), false);
}

// A Mac-set byte as a character (ASCII unchanged).
char16_t MacCharacter(uint8_t byte) {
  if (byte < 0x80) return char16_t(byte);
  mosa::VString text(reinterpret_cast<const char*>(&byte), 1, mosa::VTC_MacOSAnsi);
  return text.GetLength() == 1 ? text.View()[0] : char16_t(byte);
}

// What the system commands read of the application.
class AppSystemCommandServices : public ISystemCommandServices {
 public:
  uint32_t GetVersion() override { return kZkVersionWord; }
  bool IsRemoteCurrentDatabase() override {
    const IDatabaseParameterHost* host = GetCurrentDatabaseParameterHost();
    return host != nullptr && host->IsRemote();
  }
  mosa::VString DatabaseFolder(int32_t kind, bool) override {
    mosa::VString path;
    // The HTTP server's folder (kind 8) is not built yet.
    if (kind != 8) GetFolderPathBySelector(GetCurrentKnownFolderDatabase(), path, kind, false);
    return path;
  }
  double DatabaseParameter(int16_t table, int32_t selector, bool set, int32_t value, bool* invalid,
                           mosa::VString& text, oldmosa::VZkDatabase*) override {
    return ::DatabaseParameter(table, selector, set, value, invalid, &text);
  }
};
AppSystemCommandServices gAppSystemCommandServices;


// Where DOM parses look for a relative outside resource missing beside the document: the
// "Resources" folder beside the structure (not for the internal dialog database), then kind 34.
std::vector<mosa::VFilePath> DOMSearchFolders(calcblock*) {
  std::vector<mosa::VFilePath> folders;
  const IKnownFolderDatabase* database = GetCurrentKnownFolderDatabase();
  bool dialog = database != nullptr && database->IsInternalDialogDatabase();
  for (uint32_t kind : {40u, 34u}) {
    if (kind == 40 && (dialog || database == nullptr)) continue;
    if (mosa::VFolder* folder = RetainKnownFolder(kind, false, database)) {
      folders.push_back(folder->GetPath());
      folder->Release();
    }
  }
  return folders;
}

}  // namespace

const VZkOldLibraryGlobals& GetOldLibraryGlobals() { return gOldLibraryGlobals; }

VZkFontDefaults RepairFontDefaults(const uint8_t* data, size_t size) {
  VZkFontDefaults d;
  // Words past the resource's end stay 0 (and are then repaired).
  zk::BoundedReader reader(data, size);
  for (int16_t& word : d.words) {
    if (!reader.Has(2)) break;
    word = int16_t(reader.Host16());  // loaded through the flipper: native order
  }
  int16_t* w = d.words;
  if (w[0] < 0) w[0] = 1;
  if (w[1] <= 0) w[1] = 12;
  if (w[2] <= 0) w[2] = 9;
  if (w[3] < 0) w[3] = 4;
  if (w[4] <= 0) w[4] = 9;
  if (w[5] < 0) w[5] = 1;
  if (w[6] <= 0) w[6] = 12;
  if (w[7] <= 0) w[7] = 9;
  if (w[8] < 0) w[8] = 4;
  if (w[9] <= 0) w[9] = 9;
  return d;
}

VZkCoreApplication::VZkCoreApplication() : fChain(new VResourceChain) {
  if (gCoreApplication == nullptr) gCoreApplication = this;
  // Resources of the program's own types change byte order as they load and save.
  static const bool flippersInstalled = InstallResourceFlippers() == noErr;
  (void)flippersInstalled;
}

VZkCoreApplication::~VZkCoreApplication() {
  // Every process ends (its clean-up runs) before the services it uses go.
  RemoveProcessScheduler();
  RemoveDialogRuntime();
  RemoveWindowTable();
  ReleaseProcessTable();
  if (fLibraryStarted) oldmosa::ShutdownLibrary();
  fLibraryStarted = false;
  DeleteEngineDelegate();
  if (GetApplicationResourceChain() == fChain) InstallApplicationResourceChain(nullptr);
  SetTokenizedCodeSwappers(TokenizedCodeSwappers());
  ClearLanguageTerms();
  oldmosa::SetKeyboardSettingsStore(nullptr);
  oldmosa::IntlEnvironment& env = oldmosa::GetIntlEnvironment();
  if (env.resources == fClassLibraryTables.get()) env = oldmosa::IntlEnvironment();
  fClassLibraryTables.reset();
  fKeyboardStore.reset();
  oldmosa::ResetTextConversionSettings();
  UnregisterWindowKinds();
  UnregisterErrorLocalizers();
  if (fLocalization != nullptr) {
    if (GetApplicationLocalizationManager() == fLocalization) InstallApplicationLocalizationManager(nullptr);
    SetLocalizer(nullptr);
    fLocalization->Release();
    fLocalization = nullptr;
  }
  if (fPreferences != nullptr) fPreferences->Release();
  fPreferences = nullptr;
  ReleaseComponents();
  for (OsType type : fRegisteredTypes) mosa::VComponentManager::UnregisterComponentCreator(type);
  fChain->Release();  // closes the files it opened
  fChain = nullptr;
  gApplicationResFile = -1;
  gRightToLeft = 0;
  gOldLibraryGlobals = VZkOldLibraryGlobals();
  if (gCoreApplication == this) gCoreApplication = nullptr;
}

VZkCoreApplication* VZkCoreApplication::Get() { return gCoreApplication; }

bool VZkCoreApplication::Init(uint32_t options) {
  if (!mosa::VApplication::Init(options)) return false;
  fChain->AddResFile(CurResFile(), false);
  gApplicationResFile = CurResFile();
  if (!mosa::VIntlMgr::IsICUAvailable()) {
    mosa::VAlert::Alert(mosa::VString("The ICU framework is malformed. Please verify Zk installation."));
    return false;
  }
  fesetround(FE_TONEAREST);
  InstallDataCommands();
  InstallUserCommands();
  InstallSecurityCommands();
  SetSystemCommandServices(&gAppSystemCommandServices);
  InstallSystemCommands();
  bool ok = LoadSwapRules();
  ok = ok && mosa::XMLInitialize();
  if (ok) {
    XMLMgr::CreateInstance();
    InstallXMLValueCommands();
    InstallDOMCommands();
    SetDOMSearchFoldersProvider(&DOMSearchFolders);
  }
  ok = ok && InitLocalization();
  ok = ok && RegisterErrorLocalizers();
  ok = ok && RegisterInternalComponents();
  ok = ok && RetainComponents();
  ok = ok && InitOldClassLibrary();
  ok = ok && OpenResourceFolders();
  ok = ok && InitPreferences();
  ok = ok && InitInternationalSettings();
  ok = ok && InitOldLibraryGlobals();
  ok = ok && InitLanguageServices();
  // Closing steps.
  RegisterCoreWindowKinds();
  InstallProcessScheduler();
  InstallWindowTable();
  return ok;
}

void VZkCoreApplication::QuitAsynchronously(const void*) {
  if (dbmg::CDBZkManager* engine = GetEngine()) engine->FlushCache(true);
  gStartupDoneFlag = 1;
  gQuitFlag = 1;
  gLanguageInterruptFlag = 1;
}

mosa::VFolder* VZkCoreApplication::RetainFolder(OsType kind) const {
  if (kind != FourCC("ZkEX")) return mosa::VApplication::RetainFolder(kind);
  mosa::VFolder* executable = mosa::VApplication::RetainFolder(mosa::kFolderExecutable);
  if (executable == nullptr) return nullptr;
  mosa::VFilePath path = executable->GetPath();
  executable->Release();
  mosa::VString name;
  if (fLocalization == nullptr || !fLocalization->LocalizeSTRSharp(int32_t(10135), int32_t(5), name) || name.IsEmpty())
    name = mosa::VString("Zk Extensions");
  path.ToParent().ToSubFolder(name);
  return path.IsEmpty() ? nullptr : new mosa::VFolder(path);
}

void VZkCoreApplication::SetPreferences(mosa::VPreferences* preferences) {
  if (preferences == fPreferences) return;
  if (preferences != nullptr) preferences->Retain();
  if (fPreferences != nullptr) fPreferences->Release();
  fPreferences = preferences;
  PreferencesChanged(preferences);
}

bool VZkCoreApplication::IsRightToLeftInterface() const { return false; }

int32_t VZkCoreApplication::GetInterfaceDialect() const {
  return fLocalization != nullptr ? fLocalization->GetLocalizationLanguage() : mosa::DC_NONE;
}

uint32_t VZkCoreApplication::ComputeCacheSizeFor(uint64_t physical, uint64_t engineMinimum, uint64_t maximum,
                                                 uint64_t minimum, uint64_t reserved, uint64_t percentage) {
  const uint64_t floor = std::max(engineMinimum, minimum);
  uint64_t answer = floor;
  if (maximum > floor && physical > reserved) {
    const uint64_t hundredth = (physical - reserved) / 100;
    // Saturates instead of wrapping for an absurd percentage.
    const uint64_t share = percentage != 0 && hundredth > UINT64_MAX / percentage ? UINT64_MAX : hundredth * percentage;
    answer = share > maximum ? maximum : std::max(share, floor);
  }
  // Capped before it is cut to 32 bits, so a large maximum never wraps to a small cache.
  return uint32_t(std::min(answer, kCacheCeiling));
}

uint32_t VZkCoreApplication::ComputeCacheSize(uint64_t maximum, uint64_t minimum, uint64_t reserved,
                                              uint64_t percentage) const {
  dbmg::CDBZkManager* engine = GetEngine();
  return ComputeCacheSizeFor(PhysicalMemory(), engine != nullptr ? engine->GetMinimumCacheSize() : 0, maximum, minimum,
                             reserved, percentage);
}

dbmg::CDBZkManager* VZkCoreApplication::GetEngine() const {
  return static_cast<dbmg::CDBZkManager*>(fComponents[kComponent_dbmg]);
}

void VZkCoreApplication::SetInternalComponentTypes(const std::vector<OsType>& types) { gInternalTypes = types; }

bool VZkCoreApplication::InitLocalization() {
  mosa::VFolder* resources = RetainFolder(mosa::kFolderResources);
  mosa::DialectCode dialect = mosa::DC_NONE;
  const bool chosen = VZkLocalizationManager::ChooseLanguage(resources, mosa::DC_NONE, dialect);
  if (!chosen || dialect == mosa::DC_NONE) {
    if (resources != nullptr) resources->Release();
    return false;
  }
  VZkLocalizationManager* manager = VZkLocalizationManager::Create(fChain, dialect, resources);
  if (resources != nullptr) resources->Release();
  if (manager != nullptr) {
    fLocalization = manager;
    InstallApplicationLocalizationManager(manager);
    SetLocalizer(manager->GetLocalizer());
  }
  return true;
}

namespace {
const OsType kLocalizedComponents[] = {FourCC("mosa"), FourCC("xmlc"), FourCC("FCGI"), FourCC("brdg"),
                                       FourCC("zkcm")};
}  // namespace

bool VZkCoreApplication::RegisterErrorLocalizers() {
  mosa::VLocalizationManager* localizer = fLocalization != nullptr ? fLocalization->GetLocalizer() : nullptr;
  if (localizer == nullptr) return true;
  for (OsType component : kLocalizedComponents) mosa::VErrorBase::RegisterLocalizer(component, localizer);
  RegisterLanguageErrorLocalizer();
  fLocalizersRegistered = true;
  return true;
}

void VZkCoreApplication::UnregisterErrorLocalizers() {
  if (!fLocalizersRegistered) return;
  for (OsType component : kLocalizedComponents) mosa::VErrorBase::RegisterLocalizer(component, nullptr);
  UnregisterLanguageErrorLocalizer();
  fLocalizersRegistered = false;
}

bool VZkCoreApplication::RegisterInternalComponents() {
  if (mosa::VFolder* components = RetainFolder(mosa::kFolderComponents)) {
    for (const mosa::VFilePath& folder : components->GetSubFolderPaths()) {
      const std::u16string name(folder.GetName().View());
      if (name.rfind(u"Zk Compiler", 0) == 0) continue;
      mosa::VComponentManager::RegisterComponentLibrary(folder.GetPosixPath());
    }
    components->Release();
  }
  for (OsType type : gInternalTypes)
    if (mosa::VComponentManager::RegisterComponentCreator(type, &CreateInternalComponent) == mosa::VE_OK)
      fRegisteredTypes.push_back(type);
  return true;
}

bool VZkCoreApplication::RetainComponents() {
  for (int i = 0; i < kComponentCount; ++i)
    if (fComponents[i] == nullptr) fComponents[i] = mosa::VComponentManager::RetainComponent(kComponentTypes[i], kGroup);
  if (dbmg::CDBZkManager* engine = GetEngine()) {
    engine->InitEngine(0);
  } else {
    mosa::VAlert::Alert(mosa::VString("DBZk Component was not loaded. It's going to be difficult."));
  }
  // SQL blocks of the code editor end where the SQL server says a statement ends.
  if (dynamic_cast<dbmg::CDBZkSQLServer*>(GetComponent(kComponent_SQLS)))
    SetSQLStatementCompleteHook([](const mosa::VString& sql) { return dbmg::IsSQLStatementComplete(sql.View()); });
  server_sql::InstallSQLCommands(dynamic_cast<dbmg::CDBZkSQLServer*>(GetComponent(kComponent_SQLS)));
  return true;
}

void VZkCoreApplication::ReleaseComponents() {
  for (mosa::IRefCountable*& component : fComponents) {
    if (component != nullptr) component->Release();
    component = nullptr;
  }
}

bool VZkCoreApplication::InitOldClassLibrary() {
  gInitRecord = PluginInitParams();
  gInitRecord.hostVersion = int32_t(kZkVersionWord);
  gInitRecord.blockSize = 28;
  gInitRecord.blockVersion = 2;
  gInitRecord.callZk = &EngineCallZk;
  gInitRecord.callZkEx = &EngineCallZkEx;
  gInitRecord.pluginIndex = -1;
  InstallEngineDelegate(new VZkResourceFile(fChain));
  const int32_t dialect = ReadKeyboardDialect();
  // The class library's tables and converter files come from the package.
  oldmosa::IntlEnvironment& env = oldmosa::GetIntlEnvironment();
  env.applicationFile = GetExecutablePath();
  if (mosa::VFolder* resources = RetainFolder(mosa::kFolderResources)) {
    fClassLibraryTables = std::make_unique<oldmosa::IntlResourceFile>(resources->GetPath().GetPosixPath() + "ClassLibrary.rsrc");
    resources->Release();
    env.resources = fClassLibraryTables.get();
  }
  fKeyboardStore = std::make_unique<VKeyboardMappingStore>();
  oldmosa::SetKeyboardSettingsStore(fKeyboardStore.get());
  // Without a forced dialect the library takes the system's keyboard.
  oldmosa::InitLibrary(&gInitRecord, dialect == -2 ? 0 : dialect, GetEngineDelegate(), true);
  fLibraryStarted = true;
  return true;
}

std::vector<std::string> VZkCoreApplication::OpenResourceFilesOfFolder(const mosa::VFolder* folder) {
  std::vector<std::string> opened;
  if (folder == nullptr) return opened;
  std::vector<mosa::VFilePath> files;
  for (const mosa::VFilePath& path : folder->GetFilePaths()) {
    if (!HasExtension(path, "zxr") && !HasExtension(path, "rsrc")) continue;
    const mosa::VString name = path.GetName();
    if (name.EqualToString(mosa::VString("Localized.rsrc"), true) ||
        name.EqualToString(mosa::VString("Compatibility.rsrc"), true))
      continue;
    files.push_back(path);
  }
  std::sort(files.begin(), files.end(), [](const mosa::VFilePath& a, const mosa::VFilePath& b) {
    return a.GetName().View() < b.GetName().View();
  });
  const int16_t current = CurResFile();
  for (const mosa::VFilePath& path : files) {
    FSRef ref{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.GetPosixPath().c_str()), &ref, nullptr) != noErr) continue;
    ResFileRefNum refNum = -1;
    if (FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &refNum) != noErr || refNum == -1) continue;
    fChain->AddResFile(refNum, true);
    fOpenedFiles.push_back(refNum);
    opened.push_back(path.GetPosixPath());
  }
  if (current != -1) UseResFile(current);
  return opened;
}

bool VZkCoreApplication::LoadSwapRules() {
  static int16_t result = 1;  // not read yet
  if (result == 1) {
    mosa::VFolder* resources = RetainFolder(mosa::kFolderResources);
    result = resources != nullptr ? LoadByteSwapRules(resources->GetPath().GetPosixPath()) : int16_t(-43);
    if (resources != nullptr) resources->Release();
  }
  if (result != 0)
    mosa::VAlert::Alert(mosa::VString("The byte-swapping rules (ByteSwap.txt) could not be read. Please verify Zk installation."));
  return result == 0;
}

namespace {

void SwapCodeHeader(void* header, bool fileToNative) {
  int32_t used = 0;
  SwapByRule(fileToNative, 31, header, &used, 16);
}

// A save of the local copy of a remote store failed: the pending errors are handled.
void HandleStoreSaveErrors() { HandleLanguageErrors(GetLanguageErrorHost().GetCurrentLanguageContext()); }

}  // namespace

bool VZkCoreApplication::InitLanguageServices() {
  // Commands, themes, localised command names (list 8) and symbols of the language, the symbol
  // slots with them; start-up goes on whatever the result. The syntax file is found through the
  // folder locator.
  VLegacyLanguage::SetKnownFolderRetainer([](uint32_t kind) { return RetainKnownFolder(kind, false, nullptr); });
  InitLegacyLanguage(fChain, fLocalization, true);
  // Formula text becomes code through the code parser.
  InstallCodeParserServices();
  // Methods run interpreted; dialogs run through the dialog runtime (headless forms until the
  // form runtime installs its own).
  InstallLanguageRuntimeServices();
  InstallDialogRuntime(nullptr);
  TokenizedCodeSwappers swappers;
  swappers.swapHeader = &SwapCodeHeader;
  swappers.swapItems = &SwapTokenizedCode;
  SetTokenizedCodeSwappers(swappers);
  // Changes of pseudo-resources reach the processes that watch their types.
  SetResourceChangeNotifier(&NotifyResourceChange);
  SetPseudoResSaveErrorHandler(&HandleStoreSaveErrors);
  return CreatePseudoResManager();
}

bool VZkCoreApplication::OpenResourceFolders() {
  std::vector<mosa::VFilePath> folders;
  if (mosa::VFolder* resources = RetainFolder(mosa::kFolderResources)) {
    mosa::VIntlMgr::GetLocalizationFoldersWithDialect(GetInterfaceDialect(), resources->GetPath(), folders);
    resources->Release();
  }
  if (mosa::VFolder* extensions = RetainFolder(FourCC("ZkEX"))) {
    OpenResourceFilesOfFolder(extensions);
    extensions->Release();
  }
  for (const mosa::VFilePath& path : folders) {
    mosa::VFolder folder(path);
    OpenResourceFilesOfFolder(&folder);
  }
  if (gApplicationResFile != -1) UseResFile(gApplicationResFile);
  InstallApplicationResourceChain(fChain);
  return true;
}

bool VZkCoreApplication::InitInternationalSettings() {
  gRightToLeft = 0;
  oldmosa::VTextConversionSettings& settings = oldmosa::GetTextConversionSettings();
  // Double-byte text: more than one script enabled, not defaulted to Roman, and a system script
  // that is not Roman. A one-byte 'Scrp' 128 overrides it, as it does the right-to-left flag.
  settings.fDoubleByteScript = GetScriptManagerVariable(kScriptsEnabled) > 1 &&
                               GetScriptManagerVariable(kScriptDefaulted) == 0 &&
                               GetScriptManagerVariable(smSysScript) != smRoman;
  if (Handle script = fChain->GetResource(FourCC("Scrp"), 128)) {
    if (GetHandleSize(script) == 1) {
      gRightToLeft = (*script)[0] != 0 ? 1 : 0;
      settings.fDoubleByteScript = (*script)[0] != 0;
    }
  }
  // The byte-string routines keep the same flag.
  DoubleByteScriptFlag = settings.fDoubleByteScript;
  if (Handle special = fChain->GetResource(FourCC("COM#"), 8)) {
    zk::BoundedReader reader(*special, size_t(GetHandleSize(special)));
    const std::span<const uint8_t> c = reader.Bytes(10);
    if (reader.ok()) {
      // Skip, blank, fill and zero placeholders, decimal point (of the formats), section
      // separator, blank character and special-format marker.
      settings.fPlaceholderSkip = MacCharacter(c[0]);
      settings.fPlaceholderBlank = MacCharacter(c[1]);
      settings.fPlaceholderFill = MacCharacter(c[2]);
      settings.fPlaceholderZero = MacCharacter(c[3]);
      settings.fSectionSeparator = MacCharacter(c[5]);
      settings.fBlankCharacter = MacCharacter(c[6]);
      settings.fSpecialFormatMarker = MacCharacter(c[7]);
    }
  }
  // The international resource 0 as the class library read it; without one the defaults stay.
  if (oldmosa::gSystem != nullptr && fChain->GetResource(FourCC("itl0"), 0) != nullptr) {
    settings.fDecimalSeparator = std::u16string(1, oldmosa::gSystem->GetDecimalSeparator());
    settings.fThousandsSeparator = std::u16string(1, oldmosa::gSystem->GetThousandsSeparator());
    settings.fDateSeparator = std::u16string(1, oldmosa::gSystem->GetDateSeparator());
    settings.fTimeSeparator = oldmosa::gSystem->GetTimeSeparator();
    settings.fDateOrder = oldmosa::gSystem->GetDateOrder();
  }
  return true;
}

bool VZkCoreApplication::InitOldLibraryGlobals() {
  VZkOldLibraryGlobals& g = gOldLibraryGlobals;
  g = VZkOldLibraryGlobals();
  InitPictureBridge();
  Handle fonts = fChain->GetResource(FourCC("INT4"), 0);
  g.fonts = fonts != nullptr ? RepairFontDefaults(reinterpret_cast<const uint8_t*>(*fonts), size_t(GetHandleSize(fonts)))
                             : RepairFontDefaults(nullptr, 0);
  g.hasPalette = fChain->GetResource(FourCC("pltt"), 2000) != nullptr;
  if (Handle patterns = fChain->GetResource(FourCC("PAT#"), 0)) {
    // A count, then 8 bytes per pattern: at most 36, and no more than the resource holds.
    zk::BoundedReader reader(*patterns, size_t(GetHandleSize(patterns)));
    const int32_t count = int16_t(reader.BE16());
    if (reader.ok() && count > 0) g.patternCount = int32_t(std::min<size_t>({size_t(count), 36, reader.remaining() / 8}));
  }
  for (int i = 0; i < 2; ++i) {
    Handle cursor = fChain->GetResource(FourCC("CURS"), int16_t(i + 1));
    if (cursor != nullptr && GetHandleSize(cursor) >= 68) std::memcpy(g.cursors[i], *cursor, 68);
  }
  for (int n = 0; n <= 32; ++n) g.rightMasks[n] = n == 32 ? 0 : 0xFFFFFFFFu >> n;
  for (int n = 0; n < 32; ++n) g.leftMasks[n] = n == 0 ? 0 : ~(0xFFFFFFFFu >> n);
  const uint8_t nan[8] = {0x7F, 0xF8, 0x02, 0x80, 0, 0, 0, 0};
  std::memcpy(g.extendedNaN, nan, 8);
  return true;
}
