// Tokens to text: tokenised code written back as source text with the current names of tables,
// fields and commands (optionally with style markers, tagged references and line joins), and
// the small services that read field and plug-in command items for other code.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/strings/VSharedUniText.h"
#include "language/values/TokenizedCode.h"
#include "language/values/text/TokenText.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {
class VDBZkTableProxy;
}
struct PointerRecord;

class CTokens2Text : public mosa::VObject {
 public:
  // A converter of a whole handle (not owned; may be null); reads its first item's type.
  CTokens2Text(TokenizedCode tokens, const oldmosa::VDBZkTableProxy* defaultTable, bool styleMarkers,
               bool taggedReferences, bool lineJoins);
  // A converter of single items: no tokens, tagged references and line joins off.
  CTokens2Text(const oldmosa::VDBZkTableProxy* defaultTable, bool styleMarkers);

  // Names of tables and fields as the structure view shows them.
  void SetStructureNames(bool on) { fStructureNames = on; }
  bool UsesStructureNames() const { return fStructureNames; }
  const oldmosa::VDBZkTableProxy* GetDefaultTable() const { return fDefaultTable; }
  uint8_t GetFirstItemType() const { return fFirstItemType; }

  // The whole handle, converted once; markers included when that option is on.
  oldmosa::VSharedUniText GetText();
  // The same without control runs.
  void GetTextInto(mosa::VString& out);
  // One item alone (the text emptied first): without control runs, or with its markers.
  void ItemToText(const TokenItem& item, mosa::VString& out);
  oldmosa::VSharedUniText ItemToStyledText(const TokenItem& item);
  // Appends one item.
  void WriteItem(const TokenItem& item);

  // Appends the control run of the category when style markers are on; remembers it.
  virtual void SetStyle(int32_t category);
  // Appends a length-prefixed string of the system 8-bit character set.
  virtual void AppendPString(const uint8_t* pstring);
  virtual void AppendString(const mosa::VString& text);

 private:
  void ConvertAll();
  // Bytes of the system 8-bit set, of any length.
  void AppendBytes(const std::string& bytes);
  // A piece: its marker and its text; nothing at all for an empty text.
  void Piece(int32_t category, const std::string& bytes);
  void PieceString(int32_t category, const mosa::VString& text);
  void WriteField(const TokenItem& item);
  void WriteComment(const TokenItem& item);
  void WriteConstant(const TokenItem& item);

  oldmosa::VSharedUniText fText;
  int32_t fCurrentStyle = 0;
  TokenizedCode fTokens = nullptr;
  const oldmosa::VDBZkTableProxy* fDefaultTable = nullptr;
  bool fConverted = false;
  bool fSpare = true;
  bool fCommentPrefixWritten = false;
  bool fStructureNames = false;
  uint8_t fFirstItemType = kTokenEnd;
  bool fStyleMarkers = false;
  bool fTaggedReferences = false;
  bool fLineJoins = false;
};

// The text of a literal item in a length-prefixed buffer of size bytes (at most 255 characters;
// a string literal keeps at most 251 written bytes).
void LiteralToText(const TokenItem& item, uint8_t* out, int32_t size);
// The quoted, escaped text of a length-prefixed string in a 256-byte buffer: copying stops once
// 251 bytes are written and the whole is cut to 255.
void StringLiteralToText(const uint8_t* pstring, uint8_t* out);
// The whole quoted, escaped text (what the converter writes, never cut).
std::string StringLiteralBytes(const uint8_t* pstring);

// The proxy and field an item designates, walking its subtable levels; false (proxy null) for
// an invalid table or a level that is not a subtable field.
bool ResolveFieldItem(const oldmosa::VDBZkTableProxy* defaultTable, const TokenItem& item,
                      const oldmosa::VDBZkTableProxy*& proxy, int16_t& field);
// The field's name alone for a field of the default table, else "[Table]Field" (subtables
// "[Table]Sub'Field"); empty on failure or for field 0. The structure-view twin writes the
// names as the structure view shows them.
void GetFieldItemReference(const TokenItem& item, const oldmosa::VDBZkTableProxy* defaultTable, mosa::VString& out);
void GetFieldItemReferenceInStructure(const TokenItem& item, const oldmosa::VDBZkTableProxy* defaultTable,
                                      mosa::VString& out, bool structureNames);
// The same walk for the field target of a pointer record (kind 0); false, proxy null and field
// 0 otherwise.
bool ResolvePointerField(const PointerRecord& record, const oldmosa::VDBZkTableProxy*& proxy, int16_t& field);

// The text of a plug-in command item's name (length-prefixed, at most 31 characters): a name as
// it is, the reference form by the loaded plug-in's command name, else "‘" id ";" index "‘".
void PluginCommandItemText(uint8_t* out, const uint8_t* itemName);
// "%%P" id ";" index ":" name "%%" for the reference form (out emptied for a name).
void TaggedPluginCommandReference(const uint8_t* itemName, uint8_t* out);
// "%%C" number ":" name "%%".
void TaggedCommandReference(int32_t number, uint8_t* out);
// "%%D" table ";" field ":" reference "%%" ("%%S" with the nested field one level down); the
// category: 1 for a field, 2 for a table or an invalid one.
void TaggedFieldReference(const CTokens2Text& converter, const TokenItem& item, mosa::VString& out,
                          int16_t& category);

// The first item of the text parsed as a formula of the current database; an item that is not
// a field reference has its words at 2, 4 and 6 cleared. False when the text gives no item.
bool ParseSingleItem(const mosa::VString& text, TokenItem& item);

// Whole code to text for the language values' code-to-text entry point: the converter with
// the given options (virtual names as structure-view names), appended to the target; with style
// markers the control runs stay in the text.
void ConvertTokensToText(TokenizedCode code, const oldmosa::VDBZkTableProxy* table, mosa::VString& target,
                         const TokenTextOptions& options);
