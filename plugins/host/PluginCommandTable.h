// The program-wide plug-in command table: one entry per command that a plug-in's command list
// declares, in load order; a command's global number is its position from 1.
#pragma once

#include <cstdint>
#include <vector>

class VZkPlugin;

struct PluginCommandEntry {
  uint8_t name[32] = {};  // length byte and at most 30 Mac characters
  int16_t commandListId = 0;
  int16_t pluginIndex = 0;
  int16_t commandIndex = 0;  // item number in its plug-in's list: the selector of a call
  int16_t paramCount = 0;
  uint8_t resultKind = 0;
  uint8_t hidden = 0;
  uint8_t menuCommand = 0;
  uint8_t paramKinds[25] = {};
};

// Message list of the prototype alerts and its items.
constexpr int16_t kPrototypeAlertList = 162;
constexpr int16_t kAlertTooManyParameters = 1;
constexpr int16_t kAlertUnknownParameter = 2;
constexpr int16_t kAlertUnknownResult = 3;
constexpr int32_t kPluginMaxParameters = 25;

// Parses one command-list item (length-prefixed; changed in place) into a new entry. An empty
// item adds nothing.
void AddPluginCommand(const VZkPlugin& plugin, int16_t commandListId, int16_t commandIndex, uint8_t* item);

int32_t CountPluginCommands();
// Null out of range.
const PluginCommandEntry* GetPluginCommandEntry(int32_t number);
// The global number of a length-prefixed name, or of a 5-byte reference (byte 2, plug-in id,
// command index); 0 when none or when the current list is not loaded.
int16_t FindPluginCommand(const uint8_t* name, bool upperCase);
// Kind codes as callers read them: 18 answers 13, 19 answers 10, 20 answers 1.
uint8_t GetPluginCommandParamKind(int32_t command, int32_t parameter);
uint8_t GetPluginCommandResultKind(int32_t command);
// The stored codes, for the argument builder.
uint8_t GetPluginCommandStoredParamKind(int32_t command, int32_t parameter);

// The commands listed for the formula editor (not hidden, of a plug-in without themes).
const std::vector<int16_t>& GetVisiblePluginCommands();
// The menu items the load added (hidden menu commands of enabled plug-ins, names without "_").
const std::vector<int16_t>& GetPluginMenuCommands();
// Builds the two lists above at the end of a successful load.
void BuildPluginCommandLists();
// Trims the storage to the count; empties the table and the lists.
void TrimPluginCommandTable();
void ClearPluginCommandTable();
