// Commands of the older views: numbered values with a name, an enabled state, an optional list
// of choices and the controls and menu items bound to them, which are told of every change;
// radio groups whose members take 1 for the chosen one and 0 for the others. The command manager
// holds a dialog's or area's table of commands, read from an 'XCOM' resource.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/memory/VObject.h"
#include "core/base/strings/VUniString.h"

namespace oldmosa {

class VControl;
class VMenuItem;
class VResourceFile;
class VValue;
class VValueMultiple;

class VCommand : public VObject {
 public:
  VCommand(int32_t number, const VString& name, bool isRadioGroup);
  explicit VCommand(int32_t number);
  // Bound controls and menu items forget the command; the value goes, and the choice list
  // unless it is not owned.
  ~VCommand() override;
  VCommand(const VCommand&) = delete;
  VCommand& operator=(const VCommand&) = delete;

  int32_t GetNumber() const { return fNumber; }
  VValue* GetValue() const { return fValue; }
  VValueMultiple* GetValueList() const { return fChoices; }
  bool IsEnabled() const { return fEnabled; }
  bool IsRadioGroup() const { return fIsRadioGroup; }
  VCommand* GetGroup() const { return fGroup; }
  const std::vector<VCommand*>& GetMembers() const { return fMembers; }
  const VString& GetName() const { return fName; }
  void CopyName(VString& name) const;
  // The value as a long; 0 without value.
  int32_t GetLong() const;
  // The value as text; empty without value.
  void GetString(VString& text) const;
  bool IsValueNull() const;
  // Position of the value (or of the command's own) in the choice list; 0 without list, value
  // or match.
  int32_t GetSelectedIndex(const VValue* value) const;

  void AddControl(VControl* control);
  void RemoveControl(VControl* control);
  void AddMenuItem(VMenuItem* item);
  void RemoveMenuItem(VMenuItem* item);
  int32_t CountControls() const { return int32_t(fControls.size()); }

  void SetValueList(VValueMultiple* list, bool notOwned);
  void SetEnabled(bool enabled, int32_t redraw);
  void SetName(const VString& name);
  // Nothing changes (and nothing is told) when the held string already equals the text.
  void SetString(VControl* except, const VString& text, int32_t redraw);
  void SetLongFromControl(VControl* except, int32_t value, int32_t redraw);
  void SetValueNull(VControl* except, int32_t redraw);
  void SelectListElement(VControl* except, int32_t index, int32_t redraw);
  // Radio groups: a group command sets its members (2 for all with -97, 1 for the member of
  // that number, else 0); a member set non-zero sets 1, clears its siblings and gives the
  // group its number. Every bound control is told, the one that caused the change included.
  void SetGroupValue(VControl* except, const VValue* value, bool takeOwnership, int32_t redraw);
  // Every bound control except the given one updates itself, then every bound menu item.
  void NotifyBound(VControl* except, int32_t redraw);

  // For the manager while loading groups.
  void SetGroup(VCommand* group) { fGroup = group; }
  void AddMember(VCommand* member) { fMembers.push_back(member); }

 private:
  void SetOwnLong(int32_t value);

  int32_t fNumber;
  VStr<255> fName;
  bool fEnabled = true;
  bool fIsRadioGroup = false;
  bool fChoicesNotOwned = false;
  VValue* fValue = nullptr;
  VValueMultiple* fChoices = nullptr;
  std::vector<VControl*> fControls;
  std::vector<VMenuItem*> fMenuItems;
  VCommand* fGroup = nullptr;
  std::vector<VCommand*> fMembers;
};

class VCommandMgr : public VObject {
 public:
  // Empty; with a resource file, loads its 'XCOM' resource of that id.
  VCommandMgr(VResourceFile* file, int16_t id);
  ~VCommandMgr() override;
  VCommandMgr(const VCommandMgr&) = delete;
  VCommandMgr& operator=(const VCommandMgr&) = delete;

  // Loads the 'XCOM' resource: a 16-bit count, then entries of 36 bytes (32-bit number, then a
  // length-prefixed name in the 32 bytes left). A negative number is a radio group whose
  // members are listed in the 'XCOM' resource named as the command. Numbers need not follow
  // each other: missing ones stay empty.
  void Load(VResourceFile* file, int16_t id);

  int32_t GetCount() const { return fCount; }
  // Null below 1, above the count or for an empty entry.
  VCommand* GetCommand(int32_t n) const;
  // Null when n is below 1, taken, or the table cannot grow to n.
  VCommand* AddCommand(int32_t n, const VString& name);
  void RemoveCommand(int32_t n);
  void Clear();
  // Commands 1 and 2 take the names; then, unless force is 0 and the bits (bit i - 1: command
  // i enabled) are the current ones, commands 1 to 7 are enabled from the bits.
  bool SetStandardStates(uint32_t bits, const VString* name1, const VString* name2, int32_t force);

 private:
  // The table never grows past this many entries (8 MB of pointers): a stored number beyond it
  // stops loading instead of asking for gigabytes.
  static constexpr int64_t kMaxEntries = int64_t(1) << 20;
  bool Grow(int64_t count);
  // Reads the entries of one resource; answers false when loading must stop.
  bool LoadEntries(VResourceFile* file, const uint8_t* data, int32_t size, VCommand* group, int64_t& largest);

  int32_t fCount = 0;
  // Table of command pointers (pointer-sized entries).
  std::vector<VCommand*> fTable;
};

}  // namespace oldmosa
