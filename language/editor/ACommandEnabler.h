// The formula command filter: the commands and project methods that formulas typed at run time
// may use, and when filtering is off as a whole. The command enabler is the application
// shell's object; the shell fills its lists, its two cached preferences and its user tests.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

// The two formula preferences the shell caches whenever it reads the database preferences:
// "formula_editor_with_full_lists" (interface/user) and "disable_formula_editor_filtering"
// (interface/developper).
struct FormulaFilterPreferences {
  bool fullLists = false;
  bool disableFiltering = false;
};
extern FormulaFilterPreferences gFormulaFilterPreferences;

// The application's user tests that the filter asks; the shell installs them. Without them
// there is no user: both answer true.
struct FormulaFilterUserTests {
  bool (*isDesignerOrAdministrator)() = nullptr;
  bool (*isDesigner)() = nullptr;
};
void SetFormulaFilterUserTests(const FormulaFilterUserTests& tests);

// True when every command and method may be used in formulas.
bool IsFormulaFilteringOff();

class ACommandEnabler : public mosa::VObject {
 public:
  // The program-wide instance, created on first use with the built-in commands 8 to 25.
  static ACommandEnabler& Get();

  ACommandEnabler();

  void SetAllowedCommands(const std::vector<int16_t>& commands);
  // Names holding the wildcard "@" become patterns, the others exact names.
  void SetAllowedMethods(const std::vector<mosa::VString>& names);
  // The exact names followed by the patterns.
  void GetAllowedMethods(std::vector<mosa::VString>& out) const;

  bool AllowsEverything() const { return IsFormulaFilteringOff(); }
  bool IsCommandAllowed(int32_t command) const;
  // Everything allowed, a pattern matching (not case-sensitive) or an exact name listed.
  bool AllowsMethodName(const mosa::VString& name) const;

 private:
  struct NameLess {
    bool operator()(const mosa::VString& a, const mosa::VString& b) const {
      return a.CompareToString(b, false) == mosa::CR_SMALLER;
    }
  };
  std::set<int16_t> fCommands;
  std::set<mosa::VString, NameLess> fMethods;
  std::vector<mosa::VString> fPatterns;
};

// The parser's method test: the enabler's method-name test.
inline bool IsMethodAllowed(const ACommandEnabler* enabler, const mosa::VString& name) {
  return enabler == nullptr || enabler->AllowsMethodName(name);
}
