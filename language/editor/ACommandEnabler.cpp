// The formula command filter and the command enabler's lists.
#include "language/editor/ACommandEnabler.h"

#include "core/base/system/StructureServices.h"

FormulaFilterPreferences gFormulaFilterPreferences;

namespace {

FormulaFilterUserTests gUserTests;

bool IsDesignerOrAdministrator() {
  return gUserTests.isDesignerOrAdministrator == nullptr || gUserTests.isDesignerOrAdministrator();
}

bool IsDesigner() { return gUserTests.isDesigner == nullptr || gUserTests.isDesigner(); }

}  // namespace

void SetFormulaFilterUserTests(const FormulaFilterUserTests& tests) { gUserTests = tests; }

bool IsFormulaFilteringOff() {
  if (oldmosa::GetStructureProvider()->GetCurrentDatabase() == nullptr) return true;
  if (gFormulaFilterPreferences.fullLists) return true;
  if (!gFormulaFilterPreferences.disableFiltering) return false;
  if (IsDesignerOrAdministrator()) return true;
  return IsDesigner();
}

ACommandEnabler& ACommandEnabler::Get() {
  static ACommandEnabler instance;
  return instance;
}

ACommandEnabler::ACommandEnabler() {
  for (int16_t n = 8; n <= 25; ++n) fCommands.insert(n);
}

void ACommandEnabler::SetAllowedCommands(const std::vector<int16_t>& commands) {
  fCommands.clear();
  fCommands.insert(commands.begin(), commands.end());
}

void ACommandEnabler::SetAllowedMethods(const std::vector<mosa::VString>& names) {
  fMethods.clear();
  fPatterns.clear();
  for (const mosa::VString& name : names) {
    if (name.FindUniChar(u'@') > 0) fPatterns.push_back(name);
    else fMethods.insert(name);
  }
}

void ACommandEnabler::GetAllowedMethods(std::vector<mosa::VString>& out) const {
  out.assign(fMethods.begin(), fMethods.end());
  out.insert(out.end(), fPatterns.begin(), fPatterns.end());
}

bool ACommandEnabler::IsCommandAllowed(int32_t command) const {
  if (IsFormulaFilteringOff()) return true;
  return command >= INT16_MIN && command <= INT16_MAX && fCommands.count(int16_t(command)) != 0;
}

bool ACommandEnabler::AllowsMethodName(const mosa::VString& name) const {
  if (IsFormulaFilteringOff()) return true;
  for (const mosa::VString& pattern : fPatterns)
    if (name.EqualToString_Like(pattern, false)) return true;
  return fMethods.count(name) != 0;
}
