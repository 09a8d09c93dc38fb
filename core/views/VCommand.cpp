// Commands and the command manager.
#include "core/views/VCommand.h"

#include <algorithm>
#include <cstring>

#include "core/base/resources/VResourceFile.h"
#include "core/base/values/VScalarValues.h"
#include "core/base/values/VValueMultiple.h"
#include "core/controls/VControl.h"

namespace oldmosa {

namespace {

constexpr uint32_t kCommandResourceType = 0x58434F4D;  // 'XCOM'
constexpr int32_t kEntrySize = 36;
constexpr int32_t kAllMembers = -97;

// Element n of a list into a value of the list's element kind.
void CopyElement(const VValueMultiple& list, int32_t index, VValue& into) {
  switch (into.GetValueKind()) {
    case kValueKind_String: list.GetString(static_cast<VString&>(into), nullptr, index); break;
    case kValueKind_Real: into.FromReal(list.GetReal(index), kCurrentElement); break;
    case kValueKind_Boolean: into.FromBoolean(list.GetBoolean(index), kCurrentElement); break;
    default: into.FromLong(list.GetLong(index), kCurrentElement); break;
  }
}

// Makes sure the command's value is a long (kind 3); answers it.
VValue* EnsureLong(VValue*& value) {
  if (value == nullptr || value->GetValueKind() != kValueKind_Long) {
    delete value;
    value = new VLong(0);
  }
  return value;
}

}  // namespace

VCommand::VCommand(int32_t number, const VString& name, bool isRadioGroup)
    : fNumber(number), fIsRadioGroup(isRadioGroup) {
  fName.FromString(name, kCurrentElement);
}

VCommand::VCommand(int32_t number) : fNumber(number) {}

VCommand::~VCommand() {
  for (VControl* control : fControls) control->ForgetCommand(this);
  for (VMenuItem* item : fMenuItems) item->ForgetCommand();
  delete fValue;
  if (!fChoicesNotOwned) delete fChoices;
}

void VCommand::CopyName(VString& name) const { name.FromString(fName, kCurrentElement); }

int32_t VCommand::GetLong() const { return fValue != nullptr ? fValue->GetLong(kCurrentElement) : 0; }

void VCommand::GetString(VString& text) const {
  if (fValue == nullptr) {
    text.Clear();
    return;
  }
  fValue->GetString(text, nullptr, kCurrentElement);
}

bool VCommand::IsValueNull() const { return fValue == nullptr || fValue->IsNull(kCurrentElement); }

int32_t VCommand::GetSelectedIndex(const VValue* value) const {
  if (value == nullptr) value = fValue;
  if (fChoices == nullptr || value == nullptr) return 0;
  VValue* element = NewValueOfKind(fChoices->GetElementKind());
  if (element == nullptr) return 0;
  int32_t found = 0;
  for (int32_t i = 1; i <= fChoices->GetCount() && found == 0; ++i) {
    CopyElement(*fChoices, i, *element);
    if (element->CompareTo(*value) == 0) found = i;
  }
  delete element;
  return found;
}

void VCommand::AddControl(VControl* control) {
  if (control != nullptr && std::find(fControls.begin(), fControls.end(), control) == fControls.end()) {
    fControls.push_back(control);
  }
}

void VCommand::RemoveControl(VControl* control) {
  fControls.erase(std::remove(fControls.begin(), fControls.end(), control), fControls.end());
}

void VCommand::AddMenuItem(VMenuItem* item) {
  if (item != nullptr && std::find(fMenuItems.begin(), fMenuItems.end(), item) == fMenuItems.end()) {
    fMenuItems.push_back(item);
  }
}

void VCommand::RemoveMenuItem(VMenuItem* item) {
  fMenuItems.erase(std::remove(fMenuItems.begin(), fMenuItems.end(), item), fMenuItems.end());
}

void VCommand::NotifyBound(VControl* except, int32_t redraw) {
  // A control may unbind itself while told: walk a copy.
  const std::vector<VControl*> controls = fControls;
  for (VControl* control : controls) {
    if (control != except && std::find(fControls.begin(), fControls.end(), control) != fControls.end()) {
      control->ValueChanged(redraw);
    }
  }
  const std::vector<VMenuItem*> items = fMenuItems;
  for (VMenuItem* item : items) item->UpdateFromCommand();
}

void VCommand::SetValueList(VValueMultiple* list, bool notOwned) {
  if (list == fChoices) return;
  if (!fChoicesNotOwned) delete fChoices;
  fChoices = list;
  fChoicesNotOwned = notOwned;
}

void VCommand::SetEnabled(bool enabled, int32_t redraw) {
  if (enabled == fEnabled) return;
  fEnabled = enabled;
  const std::vector<VControl*> controls = fControls;
  for (VControl* control : controls) control->SetControlEnabled(enabled, redraw);
  NotifyBound(nullptr, redraw);
}

void VCommand::SetName(const VString& name) {
  if (VString::Compare(fName, name, true) == 0) return;
  fName.FromString(name, kCurrentElement);
  const std::vector<VMenuItem*> items = fMenuItems;
  for (VMenuItem* item : items) item->UpdateFromCommand();
}

void VCommand::SetString(VControl* except, const VString& text, int32_t redraw) {
  if (fValue != nullptr) {
    auto* held = dynamic_cast<VString*>(fValue);
    if (fValue->GetValueKind() != kValueKind_String || held == nullptr || held->GetCapacity() < text.GetLength()) {
      delete fValue;
      fValue = nullptr;
    } else {
      if (VString::Compare(*held, text, true) == 0) return;
      held->FromString(text, kCurrentElement);
      NotifyBound(except, redraw);
      return;
    }
  }
  fValue = new VText(text);
  NotifyBound(except, redraw);
}

void VCommand::SetLongFromControl(VControl* except, int32_t value, int32_t redraw) {
  if (fIsRadioGroup || fGroup != nullptr) {
    if (value != GetLong()) {
      VLong temporary(value);
      SetGroupValue(except, &temporary, false, redraw);
    }
    return;
  }
  if (fValue != nullptr && fValue->GetValueKind() == kValueKind_Long) {
    if (!fValue->IsNull(kCurrentElement) && fValue->GetLong(kCurrentElement) == value) return;
    fValue->FromLong(value, kCurrentElement);
    fValue->SetNull(false, kCurrentElement);
  } else {
    delete fValue;
    fValue = new VLong(value);
  }
  NotifyBound(except, redraw);
}

void VCommand::SetOwnLong(int32_t value) {
  VValue* v = EnsureLong(fValue);
  v->FromLong(value, kCurrentElement);
  v->SetNull(false, kCurrentElement);
}

void VCommand::SetValueNull(VControl* except, int32_t redraw) {
  if (fValue == nullptr || fValue->IsNull(kCurrentElement)) return;
  fValue->SetNull(true, kCurrentElement);
  NotifyBound(except, redraw);
}

void VCommand::SelectListElement(VControl* except, int32_t index, int32_t redraw) {
  if (fChoices == nullptr) return;
  const int32_t kind = fChoices->GetElementKind();
  if (fValue == nullptr || fValue->GetValueKind() != kind) {
    delete fValue;
    fValue = NewValueOfKind(kind);
    if (fValue == nullptr) return;
  }
  CopyElement(*fChoices, index, *fValue);
  NotifyBound(except, redraw);
}

void VCommand::SetGroupValue(VControl*, const VValue* value, bool takeOwnership, int32_t redraw) {
  NotifyBound(nullptr, redraw);
  // The value the command ends with: the given object, or a copy of it.
  VValue* incoming = nullptr;
  if (value == fValue) {
    incoming = fValue;
  } else if (value != nullptr) {
    incoming = takeOwnership ? const_cast<VValue*>(value) : value->Clone();
  }
  if (fIsRadioGroup) {
    const int32_t v = incoming != nullptr ? incoming->GetLong(kCurrentElement) : 0;
    for (VCommand* member : fMembers) {
      member->SetOwnLong(v == kAllMembers ? 2 : v == member->fNumber ? 1 : 0);
    }
  }
  if (fGroup != nullptr && incoming != nullptr && incoming->GetLong(kCurrentElement) != 0) {
    incoming->FromLong(1, kCurrentElement);
    for (VCommand* sibling : fGroup->fMembers) {
      if (sibling == this) continue;
      sibling->SetOwnLong(0);
      sibling->NotifyBound(nullptr, 1);
    }
    fGroup->SetOwnLong(fNumber);
  }
  if (incoming != fValue) {
    delete fValue;
    fValue = incoming;
    if (redraw != 0) NotifyBound(nullptr, redraw);
  }
}

// ---- Manager

VCommandMgr::VCommandMgr(VResourceFile* file, int16_t id) {
  if (file != nullptr) Load(file, id);
}

VCommandMgr::~VCommandMgr() { Clear(); }

bool VCommandMgr::Grow(int64_t count) {
  if (count <= int64_t(fTable.size())) return true;
  if (count > kMaxEntries) return false;
  try {
    fTable.resize(size_t(count), nullptr);
  } catch (...) {
    return false;
  }
  return true;
}

VCommand* VCommandMgr::GetCommand(int32_t n) const {
  if (n < 1 || n > fCount || size_t(n) > fTable.size()) return nullptr;
  return fTable[size_t(n - 1)];
}

VCommand* VCommandMgr::AddCommand(int32_t n, const VString& name) {
  if (n < 1 || GetCommand(n) != nullptr || !Grow(n)) return nullptr;
  auto* command = new VCommand(n, name, false);
  if (command == nullptr) return nullptr;
  fTable[size_t(n - 1)] = command;
  if (n > fCount) fCount = n;
  return command;
}

void VCommandMgr::RemoveCommand(int32_t n) {
  VCommand* command = GetCommand(n);
  if (command == nullptr) return;
  delete command;
  fTable[size_t(n - 1)] = nullptr;
}

void VCommandMgr::Clear() {
  for (VCommand*& command : fTable) {
    delete command;
    command = nullptr;
  }
  fTable.clear();
  fTable.shrink_to_fit();
  fCount = 0;
}

bool VCommandMgr::LoadEntries(VResourceFile* file, const uint8_t* data, int32_t size, VCommand* group,
                              int64_t& largest) {
  if (data == nullptr || size < 2) return true;
  int16_t count = 0;
  std::memcpy(&count, data, 2);
  // Only whole entries are read, however many the count claims.
  const int64_t whole = (int64_t(size) - 2) / kEntrySize;
  const int64_t n = std::min<int64_t>(count < 0 ? 0 : count, whole);
  for (int64_t i = 0; i < n; ++i) {
    const uint8_t* entry = data + 2 + i * kEntrySize;
    int32_t number = 0;
    std::memcpy(&number, entry, 4);
    if (number == 0) continue;
    const int64_t index = number < 0 ? -int64_t(number) : int64_t(number);
    if (!Grow(index + 100)) return false;
    // The name: a length byte and at most 31 characters in the 32 bytes.
    uint8_t name[32];
    std::memcpy(name, entry + 4, 32);
    if (name[0] > 31) name[0] = 31;
    VStr<255> text;
    file->GetText(text, name);
    VCommand*& slot = fTable[size_t(index - 1)];
    delete slot;
    slot = nullptr;
    // A member's number is taken as positive; only entries of the top level make groups.
    const bool isGroup = group == nullptr && number < 0;
    auto* command = new VCommand(int32_t(index), text, isGroup);
    if (command == nullptr) return false;
    slot = command;
    if (index > largest) largest = index;
    if (group != nullptr) {
      command->SetGroup(group);
      group->AddMember(command);
    } else if (isGroup) {
      bool flag = false;
      Handle members = file->GetResourceByNameOrID(kCommandResourceType, text, &flag);
      if (members != nullptr) {
        const auto* bytes = static_cast<const uint8_t*>(file->LockResource(members));
        const bool go = LoadEntries(file, bytes, file->GetResourceSize(members), command, largest);
        file->UnlockResource(members);
        file->ReleaseResource(members);
        if (!go) return false;
      }
    }
  }
  return true;
}

void VCommandMgr::Load(VResourceFile* file, int16_t id) {
  Clear();
  if (file == nullptr) return;
  Handle resource = file->GetResource(kCommandResourceType, id, nullptr);
  if (resource == nullptr) return;
  const auto* data = static_cast<const uint8_t*>(file->LockResource(resource));
  int64_t largest = 0;
  LoadEntries(file, data, file->GetResourceSize(resource), nullptr, largest);
  file->UnlockResource(resource);
  file->ReleaseResource(resource);
  fTable.resize(size_t(largest));
  fCount = int32_t(largest);
}

bool VCommandMgr::SetStandardStates(uint32_t bits, const VString* name1, const VString* name2, int32_t force) {
  uint32_t current = 0;
  for (int32_t i = 1; i <= 7; ++i) {
    VCommand* command = GetCommand(i);
    if (command != nullptr && command->IsEnabled()) current |= 1u << (i - 1);
  }
  if (VCommand* c1 = GetCommand(1); c1 != nullptr && name1 != nullptr) c1->SetName(*name1);
  if (VCommand* c2 = GetCommand(2); c2 != nullptr && name2 != nullptr) c2->SetName(*name2);
  if (force == 0 && (bits & 0x7F) == current) return false;
  for (int32_t i = 1; i <= 7; ++i) {
    if (VCommand* command = GetCommand(i)) command->SetEnabled((bits >> (i - 1)) & 1u, force);
  }
  return true;
}

}  // namespace oldmosa
