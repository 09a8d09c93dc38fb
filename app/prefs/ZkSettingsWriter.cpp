// The settings writer, the design lock stand-in and window positions.
#include "app/prefs/ZkSettingsWriter.h"

#include <atomic>

#include "app/prefs/ZkPreferenceKeys.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/ui/VAlert.h"

namespace {
std::atomic<bool> sRefuseLocks{false};
std::atomic<int32_t> sLockRequests{0};
}

void SetRefuseDesignObjectLocks(bool refuse) { sRefuseLocks = refuse; }

int32_t CountDesignObjectLockRequests() { return sLockRequests.load(); }

VDesignObjectLock* AcquireDesignObjectLock(const std::string& name, const char* objectKey, const char* explainKey,
                                           const void* /*owner*/) {
  ++sLockRequests;
  if (sRefuseLocks.load()) {
    mosa::VString message = oldmosa::LocalizeXliffKeyCString(objectKey);
    message.AppendString(mosa::VString("\n"));
    message.AppendString(oldmosa::LocalizeXliffKeyCString(explainKey));
    mosa::VAlert::Alert(message);
    return nullptr;
  }
  return new VDesignObjectLock(name);
}

VDesignObjectLock* AcquireDatabaseSettingsLock(int32_t /*mode*/, const void* /*owner*/) {
  ++sLockRequests;
  if (sRefuseLocks.load()) {
    mosa::VString message = oldmosa::LocalizeXliffKeyCString("LOCKED_CS_DatabaseSettings");
    message.AppendString(mosa::VString("\n"));
    message.AppendString(oldmosa::LocalizeXliffKeyCString("LOCKED_CS_ExplainRetryLater"));
    mosa::VAlert::Alert(message);
    return nullptr;
  }
  return new VDesignObjectLock("database_settings");
}

void ReleaseDesignObjectLock(VDesignObjectLock* lock) { delete lock; }

VZkSettingsWriter::VZkSettingsWriter(const IZkSettingsDatabase* database, const void* owner) {
  mosa::VPreferences* settings = nullptr;
  if (database == nullptr || !database->IsMainDatabase()) {
    fSettings = mosa::VPreferences::Create();  // bound to nothing: writes are discarded
    return;
  }
  settings = database->GetUserSettings();
  if (settings == nullptr) {
    fLock = AcquireDatabaseSettingsLock(2, owner);
    if (fLock == nullptr) return;
    settings = database->GetStructureSettingsForWriting(fLock);
  }
  if (settings != nullptr) {
    settings->Retain();
    settings->Update();  // values written by others meanwhile are kept
    fSettings = settings;
  }
}

VZkSettingsWriter::~VZkSettingsWriter() {
  if (fSettings != nullptr) {
    fSettings->Flush(false);
    fSettings->Release();
  }
  ReleaseDesignObjectLock(fLock);
}

bool LoadWindowPosition(mosa::VPreferences* preferences, const mosa::VString& name, ZkWindowRect& rect,
                        bool& maximized, double& maximizedX, double& maximizedY) {
  if (preferences == nullptr) return false;
  const zkprefs::ListKey& key = zkprefs::internal::windows::window;
  std::lock_guard<std::recursive_mutex> lock(preferences->GetLock());
  mosa::VValueBag* bag = preferences->RetainBag(key.GetPath(), true);
  mosa::VValueBag* window = bag->RetainUniqueElementWithAttribute(key.GetName(), "name", name);
  bag->Release();
  if (window == nullptr) return false;
  ZkWindowRect r;
  const bool ok = window->GetLong("left", r.left) && window->GetLong("top", r.top) &&
                  window->GetLong("right", r.right) && window->GetLong("bottom", r.bottom);
  if (ok) {
    rect = r;
    bool m = false;
    window->GetBool("maximized", m);
    maximized = m;
    maximizedX = maximizedY = 0;
    if (m) {
      window->GetReal("maximized_x", maximizedX);
      window->GetReal("maximized_y", maximizedY);
    }
  }
  window->Release();
  return ok;
}

void SaveWindowPosition(mosa::VPreferences* preferences, const mosa::VString& name, const ZkWindowRect& rect,
                        bool maximized, double maximizedX, double maximizedY, const mosa::VValueBag* formBag) {
  if (preferences == nullptr) return;
  auto* window = new mosa::VValueBag;
  window->SetString("name", name);
  window->SetLong("left", rect.left);
  window->SetLong("top", rect.top);
  window->SetLong("right", rect.right);
  window->SetLong("bottom", rect.bottom);
  if (maximized) {
    window->SetBool("maximized", true);
    window->SetLong("maximized_x", int32_t(maximizedX));
    window->SetLong("maximized_y", int32_t(maximizedY));
  }
  if (formBag != nullptr) {
    mosa::VValueBag* form = formBag->Clone();
    window->AddElement("form", form);
    form->Release();
  }
  const zkprefs::ListKey& key = zkprefs::internal::windows::window;
  preferences->AddOrReplaceSubElement(key.GetPath(), key.GetName(), "name", name, window);
  window->Release();
}
