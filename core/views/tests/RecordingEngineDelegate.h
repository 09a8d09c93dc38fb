// An engine delegate for tests: notes every call with its arguments and answers what the
// test set up (an error per operation, a handle, an id, names...).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/base/strings/VString.h"
#include "core/views/VEngine.h"

namespace oldmosa::test {

class RecordingResourceContext : public IHostResourceContext {
 public:
  void Use() override {}
  void Restore() override {}
};

class RecordingEngineDelegate : public IEngineDelegate {
 public:
  // What the delegate answers.
  int16_t firstFile = -1;
  int16_t secondFile = 0;
  bool fourthFlag = false;
  RecordingResourceContext context;
  std::map<std::string, int16_t> errors;  // by operation name; 0 when absent
  Handle resource = nullptr;              // the resource getters' handle
  Handle cursor = nullptr;                // GetCursor
  uint32_t infoType = 0;                  // GetResourceInfo
  int16_t infoId = 0;
  std::string infoName;
  int16_t foundId = 0;                    // FindResourceId
  int16_t count = 0;                      // CountResources
  int32_t size = 0;                       // GetResourceSize
  std::vector<int16_t> ids;               // GetResourceIds
  std::map<int16_t, std::string> names;   // GetResourceName by id

  // Every call, as "Operation arg arg...".
  std::vector<std::string> calls;

