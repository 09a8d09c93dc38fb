// What the language errors and their handler ask of the language runtime, the database bridge,
// the application shell and the web server. The runtime installs its own host and gives each
// language context; until then the defaults answer "no process, nothing running".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VString.h"

// A language context as the error handler sees it.
class ILanguageErrorContext {
 public:
  virtual ~ILanguageErrorContext() = default;
  // Aborts the running method (mode 1: asked by the controller, 0: by the user).
  virtual void Abort(int32_t mode) {}
  // Interpreted code can be traced; a trace request (mode 2) hands over to the debugger.
  virtual bool CanTrace() { return false; }
  virtual void RequestTrace(int32_t mode) {}
  virtual bool CanEditRunningMethod() { return false; }
  // The location (method) and line of the running statement.
  virtual void GetRunningLocation(mosa::VString& location, int32_t& line) {
    location.Clear();
    line = 0;
  }
  // Whether a block runs, and the text of its running statement.
  virtual bool HasRunningBlock() { return false; }
  virtual void GetRunningStatementText(mosa::VString& text) { text.Clear(); }
  // Sets the edit request flag of the running block.
  virtual void SetEditRequest() {}
  // The root of the context has its error-handling method enabled.
  virtual bool HasErrorMethodEnabled() { return false; }
  // Windows whose forms run in this context.
  virtual std::vector<WindowRef> GetFormWindows() { return {}; }
};

class ILanguageErrorHost {
 public:
  virtual ~ILanguageErrorHost() = default;
  // ---- Controller (the server's administration link)
  virtual bool HasController() { return false; }
  // Whether errors may be handled now (waiting for the controller's answer with wait); when
  // not, abort tells whether the controller asks the method to end.
  virtual bool ControllerMayHandleErrors(bool wait, bool* abort) { return true; }
  // ---- Current process
  virtual bool CurrentProcessSuppressesErrors() { return false; }
  // The process answers a web request: the error page goes to its reply.
  virtual bool CurrentProcessHasWebReply() { return false; }
  // Hands the XML error document to the web server, which answers the browser with status 500
  // (the document transformed by "web_error_to_html.xsl").
  virtual void SendWebErrorDocument(const std::string& xml) {}
  virtual void ChangeModalDialogCount(int32_t delta) {}
  // Clears the event target window and makes the process visible before a dialog.
  virtual void PrepareProcessForDialog() {}
  // The current database's current language context (null: none).
  virtual ILanguageErrorContext* GetCurrentLanguageContext() { return nullptr; }
  virtual bool UserMayDesign() { return false; }
  // ---- Database and windows
  // Whether the form exists in the application database or one of its components.
  virtual bool FindDialogForm(const mosa::VString& name) { return true; }
  virtual void ChangeWindowDisableCount(WindowRef window, int32_t delta) {}
  // The table's name (empty when unknown).
  virtual void GetTableName(int16_t table, mosa::VString& name) { name.Clear(); }
  // ---- Application bundle
  // A string of the main bundle's information (UTF-8); false when the key is missing.
  virtual bool GetBundleInfoString(const char* key, std::string& value);
  // The folder that holds the main bundle (empty without one).
  virtual std::string GetBundleParentFolder();
  // Headless: the break is only logged.
  virtual void BreakIntoDebugger();
  // ---- Notifications
  // The name of the database's method of that number (empty when none).
  virtual void GetMethodName(int32_t number, mosa::VString& name) { name.Clear(); }
  // The system notification (empty title; urgent is flag 512). Headless: logged.
  virtual void DisplayNotification(const mosa::VString& text, bool urgent);
  virtual void RequestUserAttention(bool urgent) {}
};

ILanguageErrorHost& GetLanguageErrorHost();
// Installs a host (not owned; null restores the default).
void SetLanguageErrorHost(ILanguageErrorHost* host);
