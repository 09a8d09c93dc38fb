// The web language over the language runtime: the web process's own language context runs the
// database's project methods. The database methods and the process's user come from the
// application, which derives from it.
#pragma once

#include "server/web/VWebMessage.h"

class VDBLanguageContext;
class VMethodInfo;

class VWebLanguage_Runtime : public IWebLanguage {
public:
  bool HasLanguageContext() override;
  bool HasDatabaseMethod(int16_t number) override;
  bool IsWebMethod(const mosa::VString& name) override;
  bool RunProjectMethod(const mosa::VString& name, const mosa::VString& parameter) override;
  // Database methods with parameters are the application's: not built yet here.
  bool RunDatabaseMethod(int16_t, const mosa::VString (&)[6], bool* verdict) override {
    if (verdict != nullptr) *verdict = false;
    return false;
  }
  void RunCompilerWeb() override;

protected:
  // The current process's language context, or null.
  static VDBLanguageContext* CurrentContext();
  // The method (retained) when the web may call it, else null.
  static VMethodInfo* RetainWebMethod(VDBLanguageContext* context, const mosa::VString& name);
};
