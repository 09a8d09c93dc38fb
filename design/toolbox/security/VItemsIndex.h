// The index of one kind of security item: items by id and by name over the element list of a
// stored bag, the ids that may be given again, and a modified flag.
//
// Names are ordered and compared by their collation key (SecurityNameKey): one ICU root
// collator at primary strength, so case and accents are ignored, for order and uniqueness alike.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "design/toolbox/security/VSecurityItem.h"

// The key under which a name is ordered and found (equal keys: the same name).
std::string SecurityNameKey(const mosa::VString& name);

template <class T>
class VItemsIndex : public mosa::VObject, public mosa::IRefCountable {
 public:
  // startID: the first id given; its sign is the sign ids must have (0: any). The items' bags
  // live in the holder's element list under key (holder retained).
  VItemsIndex(int32_t startID, mosa::VValueBag* holder, const char* key)
      : fStartID(startID), fHolder(holder), fKey(key) {
    fHolder->Retain();
  }
  ~VItemsIndex() override {
    for (auto& [id, item] : fByID) item->Release();
    fHolder->Release();
  }
  VItemsIndex(const VItemsIndex&) = delete;
  VItemsIndex& operator=(const VItemsIndex&) = delete;

  // Builds one item per bag of the holder's list; bags that cannot enter stay in the list.
  void Load() {
    std::vector<mosa::VValueBag*> bags;
    if (const mosa::VBagArray* list = fHolder->GetElements(fKey))
      for (int32_t i = 1; i <= list->GetCount(); ++i) bags.push_back(list->RetainNth(i));
    for (mosa::VValueBag* bag : bags) {
      T* item = new T(bag);
      Add(item, false);
      item->Release();
      bag->Release();
    }
  }

  // Adds the item (retained). False, nothing changed, for an id of the wrong sign or an empty
  // name. An item holding the same id, or the same name under another id, is removed first.
  // appendBag (creating, updating): the item's bag goes to the end of the stored list.
  bool Add(T* item, bool appendBag) {
    const int32_t id = item->GetID();
    const mosa::VString name = item->GetName();
    if (!HasAllowedSign(id) || name.IsEmpty()) return false;
    auto same = fByID.find(id);
    if (same != fByID.end() && same->second == item) return true;
    if (same != fByID.end()) Remove(id);
    fFreeIDs.erase(id);
    const std::string key = SecurityNameKey(name);
    auto named = fByName.find(key);
    if (named != fByName.end() && named->second->GetID() != id) Remove(named->second->GetID());
    item->Retain();
    fByID[id] = item;
    fByName[key] = item;
    fModified = true;
    if (appendBag) AppendElementBag(*fHolder, fKey, item->GetBag());
    return true;
  }

  // Takes the item out of the maps and its bag out of the stored list; its id may be given again.
  bool Remove(int32_t id) {
    auto it = fByID.find(id);
    if (it == fByID.end()) return false;
    T* item = it->second;
    RemoveElementBag(*fHolder, fKey, item->GetBag());
    for (auto n = fByName.begin(); n != fByName.end(); ++n)
      if (n->second == item) {
        fByName.erase(n);
        break;
      }
    fByID.erase(it);
    item->Release();
    fFreeIDs.insert(id);
    fModified = true;
    return true;
  }

  T* Find(int32_t id) const {
    auto it = fByID.find(id);
    return it == fByID.end() ? nullptr : it->second;
  }
  T* FindByName(const mosa::VString& name) const {
    if (name.IsEmpty()) return nullptr;
    auto it = fByName.find(SecurityNameKey(name));
    return it == fByName.end() ? nullptr : it->second;
  }
  int32_t Count() const { return int32_t(fByID.size()); }

  // The id for a new item: the start id without items, else a free id (the smallest on a
  // positive index, the one closest to zero on a negative one), else one past the furthest
  // id; 0 when the ids are used up.
  int32_t NewID() {
    if (fByID.empty()) return fStartID;
    if (!fFreeIDs.empty()) {
      auto it = fStartID < 0 ? std::prev(fFreeIDs.end()) : fFreeIDs.begin();
      const int32_t id = *it;
      fFreeIDs.erase(it);
      return id;
    }
    if (fStartID < 0) {
      const int64_t next = int64_t(fByID.begin()->first) - 1;
      return next < INT32_MIN ? 0 : int32_t(next);
    }
    const int64_t next = int64_t(fByID.rbegin()->first) + 1;
    return next > INT32_MAX ? 0 : int32_t(next);
  }

  // The free ids become the gaps between the start id and the furthest id used.
  void RebuildFreeIDs() {
    fFreeIDs.clear();
    if (fByID.empty()) return;
    if (fStartID < 0) {
      for (int64_t id = fStartID; id > fByID.begin()->first; --id)
        if (fByID.count(int32_t(id)) == 0) fFreeIDs.insert(int32_t(id));
    } else {
      for (int64_t id = fStartID; id < fByID.rbegin()->first; ++id)
        if (fByID.count(int32_t(id)) == 0) fFreeIDs.insert(int32_t(id));
    }
  }
  const std::set<int32_t>& GetFreeIDs() const { return fFreeIDs; }

  // The items in the order ids are given: ascending, or from -1 downward on a negative index.
  std::vector<T*> GetItems() const {
    std::vector<T*> out;
    for (auto& [id, item] : fByID) out.push_back(item);
    if (fStartID < 0) std::reverse(out.begin(), out.end());
    return out;
  }
  // The items in name order.
  std::vector<T*> GetItemsByName() const {
    std::vector<T*> out;
    for (auto& [key, item] : fByName) out.push_back(item);
    return out;
  }

  bool IsModified() const { return fModified; }
  void SetModified(bool modified) { fModified = modified; }
  mosa::VValueBag* GetHolder() const { return fHolder; }

 private:
  bool HasAllowedSign(int32_t id) const { return fStartID > 0 ? id > 0 : fStartID < 0 ? id < 0 : true; }

  int32_t fStartID;
  std::set<int32_t> fFreeIDs;
  bool fModified = false;
  std::map<int32_t, T*> fByID;
  std::map<std::string, T*> fByName;
  mosa::VValueBag* fHolder;
  mosa::StPackedDictionaryKey fKey;
};
