// Test support: a structure file with its pseudo-resources, and a database kind over it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "database/VFormList.h"
#include "database/VZkDatabase.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/tests/FileManagerFixture.h"
#include "platform/mosa/ui/VAlert.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace dbtest {

template <class T>
using Ref = mosa::VRefPtr<T>;

// A form list entry: the name, the id and the design and access groups.
inline std::vector<uint8_t> FormEntry(const char* name, int32_t id, int32_t design = 0, int32_t access = 0) {
  std::vector<uint8_t> e(kFormListEntrySize, 0);
  e[0] = uint8_t(std::strlen(name));
  std::memcpy(e.data() + 1, name, e[0]);
  std::memcpy(e.data() + kFormEntryID, &id, 4);
  std::memcpy(e.data() + kFormEntryDesignGroup, &design, 4);
  std::memcpy(e.data() + kFormEntryAccessGroup, &access, 4);
  return e;
}

// A description handle: signature, structure version, then zeros up to size.
inline std::vector<uint8_t> Description(int16_t signature, int32_t version, int32_t size = 94) {
  std::vector<uint8_t> d(size_t(size), 0);
  std::memcpy(d.data(), &signature, 2);
  std::memcpy(d.data() + 4, &version, 4);
  return d;
}

inline Handle HandleOf(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

inline std::vector<uint8_t> BytesOf(Handle h) {
  if (h == nullptr) return {};
  return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
}

// Writes a structure file with 'PRZk' 0 (when given) and closes it.
// The method table of a structure: format word -1, then the count and 76-byte records.
inline std::vector<uint8_t> MethodTable(const std::vector<std::pair<std::string, int32_t>>& methods,
                                        const std::vector<int32_t>& shared = {}) {
  std::vector<uint8_t> t(8 + 76 * methods.size(), 0);
  int16_t format = -1;
  int32_t count = int32_t(methods.size());
  std::memcpy(t.data(), &format, 2);
  std::memcpy(t.data() + 4, &count, 4);
  for (size_t i = 0; i < methods.size(); ++i) {
    uint8_t* r = t.data() + 8 + 76 * i;
    r[0] = uint8_t(methods[i].first.size());
    std::memcpy(r + 1, methods[i].first.data(), methods[i].first.size());
    std::memcpy(r + 32, &methods[i].second, 4);
    for (int32_t id : shared) r[50] = r[50] || id == methods[i].second;
  }
  return t;
}

inline void MakeStructureFile(const std::string& path, const std::vector<uint8_t>* description,
                              const std::function<void(dbmg::CDBZkBase*)>& build = nullptr,
                              const std::vector<uint8_t>* methods = nullptr) {
  Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
  dbmg::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkBase> base(mgr->CreateBase(path, 0, nullptr, &err));
  ASSERT_TRUE(base) << err;
  if (build) build(base.Get());
  if (description != nullptr || methods != nullptr) {
    CPseudoResManager manager;
    CPseudoResContainer* c = manager.OpenDBZk(nullptr, base.Get(), false);
    ASSERT_NE(c, nullptr);
    if (description != nullptr) {
      ASSERT_EQ(c->AddResourceData(description->data(), int32_t(description->size()),
                                   oldmosa::kStructureDescriptionType, 0, nullptr, nullptr, 0),
                0);
    }
    if (methods != nullptr) {
      ASSERT_EQ(c->AddResourceData(methods->data(), int32_t(methods->size()), 0x54505A6B, 0, nullptr, nullptr, 0), 0);
    }
    c->Close(true);  // deletes it
  }
  base->CloseBase(true);
}

// A database of the application kind over an open structure file.
class TestDatabase : public oldmosa::VZkDatabase {
 public:
  explicit TestDatabase(const std::string& path) : VZkDatabase(false) {
    Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    fBase = mgr->OpenBase(path, 0, &err, true);
    EXPECT_NE(fBase, nullptr) << "open " << path << ": " << mosa::NumberFromVError(err);
    fFile = new mosa::VFile(mosa::VFilePath(path));
    if (fBase == nullptr) return;
    fManager = new CPseudoResManager();
    fContainer = fManager->OpenDBZk(fFile, fBase, false);
    fManager->SetBaseContainer(fContainer);
    fReloadAllowed = 1;
  }
  ~TestDatabase() override {
    fStructureDescription = nullptr;
    ClearProxies();
    if (fContainer != nullptr) {
      fManager->SetBaseContainer(nullptr);
      fContainer->Close(true);  // deletes it
    }
    delete fManager;
    if (fBase != nullptr) {
      fBase->CloseBase(true);
      fBase->Release();
    }
    fFile->Release();
  }
  dbmg::CDBZkBase* GetEngineBase() override { return fBase; }
  mosa::VFile* GetStructureFile() override { return fFile; }
  CPseudoResManager* GetPseudoResManager() override { return fManager; }
  CPseudoResContainer* GetContainer() const { return fContainer; }
  void GetName(mosa::VString& out, bool) override { out = fFile->GetPath().GetNameWithoutExtension(); }
  void GetReferenceName(mosa::VString& out) override { GetName(out, false); }
  void SetReloadAllowed(bool on) { fReloadAllowed = on ? 1 : 0; }
  void SetDescription(Handle h) { fStructureDescription = h; }

  // Triggers through the test's own functions.
  std::function<bool(oldmosa::VDBZkTableProxy*, uint8_t)> hasTrigger;
  std::function<int16_t(oldmosa::VDBZkTableProxy*, uint8_t, int16_t*)> runTrigger;
  bool HasTableTrigger(oldmosa::VDBZkTableProxy* t, uint8_t e) override {
    return hasTrigger ? hasTrigger(t, e) : VZkDatabase::HasTableTrigger(t, e);
  }
  int16_t RunTableTrigger(VDBLanguageContext*, oldmosa::VDBZkTableProxy* t, uint8_t e, int32_t, int16_t* r) override {
    return runTrigger ? runTrigger(t, e, r) : -1;
  }

 private:
  dbmg::CDBZkBase* fBase = nullptr;
  mosa::VFile* fFile = nullptr;
  CPseudoResManager* fManager = nullptr;
  CPseudoResContainer* fContainer = nullptr;
};

// Alerts answered by a script; what they said is kept.
class ScriptedAlerts {
 public:
  explicit ScriptedAlerts(std::vector<int32_t> answers = {}) : fAnswers(std::move(answers)) {
    mosa::VAlert::SetEchoToStandardError(false);
    mosa::VAlert::SetResponder([this](const mosa::VAlertRequest& r) {
      messages.push_back(r.message.ToUTF8());
      if (fNext < fAnswers.size()) return fAnswers[fNext++];
      return 0;
    });
  }
  ~ScriptedAlerts() {
    mosa::VAlert::SetResponder(nullptr);
    mosa::VAlert::SetEchoToStandardError(true);
  }
  std::vector<std::string> messages;

 private:
  std::vector<int32_t> fAnswers;
  size_t fNext = 0;
};

}  // namespace dbtest
