// Stand-in of the loaded plug-ins' command table as the code parser reads it: each global
// command number (from 1) with its name, its plug-in's identifier and its index within the
// plug-in, and the look-up of a command number by name. Not done yet: loading plug-ins and
// reading their command lists (the plug-in host fills the table when it loads them).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/mosa/core/VString.h"

class VZkPluginList {
 public:
  struct Command {
    mosa::VString name;
    int32_t pluginId = 0;      // the number carried in the high 16 bits of its command numbers
    int16_t commandIndex = 0;  // from 1 within its plug-in
  };

  VZkPluginList() = default;
  VZkPluginList(const VZkPluginList&) = delete;
  VZkPluginList& operator=(const VZkPluginList&) = delete;

  // Sets the table once the plug-ins are loaded; the list is ready from then on. A table set
  // after the first look-up by name is not seen by that look-up's map.
  void SetCommands(std::vector<Command> commands);
  bool IsReady() const { return fReady; }
  int32_t CountCommands() const { return int32_t(fCommands.size()); }
  // Null out of range.
  const Command* GetCommand(int32_t number) const;

  // The global number of the command of that name (no diacritics counted), 0 when unknown or
  // when the list is not ready. The map is built once, on the first call, from any thread.
  int32_t GetCommandNames(const mosa::VString& name) const;

 private:
  struct NameLess {
    bool operator()(const mosa::VString& a, const mosa::VString& b) const {
      return a.CompareToString(b, false) == mosa::CR_SMALLER;
    }
  };
  std::vector<Command> fCommands;
  bool fReady = false;
  mutable std::once_flag fMapOnce;
  mutable std::map<mosa::VString, int32_t, NameLess> fByName;
};
