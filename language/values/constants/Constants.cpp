// Constants of the language.
#include "language/values/constants/Constants.h"

#include <algorithm>

#include "language/values/FrameworkValues.h"
#include "language/values/ValueText.h"
#include "language/values/eval/Evaluator.h"
#include "platform/mosa/core/ILocalizer.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VValueBag.h"

using mosa::VString;

namespace {

VZkConstantsManager* gManager = nullptr;

VString Quote(const char* before, const VString& name, const char* after) {
  VString s(before);
  s.AppendString(name);
  s.AppendString(VString(after));
  return s;
}

VString Localized(const mosa::ILocalizer* texts, const VString& key, const char* before, const char* after) {
  VString out;
  if (texts != nullptr && texts->LocalizeStringWithKey(key, out)) return out;
  return Quote(before, key, after);
}

VString NameOfItem(const TokenItem& item) {
  const uint8_t* n = item.Name();
  return VString(reinterpret_cast<const char*>(n + 1), std::min<size_t>(n[0], kTokenNameMax), mosa::VTC_MacOSAnsi);
}

}  // namespace

// ---- List

VZkConstantList::VZkConstantList() { fById.reserve(100); }

VZkConstantList::~VZkConstantList() {
  for (auto& [id, c] : fById) delete c;
  for (Group* g : fGroups) delete g;
}

VZkConstantList* VZkConstantList::Create(const std::vector<const mosa::VValueBag*>& groups,
                                         const mosa::ILocalizer* texts, const std::vector<ResourceGroup>& resources) {
  auto* list = new VZkConstantList();
  for (const mosa::VValueBag* g : groups)
    if (g != nullptr) list->AddXliffGroup(*g, texts);
  for (const ResourceGroup& r : resources)
    list->AddResourceGroup(r.number, r.name, r.data.data(), int32_t(r.data.size()));
  if (list->fGroups.empty()) {
    list->Release();
    return nullptr;
  }
  return list;
}

void VZkConstantList::AddXliffGroup(const mosa::VValueBag& bag, const mosa::ILocalizer* texts) {
  VString groupName, key;
  bool namedByAttribute = bag.GetString("kz:groupName", key);
  if (namedByAttribute) groupName = Localized(texts, key, "!! resname '", "' not found !!");
  int16_t number = kFirstNamedConstantGroup;
  VString idText;
  if (bag.GetString("kz:groupID", idText)) number = int16_t(idText.GetLong());
  auto* group = new Group();
  fGroups.push_back(group);
  int16_t index = 0;
  if (const mosa::VBagArray* units = bag.GetElements("trans-unit")) {
    for (int32_t i = 1; i <= units->GetCount(); ++i) {
      const mosa::VValueBag* unit = units->GetNth(i);
      if (unit == nullptr) continue;
      VString target;
      if (const mosa::VBagArray* t = unit->GetElements("target"); t != nullptr && t->GetNth(1) != nullptr)
        t->GetNth(1)->GetCData(target);
      if (target.GetLength() == 0) {
        ++index;
        continue;
      }
      VString text, valueName;
      if (unit->GetString("kz:value", text)) {
        ++index;
        AddConstant(*group, number, index, target, text, false);
      } else if (unit->GetString("kz:valueName", valueName)) {
        ++index;
        AddConstant(*group, number, index, target, Localized(texts, valueName, "!! resname '", "' unfound !!"), false);
      } else if (!namedByAttribute && groupName.GetLength() == 0) {
        groupName = target;
      }
    }
  }
  if (groupName.GetLength() == 0) groupName = VString("!! undefined group name");
  RegisterGroup(number, groupName, group);
}

void VZkConstantList::AddResourceGroup(int16_t number, const VString& name, const uint8_t* data, int32_t size) {
  auto* group = new Group();
  fGroups.push_back(group);
  int32_t count = 0, at = 2;
  if (data != nullptr && size >= 2) count = int16_t(uint16_t(data[0] << 8 | data[1]));
  for (int32_t i = 1; i <= count && at < size; ++i) {
    int32_t length = data[at];
    if (at + 1 + length > size) break;
    std::string s(reinterpret_cast<const char*>(data + at + 1), size_t(length));
    at += 1 + length;
    size_t colon = s.find(':');
    if (colon == std::string::npos) continue;
    VString constantName(s.data(), colon, mosa::VTC_MacOSAnsi);
    VString text(s.data() + colon + 1, s.size() - colon - 1, mosa::VTC_MacOSAnsi);
    AddConstant(*group, number, int16_t(i), constantName, text, true);
  }
  RegisterGroup(number, name, group);
}

