// The web language over the language runtime: the web process's own language context runs the
// database's project methods, evaluates the expressions of page tags and takes form fields into
// its variables. The database methods run through the web server's host.
#pragma once

#include <cstdint>
#include <string>

#include "language/values/LanguageErrorHost.h"
#include "server/web/VWebMessage.h"
#include "server/web/VZkTagsParser.h"

class VDBLanguageContext;
class VMethodInfo;
struct ValueCell;

class VWebLanguage_Runtime : public IWebLanguage, public ITagsLanguage {
public:
  bool HasLanguageContext() override;
  bool HasDatabaseMethod(int16_t number) override;
  bool IsWebMethod(const mosa::VString& name) override;
  bool RunProjectMethod(const mosa::VString& name, const mosa::VString& parameter) override;
  bool RunDatabaseMethod(int16_t number, const mosa::VString (&parameters)[6], bool* verdict) override;
  void RunCompilerWeb() override;
  void SetWebResponse(VWebResponseRef* response) override;
  void LoginToken(VSecurityToken_Zk* token) override;
  void SetOK(bool ok) override;
  bool AssignFormVariable(const mosa::VString& name, const mosa::VString& text, const std::string& blobText) override;
  ITagsLanguage* GetTagsLanguage() override { return this; }
  bool ReadPictureVariable(const mosa::VString& name, bool interprocess, std::string& bytes,
                           mosa::VString& mimeType) override;
  bool ReadPictureField(int16_t table, int16_t field, int32_t record, std::string& bytes,
                        mosa::VString& mimeType) override;

  // Page tags, in the current process's language context.
  bool EvaluateText(const std::string& expression, std::string& text, std::string& message) override;
  bool EvaluateBoolean(const std::string& expression, bool& value) override;
  std::string CallURLMethod(const std::string& url) override;
  std::string GetMessage(int16_t list, int16_t item) override;

  // The web response the current process answers (retained by its message), or null.
  static VWebResponseRef* GetCurrentWebResponse();
  // The method (retained) when the web may call it, else null.
  static VMethodInfo* RetainWebMethod(VDBLanguageContext* context, const mosa::VString& name);

protected:
  // The current process's language context, or null.
  static VDBLanguageContext* CurrentContext();
};

// Language errors of a process that answers a request go to the request's reply (status 500).
class VWebLanguageErrorHost : public ILanguageErrorHost {
public:
  bool CurrentProcessHasWebReply() override;
  void SendWebErrorDocument(const std::string& xml) override;
};

// Runs the project method a URL names ("/prefix/Method/rest"): the request is authenticated
// first when the process answers one; $1 is the URL from the "/" after the name. resultText (may
// be null) gets $0 as text, or, on failure, "<!--url--> : " and the reason. 0, or -43 when the
// method cannot be called.
int16_t ExecuteURLMethod(VWebLanguage_Runtime* language, const mosa::VString& url, mosa::VString* resultText);

// A value as the web writes it: texts as they are, numbers in decimal, dates and times in the
// system's formats, BLOBs as text, an array's selected element number; undefined is empty.
void WebValueCellToText(const ValueCell& cell, mosa::VString& out);
// The text into the cell by the cell's kind (boolean: false for "0" and "false", any case);
// a kind without a text form becomes Unicode text.
void WebTextToValueCell(const mosa::VString& text, ValueCell& cell);
