// The self-test frame: test-data folder, command 968 and the link to every suite.
#include "app/selftests/SelfTestFrame.h"

#include "app/folders/FolderLocator.h"
#include "language/runtime/CommandCalls.h"
#include "language/runtime/CommandDispatcher.h"

const char* const kValueBagTestRegistry = "VValueBag_test";
const char* const kStringTestRegistry = "VString_test";
const char* const kLocalizationTestRegistry = "LocalizationTests";
const char* const kLocalizationUnitTestRegistry = "LocalizationUnitTests";
const char* const kLocalizationZkTestRegistry = "LocalizationZkTests";

// Each suite's source file defines one of these: naming them here keeps the suites' static
// registrations in any program that installs the self-tests.
extern const int kValueBagSuiteLinked;
extern const int kStringSuiteLinked;
extern const int kLocalizationSuiteLinked;
extern const int kLocalizationZkSuiteLinked;

namespace {
constexpr int32_t kSelfTestCommandNumber = 968;
}

mosa::VFolder* RetainTestDataFolder(const mosa::VString& name) {
  if (name.IsEmpty()) return nullptr;
  mosa::VFolder* executable = RetainKnownFolder(0, false, nullptr);
  if (executable == nullptr) return nullptr;
  mosa::VFilePath path = executable->GetPath();
  executable->Release();
  path.ToParent().ToParent();  // Contents/MacOS/ -> the package
  auto* package = new mosa::VFolder(path);
  mosa::VFilePath tests = package->GetPath();
  package->Release();
  tests.ToSubFolder(mosa::VString("Contents"))
      .ToSubFolder(mosa::VString("Resources"))
      .ToSubFolder(mosa::VString("Tests"))
      .ToSubFolder(name);
  return new mosa::VFolder(tests);
}

void SelfTestCommand(CommandCallBlock& call, int32_t /*selector*/) {
  mosa::VString text;
  if (call.count >= 1) call.GetTextParameter(1, text);
  if (text.IsEmpty()) {
    call.SetBooleanResult(false);
    return;
  }
  for (int32_t n = 2; n <= call.count; ++n) {
    mosa::VString ignored;
    call.GetTextParameter(n, ignored);  // raises the parameter error; reading goes on
  }
  call.SetBooleanResult(true);
}

void InstallSelfTests() {
  static volatile int linked = kValueBagSuiteLinked + kStringSuiteLinked + kLocalizationSuiteLinked + kLocalizationZkSuiteLinked;
  (void)linked;
  InstallCommandImplementation(kSelfTestCommandNumber, &SelfTestCommand);
}
