// Converted values handed to plug-ins (texts in the plug-in's form, raw picture handles, ...),
// kept by variable name so that an unchanged variable gives the same value again, and disposed
// later when no plug-in can still hold them. One collector per language process, one for the
// whole program (interprocess variables).
#pragma once

#include <cstdint>
#include <map>

#include "language/values/ValueCell.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

struct PluginCVEntry {
  uint8_t newApiForm = 0;   // 1: Unicode texts and host pictures; 0: one-byte texts, raw picture handles
  uint8_t disposeMark = 1;  // an ordinary collection may dispose it
  int32_t stamp = 0;        // the variable's change stamp when it was converted
  ValueCell value;          // shares its storage with the value given to the plug-in
};

class PluginCV_GarbageCollector : public mosa::VObject {
 public:
  PluginCV_GarbageCollector() = default;
  PluginCV_GarbageCollector(const PluginCV_GarbageCollector&) = delete;
  PluginCV_GarbageCollector& operator=(const PluginCV_GarbageCollector&) = delete;
  // Collects every entry.
  ~PluginCV_GarbageCollector() override;

  // all: every entry; otherwise those with the dispose mark. Nothing during an area event.
  void Collect(bool all);
  int32_t CountEntries() const { return int32_t(fEntries.size()); }

  PluginCVEntry* Find(const mosa::VString& name);
  PluginCVEntry* Find(const uint8_t* pname);
  // Records a converted value (the value may be changed to refer to the entry's storage).
  void Store(const mosa::VString& name, ValueCell& value, bool newApiForm, int32_t stamp, bool disposeMark);
  // Removes, without disposing, the first entry sharing the value's storage.
  void Forget(const ValueCell& value);
  bool FindValue(const ValueCell& value, PluginCVEntry** entry = nullptr);

 private:
  struct NameLess {
    bool operator()(const mosa::VString& a, const mosa::VString& b) const { return a.View() < b.View(); }
  };
  std::map<mosa::VString, PluginCVEntry, NameLess> fEntries;
};

// Scope 2: the program-wide collector (made on first use); otherwise the current process's,
// null when no language process is current.
PluginCV_GarbageCollector* GetPluginCVGarbageCollector(uint8_t scope);
// The language processes give their collector through this (null: none).
void SetPluginProcessCollectorProvider(PluginCV_GarbageCollector* (*provider)());

// Frees what a plug-in value owns; languageForm 0 disposes pictures as raw handles.
void DisposePluginValue(ValueCell& value, bool languageForm);
void CopyPluginValue(const ValueCell& from, ValueCell& to, bool newApiForm);

// While an area event runs in any plug-in, collections do nothing.
class StPluginAreaEventCall {
 public:
  StPluginAreaEventCall();
  ~StPluginAreaEventCall();
  StPluginAreaEventCall(const StPluginAreaEventCall&) = delete;
  StPluginAreaEventCall& operator=(const StPluginAreaEventCall&) = delete;
};