void VZkConstantList::AddConstant(Group& group, int16_t number, int16_t index, const VString& name,
                                  const VString& text, bool resourceRule) {
  std::unique_ptr<mosa::VValueSingle> value;
  int32_t colon = text.FindUniChar(':', text.GetLength(), true);  // 1-based, 0 when none
  if (colon <= 0) {
    if (resourceRule) value = std::make_unique<mosa::VLong>(text.GetLong());
    else value.reset(mosa::ParseXMLValue(text));
  } else if (colon == text.GetLength() - 1 || resourceRule) {
    VString before;
    text.GetSubString(1, colon - 1, before);
    switch (text.GetUniChar(colon + 1)) {
      case 'I': case 'L': case 'i': case 'l':
        value = std::make_unique<mosa::VLong>(before.GetLong());
        break;
      case 'R': case 'r':
        before.Exchange(VString(","), VString("."), 1, INT32_MAX);
        value = std::make_unique<mosa::VReal>(before.GetReal());
        break;
      case 'S': case 'T': case 's': case 't':
        value = std::make_unique<VString>(before);
        break;
      default:
        return;
    }
  } else {
    value = std::make_unique<VString>(text);
  }
  if (value == nullptr) return;
  int32_t id;
  bool named = number >= kFirstNamedConstantGroup;
  if (!named) {
    id = int32_t(uint32_t(uint16_t(number)) << 16 | uint16_t(index));
  } else if (const VZkConstant* known = FindByName(name)) {
    return;  // a name already in the list
  } else {
    id = ++fCounter;
  }
  if (fById.count(id) != 0) return;
  auto* c = new VZkConstant();
  c->name = name;
  c->id = id;
  c->group = number;
  c->index = index;
  c->value = std::move(value);
  group.push_back(c);
  fByName.emplace(name, c);
  fById.emplace(id, c);
}

void VZkConstantList::RegisterGroup(int16_t number, const VString& name, Group* group) {
  fGroupsByName.emplace(name, group);
  fGroupsByNumber.emplace(number, group);
}

const VZkConstant* VZkConstantList::FindById(int32_t id) const {
  auto it = fById.find(id);
  return it != fById.end() ? it->second : nullptr;
}
const VZkConstant* VZkConstantList::FindByName(const VString& name) const {
  auto it = fByName.find(name);
  return it != fByName.end() ? it->second : nullptr;
}
const VZkConstantList::Group* VZkConstantList::FindGroupByName(const VString& name) const {
  auto it = fGroupsByName.find(name);
  return it != fGroupsByName.end() ? it->second : nullptr;
}
const VZkConstantList::Group* VZkConstantList::FindGroupByNumber(int16_t number) const {
  auto it = fGroupsByNumber.find(number);
  return it != fGroupsByNumber.end() ? it->second : nullptr;
}
void VZkConstantList::CollectGroupNames(std::vector<VString>& out) const {
  for (const auto& [name, g] : fGroupsByName) out.push_back(name);
}
void VZkConstantList::CollectNamesWithPrefix(const VString& prefix, std::vector<VString>& out) const {
  for (const auto& [name, c] : fByName) {
    if (name.GetLength() < prefix.GetLength()) continue;
    VString head;
    name.GetSubString(1, prefix.GetLength(), head);
    if (head.CompareToString(prefix, false) == mosa::CR_EQUAL) out.push_back(name);
  }
}
bool VZkConstantList::ForEach(bool (*callback)(const VZkConstant&, void*), void* context) const {
  for (const Group* g : fGroups)
    for (const VZkConstant* c : *g)
      if (!callback(*c, context)) return false;
  return true;
}

// ---- Manager

VZkConstantsManager* VZkConstantsManager::Get() {
  if (gManager == nullptr) gManager = new VZkConstantsManager();
  return gManager;
}

void VZkConstantsManager::Dispose() {
  delete gManager;
  gManager = nullptr;
}

VZkConstantsManager::~VZkConstantsManager() {
  for (VZkConstantList* l : fLists) l->Release();
}

void VZkConstantsManager::AddList(VZkConstantList* list) {
  if (list == nullptr || std::find(fLists.begin(), fLists.end(), list) != fLists.end()) return;
  list->Retain();
  fLists.push_back(list);
}

void VZkConstantsManager::RemoveList(VZkConstantList* list) {
  auto it = std::find(fLists.begin(), fLists.end(), list);
  if (it == fLists.end()) return;
  fLists.erase(it);
  list->Release();
}

const VZkConstant* VZkConstantsManager::Find(const TokenItem& item) const {
  for (const VZkConstantList* l : fLists) {
    const VZkConstant* c = item.IsNumbered()
                               ? l->FindById(int32_t(uint32_t(uint16_t(item.NumberedFirst())) << 16 |
                                                     uint16_t(item.NumberedSecond())))
                               : l->FindByName(NameOfItem(item));
    if (c != nullptr) return c;
  }
  return nullptr;
}