  static std::string Type(uint32_t type) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((type >> shift) & 0xFF));
    return "'" + s + "'";
  }
  static std::string Text(const VString& s) {
    std::string out;
    for (int32_t i = 1; i <= s.GetLength(); ++i) out.push_back(char(s.GetUniChar(i)));
    return out;
  }
  static void SetText(VString& s, const std::string& text) { s.FromCString(text.c_str(), kCharSet_Mac); }

  IHostResourceContext* GetResourceContext() override {
    Note("GetResourceContext");
    return &context;
  }
  int16_t CountResources(int16_t file, uint32_t type, int16_t* n) override {
    Note("CountResources " + std::to_string(file) + " " + Type(type));
    *n = count;
    return Error("CountResources");
  }
  int16_t GetResourceInfo(Handle h, uint32_t* type, int16_t* id, VString* name, int32_t reserved) override {
    Note(std::string("GetResourceInfo ") + (h == resource ? "resource" : "other") + (type != nullptr ? " type" : "") +
         (id != nullptr ? " id" : "") + (name != nullptr ? " name" : ""));
    if (type != nullptr) *type = infoType;
    if (id != nullptr) *id = infoId;
    if (name != nullptr) SetText(*name, infoName);
    return Error("GetResourceInfo");
  }
  int16_t GetResourceName(int16_t file, uint32_t type, int16_t id, VString& name) override {
    Note("GetResourceName " + std::to_string(file) + " " + Type(type) + " " + std::to_string(id));
    SetText(name, names[id]);
    return Error("GetResourceName");
  }
  int16_t FindResourceId(int16_t file, uint32_t type, const VString& name, int16_t* id) override {
    Note("FindResourceId " + std::to_string(file) + " " + Type(type) + " " + Text(name));
    *id = foundId;
    return Error("FindResourceId");
  }
  void GetResourceSize(int16_t file, uint32_t type, int16_t id, int32_t* s) override {
    Note("GetResourceSize " + std::to_string(file) + " " + Type(type) + " " + std::to_string(id));
    *s = size;
  }
  int16_t GetIndResource(int16_t file, uint32_t type, int16_t index, Handle* h) override {
    Note("GetIndResource " + std::to_string(file) + " " + Type(type) + " " + std::to_string(index));
    *h = resource;
    return Error("GetIndResource");
  }
  int16_t SetResourceName(int16_t file, uint32_t type, int16_t id, const VString& name) override {
    Note("SetResourceName " + std::to_string(file) + " " + Type(type) + " " + std::to_string(id) + " " + Text(name));
    return Error("SetResourceName");
  }
  int16_t GetResource(int16_t file, uint32_t type, int16_t id, Handle* h) override {
    Note("GetResource " + std::to_string(file) + " " + Type(type) + " " + std::to_string(id));
    *h = resource;
    return Error("GetResource");
  }
  int16_t GetNamedResource(int16_t file, uint32_t type, const VString& name, Handle* h) override {
    Note("GetNamedResource " + std::to_string(file) + " " + Type(type) + " " + Text(name));
    *h = resource;
    return Error("GetNamedResource");
  }
  int16_t ReleaseResource(Handle h) override {
    Note(std::string("ReleaseResource ") + (h == resource ? "resource" : "other"));
    return 0;
  }
  int16_t RemoveResource(int16_t file, uint32_t type, int16_t id) override {
    Note("RemoveResource " + std::to_string(file) + " " + Type(type) + " " + std::to_string(id));
    return Error("RemoveResource");
  }
  int16_t RemoveResourcesOfType(int16_t file, uint32_t type) override {
    Note("RemoveResourcesOfType " + std::to_string(file) + " " + Type(type));
    return Error("RemoveResourcesOfType");
  }
  int16_t GetResourceIds(int16_t file, uint32_t type, std::vector<int16_t>& out) override {
    Note("GetResourceIds " + std::to_string(file) + " " + Type(type));
    out = ids;
    return Error("GetResourceIds");
  }
  Handle GetCursor(int16_t id) override {
    Note("GetCursor " + std::to_string(id));
    return cursor;
  }
  void SetCursor(Handle h) override { Note(h == nullptr ? "SetCursor arrow" : "SetCursor"); }
  void ShowCursor(bool show) override { Note(std::string("ShowCursor ") + (show ? "1" : "0")); }
  void ObscureCursor() override { Note("ObscureCursor"); }
  bool GetListString(int16_t listId, int16_t index, VString&) override {
    Note("GetListString " + std::to_string(listId) + " " + std::to_string(index));
    return false;
  }
  bool GetXliffString(const VString& key, VString&) override {
    Note("GetXliffString " + Text(key));
    return false;
  }
  void GetDatabaseNames(VString& name, VString& structure) override {
    Note("GetDatabaseNames");
    name.Clear();
    structure.Clear();
  }
  void GetHostFlags(bool* a, bool* b, bool* c, bool* d, bool* e) override {
    Note("GetHostFlags");
    *a = *b = *c = *e = false;
    *d = fourthFlag;
  }
  void GetDesignResFileRefs(int16_t* first, int16_t* second) override {
    Note("GetDesignResFileRefs");
    *first = firstFile;
    *second = secondFile;
  }
  Handle NewKeyboardMap() override {
    Note("NewKeyboardMap");
    return nullptr;
  }
  void DisposeKeyboardMap(Handle) override { Note("DisposeKeyboardMap"); }
  intptr_t GetPublicScrap() override {
    Note("GetPublicScrap");
    return 0;
  }
  int32_t GetCurrentProcess() override {
    Note("GetCurrentProcess");
    return 0;
  }
  int32_t GetKeyboardProcess() override {
    Note("GetKeyboardProcess");
    return 0;
  }
  int32_t BringWindowToFront(WindowRef) override {
    Note("BringWindowToFront");
    return 0;
  }
  int32_t GetHostWord() override {
    Note("GetHostWord");
    return 0;
  }
  bool PickColor(uint32_t*, const VString&) override {
    Note("PickColor");
    return false;
  }
  void PostEvent(const EventRecord*, const void*, int32_t process) override {
    Note("PostEvent " + std::to_string(process));
  }
  void GetCurrentEvent(intptr_t* event, intptr_t* systemEvent, uint8_t*) override {
    Note("GetCurrentEvent");
    *event = 0;
    *systemEvent = 0;
  }
  void ReleaseEvent(intptr_t) override { Note("ReleaseEvent"); }
  void YieldIfDue() override { Note("YieldIfDue"); }
  void Yield(int32_t count) override { Note("Yield " + std::to_string(count)); }

 private:
  void Note(std::string call) { calls.push_back(std::move(call)); }
  int16_t Error(const std::string& operation) const {
    auto found = errors.find(operation);
    return found != errors.end() ? found->second : 0;
  }
};

}  // namespace oldmosa::test
