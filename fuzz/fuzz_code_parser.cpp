// The code parser over method text: a line parsed into code, styled text and tokens (CParser),
// with the text positions asked back, the code read item by item, and the lexer's transcription
// table in use. The first byte chooses the form: bit 0 the text as UTF-16 units (else bytes of
// the Mac character set), bit 1 no style markers, bit 2 a current table, bit 3 qualified fields,
// bit 4 double-byte operators through the symbol list.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/TextConversionSettings.h"
#include "fuzz/FuzzSupport.h"
#include "language/editor/CParser.h"
#include "language/editor/VLegacyLanguage.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

using oldmosa::VDBZkTableProxy;

class FuzzStructure : public oldmosa::IStructureProvider {
 public:
  FuzzStructure() {
    fSub.SetName("Lines");
    fSub.AppendField("Label");
    fPeople.SetName("People");
    fPeople.AppendField("Name");
    fPeople.AppendDeletedField();
    fPeople.AppendField("Lines", &fSub);
  }
  oldmosa::VZkDatabase* GetCurrentDatabase() override { return reinterpret_cast<oldmosa::VZkDatabase*>(&fPeople); }
  int16_t GetFirstTableNumber(oldmosa::VZkDatabase*) override { return 1; }
  int16_t GetNextTableNumber(oldmosa::VZkDatabase*, int16_t) override { return 0; }
  VDBZkTableProxy* GetTableProxy(oldmosa::VZkDatabase*, int16_t n) override { return n == 1 ? &fPeople : nullptr; }
  VDBZkTableProxy fPeople, fSub;
};

std::vector<uint8_t> StringList(const std::vector<std::string>& items) {
  std::vector<uint8_t> out(2);
  const int16_t count = int16_t(items.size());
  std::memcpy(out.data(), &count, 2);
  for (const std::string& s : items) {
    out.push_back(uint8_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  return out;
}

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  static FuzzStructure structure;
  oldmosa::SetStructureProvider(&structure);
  std::string file = "ALL RECORDS:1\nSum:1\n";
  for (int k = 3; k < 948; ++k) file += "@h:1\n";
  file += "Begin SQL:1\nEnd SQL:1\n";
  gLegacyLanguage.SetThemeNames({"T"});
  gLegacyLanguage.ReadSyntaxBytes(file, nullptr);
  const uint8_t transcription[] = {0xD7, 0, 2, '<', '>', 0, 0xA0, 0, 3, '[', 'T', ']', 0xB2, 0, 2, '<', '='};
  gLegacyLanguage.SetTranscriptionTable(transcription, int32_t(sizeof transcription));
}

zkfuzz::Seeds MakeSeeds() {
  const char* lines[] = {
      "a:=b+1",
      "ALL RECORDS([People])",
      "${2}:=$count+\xD7" "x+0x1F",
      "\"a\\\"b\\nc\"+\"x\\qy\" // comment",
      "!12/31/1999!+\xA0" "12:30:00\xA0",
      "[People]Lines'Label:=Name",
      "x[People]Name;[Nowhere];?",
      "Case of\r:(a<<b)\r<>x\rEnd case",
  };
  zkfuzz::Seeds seeds;
  uint8_t form = 0;
  for (const char* line : lines) {
    zkfuzz::Bytes b{uint8_t(form++ & 0x1E)};
    b.insert(b.end(), line, line + std::strlen(line));
    seeds.push_back({"mac-" + std::to_string(form), b});
  }
  // UTF-16 with a style marker and a run cut short at the end.
  const char16_t units[] = {1, 4, 1, u'a', u':', u'=', 0x2018, u'k', u'1', u';', u'2', 0x2018, 4, u'b'};
  zkfuzz::Bytes b{1};
  b.insert(b.end(), reinterpret_cast<const uint8_t*>(units), reinterpret_cast<const uint8_t*>(units) + sizeof units);
  seeds.push_back({"units", b});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  const uint8_t form = zkfuzz::Selector(data, size);
  oldmosa::VSharedUniText text;
  if (form & 1) {
    std::u16string units(size / 2, u'\0');
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
    text.FromUniChars(units.data(), int32_t(units.size()));
  } else {
    const mosa::VString s = oldmosa::MacBytesToVString(data, int32_t(size));
    text.FromUniChars(s.GetCPointer(), s.GetLength());
  }
  oldmosa::GetTextConversionSettings().fDoubleByteScript = (form & 16) != 0;
  if (form & 16) {
    const std::vector<uint8_t> symbols = StringList({";", "[", "]", "!", "\"", "'", "(", ")", "{", "}", "`", "$", "",
                                                     "\xA4", ":=", "+", "-", "*", "/", "^", "<", ">", "=", "\xB1", "#",
                                                     "&", "|", "<=", ">=", "*+", "*/", "->"});
    gLegacyLanguage.SetSymbolList(symbols.data(), int32_t(symbols.size()), true);
  }

  CParser parser(true, nullptr, false);
  if (form & 8) parser.SetQualifyFields();
  VDBZkTableProxy* table = (form & 4) ? oldmosa::GetTableProxy(1) : nullptr;
  parser.Parse(table, text, false, nullptr, (form & 2) != 0);

  // Positions back, tokens by position, and the code read item by item.
  for (int32_t position : {-1, 0, text.GetLength() / 2, text.GetLength(), text.GetLength() + 1}) {
    int32_t p = position;
    parser.GetText(&p, false, true, false);
    if (p < 0 || p > parser.GetStyledText().GetLength()) __builtin_trap();
    parser.FindTokenIndex(position, (position & 1) != 0);
  }
  mosa::VString plain;
  parser.GetTextString(plain, nullptr, false, true, false);
  for (int32_t i = 0; i < parser.GetTokenCount(); ++i) {
    const CToken* token = parser.GetToken(i);
    if (token->fStart > token->fEnd || token->fEnd > parser.GetStyledText().GetLength()) __builtin_trap();
  }
  TokenizedCode code = parser.TakeTokens();
  if (code != nullptr) {
    if (TokenizedCodeUsed(code) < 0 || TokenizedCodeCapacity(code) != 0) __builtin_trap();
    int16_t position = 0;
    for (;;) {
      TokenItem item;
      const int16_t before = position;
      ReadTokenItem(code, item, position);
      if (item.Type() == kTokenEnd || position <= before) break;
    }
    DisposeHandle(code);
  }
  if (form & 16) gLegacyLanguage.SetSymbolList(nullptr, 0);
  return 0;
}
