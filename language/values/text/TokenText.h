// Token items as source text: one item of tokenised code in the words a developer reads (as a
// framework string or as a length-prefixed byte buffer), with its style and name classes; the
// entry points that turn whole code into text and text into code; tokenised code in streams.
#pragma once

#include <cstdint>
#include <string>

#include "language/values/TokenizedCode.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {
class VDBZkTableProxy;
class VZkDatabase;
}  // namespace oldmosa

namespace mosa {
class VStream;
}

// The source text of a literal item in the Mac code page (empty when the item holds none);
// string literals are written by writeString (length-prefixed string in, quoted text out).
std::string LiteralItemText(const TokenItem& item, std::string (*writeString)(const uint8_t* pstring));

// Style classes (syntax colouring) and name classes of the written text.
enum : int16_t {
  kTokenStylePlain = 0,
  kTokenStyleField = 1,
  kTokenStyleTable = 2,
  kTokenStyleProcessVariable = 3,
  kTokenStyleMethod = 4,
  kTokenStyleCommand = 5,
  kTokenStyleKeyword = 6,
  kTokenStylePluginCommand = 7,
  kTokenStyleRejected = 8,
  kTokenStyleComment = 9,
  kTokenStyleLocalVariable = 10,
  kTokenStyleParameter = 11,
  kTokenStyleInterprocess = 12,
  kTokenStyleConstant = 13,
  kTokenStyleRawText = 14,
};
enum : uint8_t {
  kTokenNameNone = 0,
  kTokenNameCommand = 1,
  kTokenNameMethod = 2,
  kTokenNamePluginCommand = 3,
  kTokenNameConstant = 4,
};

// Writes the item into the target (replacing its text; types that write nothing leave it as
// given). table: the formula's default table (may be null). Answers the name class.
uint8_t TokenItemToText(const oldmosa::VDBZkTableProxy* table, const TokenItem& item, mosa::VString& target,
                        uint8_t* nameClass, int16_t* style);
// The same into a length-prefixed buffer of at most size - 1 bytes, emptied first.
uint8_t TokenItemToPString(const oldmosa::VDBZkTableProxy* table, const TokenItem& item, uint8_t* out,
                           int32_t size, uint8_t* nameClass, int16_t* style);

// Options of the whole-code converter.
struct TokenTextOptions {
  bool virtualNames = false;      // tables and fields named as the structure view shows them
  bool styleMarkers = false;      // a control run naming its style before every piece, kept in the text
  bool taggedReferences = false;  // tables, fields, commands... with their numbers ("%%C", "%%D"...)
  bool lineJoins = false;         // a backslash and a carriage return after an item carrying the join mark
};

// What the code editor services give: the whole-code converter, the parser, and the names of
// plug-in commands and constants. The editor installs its services at start-up; until then
// code converts to an empty text, parsing gives no code, and names are written as their
// coded references.
class ITokenTextServices {
 public:
  virtual ~ITokenTextServices() = default;
  // Whole code as source text appended to the target.
  virtual void TokensToText(TokenizedCode code, const oldmosa::VDBZkTableProxy* table, mosa::VString& target,
                            const TokenTextOptions& options) {}
  // New code parsed from the source as one formula (mode 1), owned by the caller, or null.
  virtual TokenizedCode ParseFormula(void* callingParser, const mosa::VString& source, oldmosa::VZkDatabase* database,
                                     bool methodsOnlyPermitted, bool virtualNames) {
    return nullptr;
  }
  // The name of a plug-in command (type 22) or a constant (type 36); false when unknown.
  virtual bool GetPluginCommandName(int16_t plugin, int16_t command, mosa::VString& name) { return false; }
  virtual bool GetConstantName(int16_t list, int16_t constant, mosa::VString& name) { return false; }
};
// Not owned; null restores the defaults.
void SetTokenTextServices(ITokenTextServices* services);
ITokenTextServices& GetTokenTextServices();

// Whole code as source text; no code clears the target.
void TokensToText(TokenizedCode code, const oldmosa::VDBZkTableProxy* table, mosa::VString& target,
                  bool virtualNames);
void TokensToText(TokenizedCode code, const oldmosa::VDBZkTableProxy* table, mosa::VString& target,
                  const TokenTextOptions& options);
// A new handle holding the code as a zero-terminated string in the system character set;
// size: the handle's size (no code: an empty handle and 0). The first form writes names as
// the virtual structure shows them, the second as the structure stores them.
void TokensToTextHandle(const oldmosa::VDBZkTableProxy* table, TokenizedCode code, Handle* out, int16_t* size);
void TokensToTextHandleStored(const oldmosa::VDBZkTableProxy* table, TokenizedCode code, Handle* out,
                              int16_t* size);

// New code from source text, owned by the caller, or null.
TokenizedCode ParseFormulaText(void* callingParser, const mosa::VString& source, oldmosa::VZkDatabase* database,
                               bool methodsFlag, bool virtualNames);
TokenizedCode ParseFormulaBytes(void* callingParser, const void* bytes, int32_t count, oldmosa::VZkDatabase* database,
                                bool methodsFlag, bool virtualNames);
TokenizedCode ParseFormulaHandle(void* callingParser, Handle bytes, oldmosa::VZkDatabase* database, bool methodsFlag,
                                 bool virtualNames);
// The item type when the text parses to exactly one item (the name of a process or
// interprocess variable copied into name, size bytes), else 8.
uint8_t ParseSingleItemFormula(oldmosa::VZkDatabase* database, const mosa::VString& source, uint8_t* name,
                               int32_t size);

// Reverses tokenised code between file order and native order: the 16-byte header by swap
// rule 31, the items by the tokenised-code walk (true on error). The resources layer installs
// them at start-up; without them a stream that swaps cannot carry code.
struct TokenizedCodeSwappers {
  void (*swapHeader)(void* header, bool fileToNative) = nullptr;
  bool (*swapItems)(bool fileToNative, int16_t length, void* items) = nullptr;
};
void SetTokenizedCodeSwappers(const TokenizedCodeSwappers& swappers);

// Stream form: an i32 byte count, then the bytes (swapped when the stream swaps). The reader
// makes a new handle (framework error 100 when it cannot) and refuses a count no code can
// have; the writer never changes the caller's handle.
mosa::VError ReadTokenizedCode(mosa::VStream& stream, Handle* out);
mosa::VError WriteTokenizedCode(mosa::VStream& stream, Handle code);
