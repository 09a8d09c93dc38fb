// Settings files and link files as the application reads them. Form 0: a user settings file
// ("preferences" root) through the settings store, then every setting the application turns
// into a number (flush delay, connection time-out), the window positions and the
// compatibility keys. Form 1: a link file ("database_shortcut" root) into start-up
// parameters, written back and read again. Form 2: the flush delay text alone. The first byte
// chooses the form.
#include <cstdint>
#include <string>

#include "app/prefs/ZkPreferenceKeys.h"
#include "app/prefs/ZkSettings.h"
#include "app/prefs/ZkSettingsWriter.h"
#include "app/startup/VDatabaseStartupParameters.h"
#include "fuzz/FuzzSupport.h"
#include "platform/mosa/xml/VBagXML.h"

namespace {

// The settings file the server answers is the input; writes are kept (the same bytes as the
// client's remote settings store reads and writes).
class FileBytesDelegate : public mosa::VObject, public mosa::IPreferencesDelegate {
 public:
  bool WriteBag(const mosa::VValueBag& bag) override {
    fBytes = RemoteSettingsBytes(bag);
    return true;
  }
  mosa::VValueBag* RetainBag() override { return ReadRemoteSettingsBytes(fBytes); }
  mosa::VValueBag* RetainUpdatedBag() override { return nullptr; }
  std::string fBytes;
};

void ReadSettings(const std::string& text) {
  FileBytesDelegate delegate;
  delegate.fBytes = text;
  mosa::VPreferences* settings = mosa::VPreferences::Create(&delegate, static_cast<mosa::VFile*>(nullptr));
  if (settings == nullptr) return;
  GetFlushBufferDelay(*settings);
  ScaleSettingNumber(settings->GetValue(zkprefs::zk::server::network::client_server::connections_timeout), 60);
  ZkWindowRect rect;
  bool maximized = false;
  double x = 0, y = 0;
  LoadWindowPosition(settings, mosa::VString("main"), rect, maximized, x, y);
  std::vector<std::string> paths, names;
  std::vector<int32_t> kinds;
  GetSettingsCompatibilityKeys(1, settings, false, paths, names, kinds);
  settings->Release();
}

void ReadLink(const std::string& text) {
  mosa::VRefPtr<mosa::VValueBag> bag(mosa::ReadBagFromXML(text, kDatabaseShortcutElement));
  if (!bag) return;
  mosa::VRefPtr<VDatabaseStartupParameters> parameters(new VDatabaseStartupParameters());
  parameters->LoadFromBag(*bag);
  mosa::VValueBag again;
  parameters->SaveToBag(again);
  mosa::VRefPtr<VDatabaseStartupParameters> reread(new VDatabaseStartupParameters());
  reread->LoadFromBag(again);
}

// A settings file written by the settings store with the given flush delay and time-out.
std::string SettingsFile(const char* flushDelay, int32_t timeout) {
  FileBytesDelegate delegate;
  mosa::VPreferences* settings = mosa::VPreferences::Create(&delegate, static_cast<mosa::VFile*>(nullptr));
  if (settings == nullptr) return std::string();
  settings->SetValue(zkprefs::zk::database::cache::flush_buffer_delay, mosa::VString(flushDelay));
  settings->SetValue(zkprefs::zk::server::network::client_server::connections_timeout, timeout);
  SaveWindowPosition(settings, mosa::VString("main"), ZkWindowRect{10, 20, 400, 300}, false, 0, 0, nullptr);
  settings->Flush(true);
  settings->Release();
  return delegate.fBytes;
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  auto add = [&](const std::string& name, uint8_t form, const std::string& text) {
    zkfuzz::Bytes seed{form};
    seed.insert(seed.end(), text.begin(), text.end());
    seeds.push_back({name, seed});
  };
  add("settings-plain", 0, SettingsFile("20s", 5));
  add("settings-overflowing", 0, SettingsFile("200000000000000", INT32_MAX));
  mosa::VRefPtr<VDatabaseStartupParameters> link(new VDatabaseStartupParameters());
  mosa::VRefPtr<mosa::VFile> structure(new mosa::VFile(mosa::VFilePath("/db/Demo.zkbase/Demo.ZkB")));
  mosa::VRefPtr<mosa::VFile> data(new mosa::VFile(mosa::VFilePath("/db/Demo.zkbase/Demo.ZkD")));
  link->SetStructureFile(structure.Get());
  link->SetDataFile(data.Get());
  link->SetDataOpeningMode(kDataOpeningMaintenance);
  mosa::VValueBag bag;
  link->SaveToBag(bag);
  mosa::VString xml;
  bag.DumpXML(xml, mosa::VString(kDatabaseShortcutElement), true);
  add("link", 1, xml.ToUTF8());
  add("flush-delay", 2, "9223372036854775807");
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t form = zkfuzz::Selector(data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  switch (form % 3) {
    case 0:
      ReadSettings(text);
      break;
    case 1:
      ReadLink(text);
      break;
    default: {
      const int32_t ms = ParseFlushBufferDelay(text);
      (void)ms;
      break;
    }
  }
  return 0;
}
