// Language values to and from XML text, the XML error raise, name and element-path checks, and
// the option commands (1090 set options, 1096 get options, 1091 XML text into a variable).
#pragma once

#include <cstdint>
#include <vector>

#include "language/runtime/CommandCalls.h"
#include "language/runtime/ServiceObjects.h"
#include "platform/mosa/core/VString.h"

// XML error numbers raised by this module and the DOM and SAX commands.
enum : int16_t {
  kXMLErrReadException = -9937,
  kXMLErrParseWarning = -9935,
  kXMLErrDOMParse = -9935,
  kXMLErrAttributeIndex = -9931,
  kXMLErrNoAttribute = -9930,
  kXMLErrElementIndex = -9929,
  kXMLErrNoChildElement = -9928,
  kXMLErrNoOpenDocument = -9927,
  kXMLErrNotLiveReference = -9926,
  kXMLErrPathNotFound = -9925,
  kXMLErrFatalParse = -9934,
  kXMLErrParse = -9933,
  kXMLErrEmptyAttributeName = -9923,
  kXMLErrAttributeValue = -9922,
  kXMLErrDocumentNotAtStart = -9921,
  kXMLErrNoPendingEvent = -9920,
  kXMLErrInvalidOption = -9919,
  kXMLErrInvalidElementName = -9918,
  kXMLErrArray = -9917,
  kXMLErrNoOpenElement = -9916,
  kXMLErrInvalidReference = -9915,
  kXMLErrNodeCreation = -9760,
};

// Raises error `number` whose message is item `kind` of the XML error list (1 parse problems,
// 2 every other XML error), with `text` as its detail.
void RaiseXMLError(calcblock* block, int16_t kind, int16_t number, const mosa::VString* text);

// Writing values as XML text. False for kinds without an XML form (64-bit integers...).
bool ValueCellToXMLText(const ValueCell& cell, mosa::VString& out, bool allowDataURI, const VXMLSettings& settings,
                        bool blobAsText);
bool DataSourceToXMLText(VDataSource* source, mosa::VString& out, bool allowDataURI, const VXMLSettings& settings,
                         bool blobAsText);
bool ParameterToXMLText(CommandCallBlock& call, int n, mosa::VString& out, bool allowDataURI,
                        const VXMLSettings& settings, bool blobAsText);

// The same into an older-library value (set only when the conversion succeeds).
bool ValueCellToXMLClassicText(const ValueCell& cell, oldmosa::VValue& out, bool allowDataURI,
                               const VXMLSettings& settings, bool blobAsText);
bool ParameterToXMLClassicText(CommandCallBlock& call, int n, oldmosa::VValue& out, bool allowDataURI,
                               const VXMLSettings& settings, bool blobAsText);

// Reading XML text into the kind of the target. Never fails: unreadable text takes the
// fallbacks (real conversion, false, cleared picture, raw text in a BLOB).
void XMLTextToDataSource(const mosa::VString& text, VDataSource* source);
void XMLTextToParameter(const mosa::VString& text, CommandCallBlock& call, int n);
// The cell keeps its kind, except texts (become Unicode texts) and pictures.
void XMLTextToValueCell(const mosa::VString& text, ValueCell& cell);

// The source text of the code the call's block is running; empty when there is none.
void GetCurrentStatementText(CommandCallBlock& call, mosa::VString& out);

// Parameters n and n+1 (when present) become text arrays of the strings.
bool SetTextArraysParameters(const std::vector<mosa::VString>* first, const std::vector<mosa::VString>* second, int n,
                             CommandCallBlock& call);

// XML 1.0 names; element paths such as /a/b[2]/c.
bool IsValidXMLName(const mosa::VString& name);
bool CheckXMLElementPath(const mosa::VString& text, bool* isPath);

// Options 1 to 6 of commands 1090 and 1096 (pairs from parameter `first`). Every pair is
// checked before any is stored; false with -9919 in `error` when one is invalid.
bool ApplyXMLOptions(const CommandCallBlock& call, int first, VXMLSettings& settings, int16_t& error);
// The value of an option in the commands' numbering; false for an unknown option.
bool GetXMLOption(const VXMLSettings& settings, int32_t option, int32_t& value);

void Command_SetXMLOptions(CommandCallBlock& call, int32_t selector);   // 1090
void Command_GetXMLOptions(CommandCallBlock& call, int32_t selector);   // 1096
void Command_XMLTextToVariable(CommandCallBlock& call, int32_t selector);  // 1091
// Installs the three commands in the dispatcher.
void InstallXMLValueCommands();
