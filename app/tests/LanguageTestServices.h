// What the app tests that open databases or run methods install first: the international
// manager, value cells, the language runtime, a pseudo-resource manager, and an error host that
// keeps language errors quiet.
#pragma once

#include <gtest/gtest.h>

#include "core/text/intl/VIntlMgr.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/ValueStorage.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace zkapp::test {

class QuietErrors : public ILanguageErrorHost {
 public:
  bool CurrentProcessSuppressesErrors() override { return true; }
};

// Call with ASSERT_NO_FATAL_FAILURE from a fixture's SetUp.
inline void InstallLanguageTestServices(ILanguageErrorHost* errors) {
  ASSERT_NE(oldmosa::IntlInit(1033), nullptr);
  InstallValueCellServices();
  InstallLanguageRuntimeServices();
  ASSERT_TRUE(CreatePseudoResManager());
  SetLanguageErrorHost(errors);
}

}  // namespace zkapp::test
