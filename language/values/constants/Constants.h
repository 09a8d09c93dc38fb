// Named constants of the language, in numbered and named groups, from the localisation's
// constant groups and from 'ZkK#' resources; the one manager that answers every question on
// constants.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "language/values/TokenizedCode.h"
#include "language/values/ValueCell.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValue.h"

namespace mosa {
class VValueBag;
class ILocalizer;
}

// Groups from this number on are identified by name.
constexpr int16_t kFirstNamedConstantGroup = 15000;

class VZkConstant : public mosa::VObject {
 public:
  mosa::VString name;
  int32_t id = 0;
  int16_t group = 0;
  int16_t index = 0;
  std::unique_ptr<mosa::VValueSingle> value;
};

class VZkConstantList : public mosa::VObject, public mosa::IRefCountable {
 public:
  using Group = std::vector<VZkConstant*>;

  VZkConstantList();
  ~VZkConstantList() override;

  // A list of the constant groups (bags of resource type "x-ZkK#": attributes "kz:groupName"
  // and "kz:groupID", elements "trans-unit" with a "target" element) and of the 'ZkK#'
  // resources (number, name, data); null when no group was read.
  struct ResourceGroup {
    int16_t number;
    mosa::VString name;
    std::vector<uint8_t> data;
  };
  static VZkConstantList* Create(const std::vector<const mosa::VValueBag*>& groups, const mosa::ILocalizer* texts,
                                 const std::vector<ResourceGroup>& resources);

  void AddXliffGroup(const mosa::VValueBag& group, const mosa::ILocalizer* texts);
  // Resource data: an i16 count, then that many length-prefixed strings (read within size).
  void AddResourceGroup(int16_t number, const mosa::VString& name, const uint8_t* data, int32_t size);

  const VZkConstant* FindById(int32_t id) const;
  const VZkConstant* FindByName(const mosa::VString& name) const;
  const Group* FindGroupByName(const mosa::VString& name) const;
  const Group* FindGroupByNumber(int16_t number) const;
  int32_t CountGroups() const { return int32_t(fGroupsByName.size()); }
  void CollectGroupNames(std::vector<mosa::VString>& out) const;
  void CollectNamesWithPrefix(const mosa::VString& prefix, std::vector<mosa::VString>& out) const;
  bool ForEach(bool (*callback)(const VZkConstant&, void*), void* context) const;

 private:
  struct NameOrder {
    bool operator()(const mosa::VString& a, const mosa::VString& b) const {
      return a.CompareToString(b, false) == mosa::CR_SMALLER;
    }
  };
  void AddConstant(Group& group, int16_t number, int16_t index, const mosa::VString& name, const mosa::VString& text,
                   bool resourceRule);
  void RegisterGroup(int16_t number, const mosa::VString& name, Group* group);

  std::unordered_map<int32_t, VZkConstant*> fById;
  std::map<mosa::VString, VZkConstant*, NameOrder> fByName;
  int16_t fCounter = 0;
  std::map<mosa::VString, Group*, NameOrder> fGroupsByName;
  std::multimap<int16_t, Group*> fGroupsByNumber;
  std::vector<Group*> fGroups;  // owned
};

class VZkConstantsManager : public mosa::VObject {
 public:
  static VZkConstantsManager* Get();
  // Deletes the manager (the application quits).
  static void Dispose();

  void AddList(VZkConstantList* list);
  void RemoveList(VZkConstantList* list);

  bool MakeConstantItem(const mosa::VString& name, TokenItem& item) const;
  // Undefined (kind 5) for an unknown constant.
  void GetConstantValue(const TokenItem& item, ValueCell& out) const;
  bool GetConstantName(const TokenItem& item, mosa::VString& out) const;
  bool GetConstantNameByNumber(int16_t group, int16_t index, mosa::VString& out) const;
  void GetConstantTokenText(const TokenItem& item, mosa::VString& out) const;
  const mosa::VValueSingle* GetConstantValueByName(const mosa::VString& name) const;
  const VZkConstantList::Group* FindGroupByName(const mosa::VString& name) const;
  const VZkConstantList::Group* FindGroupByNumber(int16_t number) const;
  bool FindConstantNameByValue(int16_t group, int32_t value, mosa::VString& out) const;
  void CollectGroupNames(std::vector<mosa::VString>& out) const;
  void CollectNamesWithPrefix(const mosa::VString& prefix, std::vector<mosa::VString>& out, bool all) const;
  bool ForEachConstant(bool (*callback)(const VZkConstant&, void*), void* context) const;

  ~VZkConstantsManager() override;

 private:
  const VZkConstant* Find(const TokenItem& item) const;
  std::vector<VZkConstantList*> fLists;
};

// Makes the constants manager the evaluator's source of constant values.
void InstallConstantsServices();
