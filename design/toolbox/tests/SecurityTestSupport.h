// Fakes for the users-and-groups tests: a container of resources in memory, a database and a
// program host.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "design/toolbox/security/ISecurityHost.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "resources/pseudo/CPseudoResContainer.h"

namespace securitytest {

inline mosa::VString S(const char* utf8) {
  mosa::VString s;
  s.FromUTF8(utf8);
  return s;
}

class MemoryContainer : public CPseudoResContainer {
 public:
  explicit MemoryContainer(bool readOnly = false) : CPseudoResContainer(nullptr, readOnly, nullptr) {}
  ~MemoryContainer() override {
    for (auto& [key, h] : fResources) DisposeHandle(h);
  }
  int16_t AddResourceData(const void* data, int32_t length, uint32_t type, int32_t id, const VResourceInfo*,
                          uint32_t*, uint8_t) override {
    if (IsReadOnly() || fFailWrites) return kPseudoResReadOnly;
    if (fResources.count({type, id}) != 0) return kPseudoResFailed;
    Handle h = NewHandle(length);
    if (length > 0) std::memcpy(*h, data, size_t(length));
    fResources[{type, id}] = h;
    ++fWrites;
    return 0;
  }
  Handle GetResource(uint32_t type, int32_t id, int16_t* error) override {
    auto it = fResources.find({type, id});
    if (error != nullptr) *error = it == fResources.end() ? kPseudoResMissing : 0;
    return it == fResources.end() ? nullptr : it->second;
  }
  bool HasResource(uint32_t type, int32_t id) override { return fResources.count({type, id}) != 0; }
  int16_t WriteResource(Handle h) override {
    if (IsReadOnly() || fFailWrites) return kPseudoResReadOnly;
    ++fWrites;
    return 0;
  }
  bool ReleaseResource(Handle) override { return true; }

  // Test access: the bytes stored (empty when missing) and storing bytes directly.
  std::string Bytes(uint32_t type, int32_t id) {
    Handle h = GetResource(type, id, nullptr);
    return h == nullptr ? std::string() : std::string(*h, size_t(GetHandleSize(h)));
  }
  void Put(uint32_t type, int32_t id, const std::string& bytes) {
    auto it = fResources.find({type, id});
    if (it != fResources.end()) DisposeHandle(it->second);
    Handle h = NewHandle(Size(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    fResources[{type, id}] = h;
  }
  bool fFailWrites = false;
  int32_t fWrites = 0;

 private:
  std::map<std::pair<uint32_t, int32_t>, Handle> fResources;
};

class FakeDatabase : public ISecurityDatabase {
 public:
  bool IsRemote() const override { return fRemote; }
  bool HasPreferences() const override { return fHasPreferences; }
  int32_t GetSecurityPreference(ESecurityPreference which) const override {
    auto it = fPreferences.find(which);
    if (it != fPreferences.end()) return it->second;
    return which == ESecurityPreference::kDataFull ? 1 : 0;
  }
  VDesignObjectLock* AcquireDesignLock(const char* name, int32_t mode, const void*, void*, const char* objectKey,
                                       const char* explainKey) override {
    fLockRequests.push_back(std::string(name) + " " + std::to_string(mode));
    if (fAnotherUserHoldsLock) {
      fExplanations.push_back(std::string(objectKey) + " " + explainKey);
      return nullptr;
    }
    return reinterpret_cast<VDesignObjectLock*>(&fLockToken);
  }
  void RenumberMenuGroups(int32_t (*)(VSecurityManager&, int32_t), VSecurityManager&) override { ++fMenuRenumbers; }
  int16_t AskServerLogin(const mosa::VString& name, const mosa::VString& password) override {
    fServerLogins.push_back(name.ToUTF8() + "/" + password.ToUTF8());
    return fServerAnswer;
  }

  bool fRemote = false;
  bool fHasPreferences = true;
  bool fAnotherUserHoldsLock = false;
  std::map<ESecurityPreference, int32_t> fPreferences;
  std::vector<std::string> fLockRequests, fExplanations;
  int32_t fMenuRenumbers = 0;
  int fLockToken = 0;
  int16_t fServerAnswer = 0;
  std::vector<std::string> fServerLogins;
};

class FakeHost : public ISecurityHost {
 public:
  FakeHost() { SetSecurityHost(this); }
  ~FakeHost() override {
    SetSecurityHost(nullptr);
    SetCurrentProcessToken(nullptr);
    for (Process& p : fOthers)
      if (p.token != nullptr) p.token->Release();
  }
  bool HasCurrentProcess() override { return fProcess; }
  void RegisterResourceListener(uint32_t type, void (*listener)(uint32_t, int32_t, int16_t)) override {
    fListeners.push_back({type, listener});
  }
  VSecurityManager* GetCurrentSecurityManager() override { return fManager; }
  mosa::IRefCountable* GetCurrentProcessToken() override { return fToken; }
  bool SetCurrentProcessToken(mosa::IRefCountable* token) override {
    if (!fProcess) return false;
    if (token != nullptr) token->Retain();
    if (fToken != nullptr) fToken->Release();
    fToken = token;
    return true;
  }
  void SetOtherProcessesToken(mosa::IRefCountable* token, bool (*admit)(int32_t)) override {
    for (Process& p : fOthers) {
      if (!admit(p.kind)) continue;
      token->Retain();
      if (p.token != nullptr) p.token->Release();
      p.token = token;
    }
  }
  void RunWhileYielding(const std::function<void()>& work) override {
    ++fYields;
    work();
  }
  uint32_t GetTicks() override { return fTicks; }
  void DelayProcess(uint32_t ticks) override { fDelays.push_back(ticks); }

  struct Process {
    int32_t kind = 0;
    mosa::IRefCountable* token = nullptr;
  };
  std::vector<Process> fOthers;
  mosa::IRefCountable* fToken = nullptr;
  int32_t fYields = 0;
  uint32_t fTicks = 1000;
  std::vector<uint32_t> fDelays;

  bool fProcess = true;
  VSecurityManager* fManager = nullptr;
  std::vector<std::pair<uint32_t, void (*)(uint32_t, int32_t, int16_t)>> fListeners;
};

}  // namespace securitytest