bool VZkConstantsManager::MakeConstantItem(const VString& name, TokenItem& item) const {
  for (const VZkConstantList* l : fLists) {
    const VZkConstant* c = l->FindByName(name);
    if (c == nullptr) continue;
    item = TokenItem::Make(kTokenConstant);
    if (c->group >= kFirstNamedConstantGroup) {
      uint8_t buffer[256] = {};
      VStringToPascalString(c->name, buffer, kTokenNameMax + 1);
      item.SetNamePString(buffer);
    } else {
      item.SetNumbered(c->group, c->index);
    }
    return true;
  }
  return false;
}

void VZkConstantsManager::GetConstantValue(const TokenItem& item, ValueCell& out) const {
  out = ValueCell();
  const VZkConstant* c = Find(item);
  if (c != nullptr && c->value != nullptr && ValueCellFromVValue(*c->value, out) != 0) out = ValueCell();
}

bool VZkConstantsManager::GetConstantName(const TokenItem& item, VString& out) const {
  const VZkConstant* c = Find(item);
  if (c != nullptr) {
    out = c->name;
    return true;
  }
  if (item.IsNumbered()) {
    out = VString();
    out.AppendUniChar(0x2018);
    out.AppendString(VString("k"));
    out.AppendString(VString(std::to_string(item.NumberedFirst()).c_str()));
    out.AppendString(VString(";"));
    out.AppendString(VString(std::to_string(item.NumberedSecond()).c_str()));
    out.AppendUniChar(0x2018);
  } else {
    out = NameOfItem(item);
  }
  return false;
}

bool VZkConstantsManager::GetConstantNameByNumber(int16_t group, int16_t index, VString& out) const {
  TokenItem item = TokenItem::Make(kTokenConstant);
  item.SetNumbered(group, index);
  return GetConstantName(item, out);
}

void VZkConstantsManager::GetConstantTokenText(const TokenItem& item, VString& out) const {
  if (!item.IsNumbered()) {
    out = NameOfItem(item);
    return;
  }
  VString name;
  GetConstantName(item, name);
  std::string head = "%%K" + std::to_string(item.NumberedFirst()) + ";" + std::to_string(item.NumberedSecond()) + ":";
  out = VString(head.c_str());
  out.AppendString(name);
  out.AppendString(VString("%%"));
  if (out.GetLength() > 255) out.Truncate(255);
}

const mosa::VValueSingle* VZkConstantsManager::GetConstantValueByName(const VString& name) const {
  for (const VZkConstantList* l : fLists)
    if (const VZkConstant* c = l->FindByName(name)) return c->value.get();
  return nullptr;
}

const VZkConstantList::Group* VZkConstantsManager::FindGroupByName(const VString& name) const {
  for (const VZkConstantList* l : fLists)
    if (const auto* g = l->FindGroupByName(name)) return g;
  return nullptr;
}

const VZkConstantList::Group* VZkConstantsManager::FindGroupByNumber(int16_t number) const {
  for (const VZkConstantList* l : fLists)
    if (const auto* g = l->FindGroupByNumber(number)) return g;
  return nullptr;
}

bool VZkConstantsManager::FindConstantNameByValue(int16_t group, int32_t value, VString& out) const {
  const VZkConstantList::Group* g = FindGroupByNumber(group);
  if (g == nullptr) return false;
  for (const VZkConstant* c : *g) {
    if (c->value != nullptr && c->value->GetValueKind() == mosa::VK_LONG && c->value->GetLong() == value) {
      out = c->name;
      return true;
    }
  }
  return false;
}

void VZkConstantsManager::CollectGroupNames(std::vector<VString>& out) const {
  for (const VZkConstantList* l : fLists) l->CollectGroupNames(out);
}

void VZkConstantsManager::CollectNamesWithPrefix(const VString& prefix, std::vector<VString>& out, bool all) const {
  for (const VZkConstantList* l : fLists) {
    l->CollectNamesWithPrefix(prefix, out);
    if (!all && out.size() >= 3) return;
  }
}

bool VZkConstantsManager::ForEachConstant(bool (*callback)(const VZkConstant&, void*), void* context) const {
  for (const VZkConstantList* l : fLists)
    if (!l->ForEach(callback, context)) return false;
  return true;
}

namespace {
void ConstantValueForEvaluator(const TokenItem& item, ValueCell& out) {
  VZkConstantsManager::Get()->GetConstantValue(item, out);
}
}  // namespace

void InstallConstantsServices() { SetEvaluatorConstantHandler(&ConstantValueForEvaluator); }
