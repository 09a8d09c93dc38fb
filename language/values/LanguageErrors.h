// Language errors: the error classes of component 'ZkRT', their texts, the raise operations of
// the runtime and the commands, and the translation of framework file errors into OS numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

class ILanguageErrorContext;
namespace mosa {
class VFile;
class VFolder;
}

constexpr mosa::OsType kCOMPONENT_LANGUAGE = mosa::FourCC("ZkRT");

// The running block of a method or formula as the raise operations see it: its language
// context, the table that owns its code and the code as text with the faulty part marked.
class ILanguageCalcBlock {
 public:
  virtual ~ILanguageCalcBlock() = default;
  virtual ILanguageErrorContext* GetLanguageContext() { return nullptr; }
  virtual int16_t GetOwnerTable() { return 0; }
  // The code as Mac-code-page bytes with CA A5 before and A5 CA after the faulty part, the
  // byte position and length of that part; false when the block has no code.
  virtual bool GetMarkedCodeText(std::string& bytes, int32_t& position, int32_t& length) { return false; }
};

// ---- Error classes

// A failed command: message of the code, action text, parameter text, second action text.
class VErrorZk_generic : public mosa::VErrorBase {
 public:
  VErrorZk_generic(int16_t code, const mosa::VString& action, const mosa::VString& parameter, const mosa::VString& secondAction);
  // The message of the code with the bag's placeholders filled, then " (" parameter ")".
  mosa::VString& GetErrorDescription(mosa::VString& out) const override;
  // The action, then "\n" and the second action when there is one.
  mosa::VString& GetActionDescription(mosa::VString& out) const override;

 private:
  mosa::VString fAction;
  mosa::VString fParameter;
  mosa::VString fSecondAction;
};

// An error in a formula: its text (null when none) and the faulty range.
class VErrorZk_formula : public mosa::VErrorBase {
 public:
  VErrorZk_formula(mosa::VError error, const mosa::VString& formula, bool hasFormula, int32_t start, int32_t end);
  // From marked code text (see ILanguageCalcBlock): the marks become two spaces each.
  VErrorZk_formula(mosa::VError error, const std::string* markedCode, int32_t position, int32_t length);
  bool HasFormula() const { return fHasFormula; }
  const mosa::VString& GetFormula() const { return fFormula; }
  int32_t GetStart() const { return fStart; }
  int32_t GetEnd() const { return fEnd; }

 private:
  mosa::VString fFormula;
  bool fHasFormula = false;
  int32_t fStart = 0;
  int32_t fEnd = 0;
};

class VSyntaxErrorZk : public VErrorZk_formula {
 public:
  VSyntaxErrorZk(int16_t code, int16_t table, std::vector<uint8_t> expectedKinds, const std::string* markedCode,
                 int32_t position, int32_t length);
  mosa::VString& GetErrorDescription(mosa::VString& out) const override;
  mosa::VString& GetActionDescription(mosa::VString& out) const override;
  int16_t GetTable() const { return fTable; }

 private:
  int16_t fTable;
  std::vector<uint8_t> fExpected;
};

class VErrorZk_SQL : public VErrorZk_formula {
 public:
  VErrorZk_SQL(mosa::VError error, const mosa::VString& description, const mosa::VString& second, const mosa::VString* formula,
               int32_t start, int32_t end);
  mosa::VString& GetErrorDescription(mosa::VString& out) const override;

 private:
  mosa::VString fDescription;
  mosa::VString fSecond;
};

class VErrorZk_odbc : public mosa::VErrorBase {
 public:
  VErrorZk_odbc(mosa::VError error, int32_t nativeCode, const mosa::VString& message, const mosa::VString& action);
  mosa::VString& GetErrorDescription(mosa::VString& out) const override;
  mosa::VString& GetActionDescription(mosa::VString& out) const override;

 private:
  int32_t fNativeCode;
  mosa::VString fMessage;
  mosa::VString fAction;
};

class VErrorZk_compiler_runtime : public mosa::VErrorBase {
 public:
  explicit VErrorZk_compiler_runtime(int16_t code);
  mosa::VString& GetErrorDescription(mosa::VString& out) const override;
  mosa::VString& GetActionDescription(mosa::VString& out) const override;
};

// The localiser of 'ZkRT' codes.
class VErrorLocalizer : public mosa::VObject, public mosa::ILocalizer {
 public:
  bool LocalizeErrorMessage(mosa::VError error, mosa::VString& out) const override;
};
// Registers a VErrorLocalizer for 'ZkRT' (start-up); Unregister removes it.
void RegisterLanguageErrorLocalizer();
void UnregisterLanguageErrorLocalizer();

// ---- Texts

// The message of a code; true when it was found.
bool GetLanguageErrorMessage(int32_t code, mosa::VString& out);
// A classic OS error number for a framework error, or 0.
int32_t VErrorToOSErr(int32_t code, mosa::OsType component);
// Code of the last language error of the context, or of its first; -1 when neither is one;
// 0 for no context or no error.
int32_t GetLanguageErrorCode(const mosa::VErrorContext* context);
// False when the block's context runs an error-handling method or the process hides errors.
bool CanShowErrorDialog(ILanguageCalcBlock* block);

// ---- Raising (each answers the pushed error's code)

mosa::VError ThrowLanguageError(ILanguageCalcBlock* block, mosa::VErrorBase* error, bool handleNow);
mosa::VError PushLanguageError(mosa::VErrorBase* error);

