// The frame of the built-in self-tests: the test-data folder of the package, command 968, and
// the registries of the suites (filled while static objects are made; the program runs none).
#pragma once

#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VString.h"

struct CommandCallBlock;

// Registry names of the suites.
extern const char* const kValueBagTestRegistry;  // "VValueBag_test"
extern const char* const kStringTestRegistry;    // "VString_test"
// "LocalizationTests" links "LocalizationUnitTests" (the manager's suite) and
// "LocalizationZkTests" (the program's own state).
extern const char* const kLocalizationTestRegistry;
extern const char* const kLocalizationUnitTestRegistry;
extern const char* const kLocalizationZkTestRegistry;

// X.app/Contents/Resources/Tests/<name>/ of the package whose executable runs (in
// X.app/Contents/MacOS/), retained; null for an empty name or without an executable folder.
// Neither made nor tested for existence.
mosa::VFolder* RetainTestDataFolder(const mosa::VString& name);

// Command 968: False when text 1 is empty (nothing else read); else every further parameter is
// read as text (a parameter that cannot be raises the parameter error) and the result is True.
void SelfTestCommand(CommandCallBlock& call, int32_t selector);

// Installs command 968 and keeps every suite's registration in the program.
void InstallSelfTests();
