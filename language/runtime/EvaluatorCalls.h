// Calls from the evaluator: a built-in command parsed against its syntax descriptor and run
// through the dispatcher, and a project method with its evaluated parameters.
#pragma once

#include <cstdint>
#include <vector>

#include "language/values/eval/Evaluator.h"

// One state of a command's syntax descriptor (12 bytes, states numbered from 1).
struct CommandSyntaxState {
  uint8_t kind = 0;         // expected kind (0 end, 1..10 values, 11..19 references, 20..32 operators, 31 rest)
  uint8_t spare1 = 0;
  int16_t alternative = -1;  // tried when this state does not match
  uint8_t optional = 0;
  uint8_t mode = 0;          // branch mode 1, 2 or 3
  uint8_t separatorRequired = 0;
  uint8_t spare2 = 0;
  int16_t nextA = -1;
  int16_t nextB = -1;
};
static_assert(sizeof(CommandSyntaxState) == 12);

// The syntax descriptor of command n (null or empty: no parameters); the code editor services
// install the provider that reads the language's syntax tables.
using CommandSyntaxProvider = const std::vector<CommandSyntaxState>* (*)(int32_t number);
void SetCommandSyntaxProvider(CommandSyntaxProvider provider);

constexpr int32_t kCommandAssert = 1129;

// Parses the parameter list after a command item, runs the command, sets LanguageErrorNumber.
void CallBuiltinCommand(int32_t number, ValueCell* result, calcblock* block, calculLink& link);
// Runs the project method named by the item with the parameters that follow it.
int16_t CallProjectMethod(const TokenItem& item, ValueCell* result, calculLink& link);
// The evaluator's call handler (installed by InstallLanguageRuntimeServices).
int16_t CallFromEvaluator(calculLink& link, const TokenItem& item, ValueCell* result);
// Installs the compact lines' project method calls, paired with CallFromEvaluator.
void InstallFastMethodCalls();