mosa::VError ThrowErrorFromSTRList(ILanguageCalcBlock* block, int16_t code, int16_t list, int16_t item,
                             const mosa::VString* parameter, const mosa::VString* secondAction);
mosa::VError ThrowErrorFromList(ILanguageCalcBlock* block, int16_t item, int16_t code);
mosa::VError ThrowErrorFromListAndSetError(ILanguageCalcBlock* block, int16_t item, int16_t code);
mosa::VError ThrowErrorFromListWithText(ILanguageCalcBlock* block, int16_t code, int16_t list, int16_t item,
                                  const mosa::VString& parameter);
mosa::VError ThrowErrorFromListWithTextAndSetError(ILanguageCalcBlock* block, int16_t item, int16_t code,
                                             const mosa::VString& parameter);
mosa::VError ThrowErrorFromList93(ILanguageCalcBlock* block, int16_t item, int16_t code);
mosa::VError ThrowErrorFromList93WithText(ILanguageCalcBlock* block, int16_t item, int16_t code, const mosa::VString& parameter);
mosa::VError ThrowErrorWithMessage(ILanguageCalcBlock* block, int16_t code, const mosa::VString& action);
mosa::VError ThrowGenericError(ILanguageCalcBlock* block, int16_t code);
mosa::VError ThrowErrorWithBag(ILanguageCalcBlock* block, int16_t code, const mosa::VValueBag& bag);
// Length-prefixed texts of the Mac code page: action, parameter, second action.
mosa::VError ThrowErrorWithPStrings(ILanguageCalcBlock* block, int16_t code, const uint8_t* action,
                                    const uint8_t* parameter, const uint8_t* secondAction);
mosa::VError ThrowErrorWithPString(ILanguageCalcBlock* block, int16_t code, const uint8_t* action);
// A zero-terminated UTF-8 action text.
mosa::VError ThrowErrorWithCString(ILanguageCalcBlock* block, int16_t code, const char* action);
// Code 9980. With a line (above 0): action "Line : %d, Column : %d", parameter the message (at
// most 255 characters), second action the same line text; without: action "XSL Error". The
// message is the given one, else item messageItem of list 1095.
mosa::VError ThrowXSLError(ILanguageCalcBlock* block, const mosa::VString* message, int16_t messageItem,
                           int32_t line, int32_t column);
// Action = item of list 91; parameter = item 1 of list 92 and the path or text (at most 255
// characters in all); the code becomes the language's last error.
mosa::VError ThrowErrorWithFile(ILanguageCalcBlock* block, int16_t item, int16_t code, const mosa::VString& path);
mosa::VError ThrowErrorWithFolder(ILanguageCalcBlock* block, int16_t item, int16_t code, const mosa::VString& path);
mosa::VError ThrowErrorWithText(ILanguageCalcBlock* block, int16_t item, int16_t code, const mosa::VString& text);
mosa::VError ThrowErrorWithNumber(ILanguageCalcBlock* block, int16_t item, int16_t code, int32_t number);
mosa::VError ThrowRecordError(ILanguageCalcBlock* block, int16_t item, int16_t code, int16_t table, int32_t record);
// Raises nothing (VE_OK) when the framework error has no OS number.
mosa::VError ThrowOSError(ILanguageCalcBlock* block, int16_t item, int32_t frameworkCode, mosa::OsType component,
                    const mosa::VString& path);
// Action = item of list 94; parameter = the item, " : " and the bytes (Mac code page), at most
// 255 bytes in all; that text's bytes also go into the handle when one is given.
mosa::VError ThrowErrorWithBytes(ILanguageCalcBlock* block, int16_t item, int16_t code, const uint8_t* bytes,
                                 int32_t count, Handle text);

// What a plug-in error shows of the plug-in host's record of a plug-in.
struct PluginErrorInfo {
  bool loaded = false;
  int32_t loadStatus = 0;
  mosa::VString firstText;   // always shown
  mosa::VString secondText;  // in parentheses when not empty
};
// The localised text of the plug-in's load failure (key "ERR_PLUG_%d" with the load status);
// empty when the plug-in is loaded.
void GetPluginErrorText(const PluginErrorInfo& plugin, mosa::VString& out);
// Action = the load-failure text; parameter = the first text, then " (" the second ")" when
// that is not empty; second action = item of list 91.
mosa::VError ThrowPluginError(ILanguageCalcBlock* block, int16_t item, int16_t code, const PluginErrorInfo& plugin);

// The same with the path of a file or folder.
mosa::VError ThrowOSErrorWithFile(ILanguageCalcBlock* block, int16_t item, int32_t frameworkCode,
                                  mosa::OsType component, const mosa::VFile* file);
mosa::VError ThrowOSErrorWithFolder(ILanguageCalcBlock* block, int16_t item, int32_t frameworkCode,
                                    mosa::OsType component, const mosa::VFolder* folder);
mosa::VError ThrowSyntaxError(ILanguageCalcBlock* block, int16_t code, int16_t table);
mosa::VError ThrowSQLError(ILanguageCalcBlock* block, int32_t code, mosa::OsType component, const mosa::VString& description,
                     const mosa::VString* formula, int32_t start, int32_t end, bool handleNow);
mosa::VError ThrowODBCError(ILanguageCalcBlock* block, int32_t nativeCode, const mosa::VString& message, int32_t code,
                      mosa::OsType component, const mosa::VString& action);
