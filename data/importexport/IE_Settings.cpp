#include "data/importexport/IE_Settings.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "database/VZkDatabase.h"
#include "platform/bytes/BoundedReader.h"
#include "platform/mosa/core/VValueBag.h"
#include "platform/mosa/xml/VBagXML.h"

namespace {

struct SettingsEnumEntry {
  const char* text;
  int16_t value;
};
constexpr SettingsEnumEntry kFormatNames[] = {{"text", 0}, {"fixed-text", 1}, {"DIFF", 2}, {"SYLK", 3},
                                              {"DBF", 4},  {"Zk", 5},         {"XML", 6},  {"ODBC", 7}};
constexpr SettingsEnumEntry kDisplayNames[] = {{"decimal", 1}, {"character", 2}, {"hexa", 3}};
constexpr SettingsEnumEntry kPlatformNames[] = {{"automatic", 0}, {"custom", 4}, {"mac", 1},
                                                {"win", 2},       {"windows", 2}, {"unix", 3}};
constexpr SettingsEnumEntry kImportModeNames[] = {{"create", 0}, {"update", 2}, {"replace", 1}};
constexpr SettingsEnumEntry kDTDModeNames[] = {
    {"none", 0}, {"generate-inside", 1}, {"generate-outside", 2}, {"reference", 3}};
constexpr SettingsEnumEntry kXSLModeNames[] = {{"none", 0}, {"apply", 1}, {"reference", 2}};
constexpr SettingsEnumEntry kKindNames[] = {{"alpha", 0}, {"text", 2},    {"date", 4},   {"time", 11},
                                            {"boolean", 6}, {"int16", 8}, {"int32", 9},  {"int64", 25},
                                            {"real", 1},  {"float", 35},  {"blob", 30},  {"picture", 3}};

template <size_t N>
int16_t ReadSettingsEnum(const mosa::VValueBag& bag, const char* key, const SettingsEnumEntry (&entries)[N],
                         int16_t fallback) {
  mosa::VString text;
  if (!bag.GetString(key, text)) return fallback;
  std::string s = text.ToUTF8();
  for (const SettingsEnumEntry& e : entries)
    if (s == e.text) return e.value;
  return fallback;
}

template <size_t N>
void WriteSettingsEnum(mosa::VValueBag& bag, const char* key, const SettingsEnumEntry (&entries)[N], int16_t value) {
  for (const SettingsEnumEntry& e : entries)
    if (e.value == value) {
      bag.SetString(key, mosa::VString(e.text));
      return;
    }
}

void SetSettingsBool(mosa::VValueBag& bag, const char* key, bool value, bool fallback) {
  if (value != fallback) bag.SetBool(key, value);
}
void SetSettingsString(mosa::VValueBag& bag, const char* key, const mosa::VString& value) {
  if (!value.IsEmpty()) bag.SetString(key, value);
}
bool GetSettingsBool(const mosa::VValueBag& bag, const char* key, bool fallback) {
  bool v = fallback;
  return bag.GetBool(key, v) ? v : fallback;
}
int32_t GetSettingsLong(const mosa::VValueBag& bag, const char* key, int32_t fallback) {
  int32_t v = fallback;
  return bag.GetLong(key, v) ? v : fallback;
}

// " 13  10 " -> {13, 10}: numbers cut at single spaces, at most 4, each 0..255 else 0.
void ReadDelimiter(const mosa::VValueBag& bag, const char* key, uint8_t out[4]) {
  std::memset(out, 0, 4);
  mosa::VString text;
  if (!bag.GetString(key, text)) return;
  std::string s = text.ToUTF8();
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return;
  s = s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
  size_t start = 0;
  for (int i = 0; i < 4 && start <= s.size(); ++i) {
    size_t end = s.find(' ', start);
    std::string part = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    char* stop = nullptr;
    long v = std::strtol(part.c_str(), &stop, 10);
    out[i] = !part.empty() && *stop == 0 && v >= 0 && v <= 255 ? uint8_t(v) : 0;
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void WriteDelimiter(mosa::VValueBag& bag, const char* key, const uint8_t d[4]) {
  if (d[0] == 0) return;
  std::string s;
  for (int i = 0; i < 4 && d[i] != 0; ++i) s += (i ? " " : "") + std::to_string(d[i]);
  bag.SetString(key, mosa::VString(s.c_str()));
}

uint8_t ReadPadding(const mosa::VValueBag& bag, const char* key) {
  int32_t v = GetSettingsLong(bag, key, 0);
  return v >= 0 && v <= 255 ? uint8_t(v) : 0;
}

oldmosa::VDBZkTableProxy* SettingsTableProxy(int16_t table) {
  oldmosa::VZkDatabase* db = oldmosa::VZkDatabase::GetCurrentDatabase();
  return db != nullptr && table > 0 ? db->GetTableProxy(table) : nullptr;
}

// A field reference from a field element: table and field when valid, else the name.
IE_Item ItemFromElement(const mosa::VValueBag& element) {
  int16_t table = 0, field = 0;
  element.GetWord("table_no", table);
  element.GetWord("field_no", field);
  mosa::VString name;
  element.GetString("name", name);
  oldmosa::VDBZkTableProxy* proxy = SettingsTableProxy(table);
  if (proxy != nullptr && field > 0 && proxy->IsFieldDefined(field)) return IE_Item(proxy, field, mosa::VString());
  return IE_Item(nullptr, 0, name);
}

void ReadColumnAttributes(const mosa::VValueBag& element, IE_Field& column) {
  column.SetKind(uint8_t(ReadSettingsEnum(element, "kind", kKindNames, 0)));
  column.SetWidth(int16_t(GetSettingsLong(element, "fixed_size", 0)));
  mosa::VString format;
  element.GetString("value_format", format);
  column.SetFormat(format);
  column.SetFormatNumber(int16_t(GetSettingsLong(element, "value_format_no", 0)));
}

}  // namespace

IE_Settings::IE_Settings(int16_t tableNo, bool import) : fImport(import), fTableNo(tableNo) {
  oldmosa::VZkDatabase* db = oldmosa::VZkDatabase::GetCurrentDatabase();
  int32_t tables = db != nullptr ? db->CountTableSlots() : 0;
  mosa::VString prefix;
  if (!oldmosa::GetLocalizedStringByIndex(prefix, 22, 15)) prefix = mosa::VString("Table ");
  std::string text = prefix.ToUTF8();
  if (!text.empty() && text.back() == ' ') text.pop_back();
  fTableName.FromUTF8(text + std::to_string(tables + 1));
}

IE_Settings::~IE_Settings() {
  fExportFields.clear();
  fImportFields.clear();
  fEngine.reset();
}

bool IE_Settings::EnsureEngine(VDBLanguageContext* context) {
  if (fEngine == nullptr) fEngine = std::make_unique<IE>(context, this);
  return true;
}

void IE_Settings::SetEngine(IE* engine) { fEngine.reset(engine); }

bool IE_Settings::SetFilePath(const mosa::VString& path) {
  if (path.IsEmpty()) return false;
  fFilePath = path;
  return true;
}

void IE_Settings::ResetDelimiters() {
  std::memset(fFieldDelimiter, 0, 4);
  std::memset(fRecordDelimiter, 0, 4);
  std::memset(fFileDelimiter, 0, 4);
  fFieldDelimiter[0] = 9;
  fRecordDelimiter[0] = 13;
}

IE_StreamField* IE_Settings::AddImportColumn(uint8_t kind, const mosa::VString& name, int16_t width,
                                             IE_Field* after) {
  auto column = std::make_unique<IE_StreamField>(kind, name, fEngine.get());
  column->SetWidth(width);
  IE_StreamField* made = column.get();
  auto at = fImportFields.end();
  if (after == nullptr) {
    at = fImportFields.begin();
  } else {
    for (auto i = fImportFields.begin(); i != fImportFields.end(); ++i)
      if (i->get() == after) at = i + 1;
  }
  fImportFields.insert(at, std::move(column));
  return made;
}

void IE_Settings::SetTable(int16_t tableNo) {
  if (!fAllRecords || fEngine == nullptr) {
    fTableNo = tableNo;
    return;
  }
  fEngine->RestoreSelection();
  fTableNo = tableNo;
  fEngine->SaveSelection();
}

void IE_Settings::ClearImportColumns() { fImportFields.clear(); }

// ---- The bag

void IE_Settings::WriteToBag(mosa::VValueBag& bag) const {
  if (fTableNo != 0) bag.SetWord("table_no", fTableNo);
  SetSettingsString(bag, "table_name", fTableName);
  WriteSettingsEnum(bag, "format", kFormatNames, fFormat);
  SetSettingsString(bag, "file_path", fFilePath);
  SetSettingsString(bag, "encoding", fEncoding);
  SetSettingsString(bag, "form_name", fFormName);
  WriteSettingsEnum(bag, "char_display_format", kDisplayNames, fCharDisplayFormat);
  WriteSettingsEnum(bag, "platform", kPlatformNames, fPlatform);
  if (!fImport) {
    SetSettingsBool(bag, "all_records", fAllRecords, false);
  } else {
    SetSettingsBool(bag, "create_table", fCreateTable, false);
    WriteSettingsEnum(bag, "import_mode", kImportModeNames, fImportMode);
    SetSettingsBool(bag, "rebuild_indexes", fRebuildIndexes, true);
  }
  if (fFormat == kIEText || fFormat == kIEFixedText) {
    auto* text = new mosa::VValueBag();
    if (fImport) {
      if (fFirstImportedLine != 1) text->SetLong("first_imported_line", fFirstImportedLine);
    } else {
      if (fTitleOn) text->SetString("title", fTitle);
      SetSettingsBool(*text, "with_column_title", fWithColumnTitle, false);
      SetSettingsBool(*text, "with_line_number", fWithLineNumber, false);
      SetSettingsBool(*text, "with_bom", fWithBOM, true);
    }
    WriteDelimiter(*text, "delimiter_record", fRecordDelimiter);
    WriteDelimiter(*text, "delimiter_field", fFieldDelimiter);
    WriteDelimiter(*text, "delimiter_file", fFileDelimiter);
    if (fFormat == kIEFixedText) {
      if (fPaddingAlpha != 0) text->SetLong("padding_alpha", fPaddingAlpha);
      if (fPaddingNumerical != 0) text->SetLong("padding_numerical", fPaddingNumerical);
      if (fPaddingDate != 0) text->SetLong("padding_date", fPaddingDate);
    }
    bag.AddElement("text_settings", text);
    text->Release();
  }
  if (fFormat == kIEXML) {
    auto* xml = new mosa::VValueBag();
    if (!fImport) {
      int16_t dtd = fNoDTD ? 0 : fGenerateDTD ? (fDTDInside ? 1 : 2) : fReferenceDTD ? 3 : 0;
      WriteSettingsEnum(*xml, "export_dtd_mode", kDTDModeNames, dtd);
      if (dtd >= 2) SetSettingsString(*xml, "export_dtd_name", fDTDName);
      int16_t xsl = !fXSLOn ? 0 : fXSLApply ? 1 : fXSLReference ? 2 : 0;
      WriteSettingsEnum(*xml, "export_xsl_mode", kXSLModeNames, xsl);
      if (xsl != 0) SetSettingsString(*xml, "export_xsl_name", xsl == 1 ? fXSLApplyPath : fXSLReferencePath);
      SetSettingsBool(*xml, "replace_spaces", fReplaceSpaces, true);
      SetSettingsBool(*xml, "encode_picture_as_png", fPictureAsPNG, true);
      SetSettingsBool(*xml, "encode_binary_as_base64", fBinaryAsBase64, true);
      SetSettingsBool(*xml, "with_indentation", fWithIndentation, true);
    } else {
      if (fAlternateDTDOn) SetSettingsString(*xml, "import_alternate_dtd", fAlternateDTD);
      SetSettingsBool(*xml, "validate_xml", fValidateXML, false);
    }
    bag.AddElement("xml_settings", xml);
    xml->Release();
  }
  if (fTableNo == 0) return;
  for (const auto& column : fImport ? fImportFields : fExportFields) {
    auto* field = new mosa::VValueBag();
    IE_Item* item = column->GetFieldReference();
    uint8_t kind = column->GetKind();
    int32_t width = column->GetWidth();
    if (item->HasField()) {
      if (item->GetTableNumber() != 0) field->SetWord("table_no", item->GetTableNumber());
      field->SetWord("field_no", item->GetFieldNumber());
      if (fImport) {
        kind = item->GetFieldType();
        width = item->GetAlphaLength();
      }
    }
    mosa::VString name;
    column->GetColumnName(name, false, false);
    SetSettingsString(*field, "name", name);
    WriteSettingsEnum(*field, "kind", kKindNames, kind);
    if (fFormat == kIEFixedText && width != 0) field->SetLong("fixed_size", width);
    SetSettingsString(*field, "value_format", column->GetFormat());
    if (column->GetFormatNumber() != 0) field->SetLong("value_format_no", column->GetFormatNumber());
    bag.AddElement("field", field);
    field->Release();
  }
}

bool IE_Settings::ReadFromBag(const mosa::VValueBag& bag) {
  fTableNo = int16_t(GetSettingsLong(bag, "table_no", 0));
  fTableName.Clear();
  bag.GetString("table_name", fTableName);
  fFilePath.Clear();
  bag.GetString("file_path", fFilePath);
  fEncoding.Clear();
  bag.GetString("encoding", fEncoding);
  fFormat = ReadSettingsEnum(bag, "format", kFormatNames, 0);
  if (fEncoding.IsEmpty()) fEncoding = mosa::VString(fFormat == kIEDIF || fFormat == kIEDBF ? "IBM437" : "UTF-8");
  fFormName.Clear();
  bag.GetString("form_name", fFormName);
  fCharDisplayFormat = ReadSettingsEnum(bag, "char_display_format", kDisplayNames, 2);
  fPlatform = ReadSettingsEnum(bag, "platform", kPlatformNames, 0);
  fAllRecords = GetSettingsBool(bag, "all_records", false);
  fCreateTable = GetSettingsBool(bag, "create_table", false);
  fImportMode = ReadSettingsEnum(bag, "import_mode", kImportModeNames, 0);
  fRebuildIndexes = GetSettingsBool(bag, "rebuild_indexes", true);

  mosa::VValueBag empty;
  const mosa::VValueBag* text = bag.GetUniqueElement("text_settings");
  if (text == nullptr) text = &empty;
  fTitleOn = text->AttributeExists("title");
  fTitle.Clear();
  text->GetString("title", fTitle);
  fWithColumnTitle = GetSettingsBool(*text, "with_column_title", false);
  fWithLineNumber = GetSettingsBool(*text, "with_line_number", false);
  fFirstImportedLine = GetSettingsLong(*text, "first_imported_line", 1);
  fWithBOM = GetSettingsBool(*text, "with_bom", true);
  ReadDelimiter(*text, "delimiter_record", fRecordDelimiter);
  ReadDelimiter(*text, "delimiter_field", fFieldDelimiter);
  ReadDelimiter(*text, "delimiter_file", fFileDelimiter);
  fPaddingAlpha = ReadPadding(*text, "padding_alpha");
  fPaddingNumerical = ReadPadding(*text, "padding_numerical");
  fPaddingDate = ReadPadding(*text, "padding_date");

  const mosa::VValueBag* xml = bag.GetUniqueElement("xml_settings");
  if (xml == nullptr) xml = &empty;
  int16_t dtd = ReadSettingsEnum(*xml, "export_dtd_mode", kDTDModeNames, 0);
  fNoDTD = dtd == 0;
  fGenerateDTD = dtd == 1 || dtd == 2;
  fDTDInside = dtd == 1;
  fReferenceDTD = dtd == 3;
  fDTDName.Clear();
  xml->GetString("export_dtd_name", fDTDName);
  if (fDTDName.IsEmpty()) fReferenceDTD = false;
  fAlternateDTD.Clear();
  xml->GetString("import_alternate_dtd", fAlternateDTD);
  fAlternateDTDOn = !fAlternateDTD.IsEmpty();
  int16_t xsl = ReadSettingsEnum(*xml, "export_xsl_mode", kXSLModeNames, 0);
  mosa::VString xslName;
  xml->GetString("export_xsl_name", xslName);
  fXSLOn = xsl != 0;
  fXSLApply = xsl == 1;
  fXSLReference = xsl == 2;
  fXSLApplyPath = xsl == 1 ? xslName : mosa::VString();
  fXSLReferencePath = xsl == 2 ? xslName : mosa::VString();
  fReplaceSpaces = GetSettingsBool(*xml, "replace_spaces", true);
  fValidateXML = GetSettingsBool(*xml, "validate_xml", false);
  fPictureAsPNG = GetSettingsBool(*xml, "encode_picture_as_png", true);
  fBinaryAsBase64 = GetSettingsBool(*xml, "encode_binary_as_base64", true);
  fWithIndentation = GetSettingsBool(*xml, "with_indentation", true);
  return true;
}

void IE_Settings::ReadExportFieldsFromBag(const mosa::VValueBag& bag) {
  fExportFields.clear();
  const mosa::VBagArray* fields = bag.GetElements("field");
  for (int32_t i = 0; fields != nullptr && i < fields->GetCount(); ++i) {
    const mosa::VValueBag& element = *fields->GetNth(i);
    IE_Item item = ItemFromElement(element);
    std::unique_ptr<IE_Field> column;
    if (item.HasField())
      column = std::make_unique<IE_CritField>(item, fEngine.get());
    else
      column = std::make_unique<IE_VarField>(item, fEngine.get());
    ReadColumnAttributes(element, *column);
    fExportFields.push_back(std::move(column));
  }
}

void IE_Settings::ReadImportFieldsFromBag(const mosa::VValueBag& bag) {
  const mosa::VBagArray* fields = bag.GetElements("field");
  for (int32_t i = 0; fields != nullptr && i < fields->GetCount(); ++i) {
    const mosa::VValueBag& element = *fields->GetNth(i);
    if (size_t(i) >= fImportFields.size())
      fImportFields.push_back(std::make_unique<IE_StreamField>(kValueString, mosa::VString(), fEngine.get()));
    IE_Field& column = *fImportFields[size_t(i)];
    column.SetFieldReference(ItemFromElement(element), false);
    ReadColumnAttributes(element, column);
  }
}

// ---- The document

std::string IE_Settings::WriteDocument(const mosa::VValueBag& bag) {
  mosa::VString xml;
  bag.DumpXML(xml, mosa::VString("settings-import-export"), true);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + xml.ToUTF8();
}

mosa::VValueBag* IE_Settings::ReadDocument(const std::string& text) {
  return mosa::ReadBagFromXML(text, "settings-import-export");
}

mosa::VValueBag* IE_Settings::SettingsBagFromBlob(VDBLanguageContext* context, const uint8_t* bytes, size_t length) {
  if (bytes == nullptr || length == 0) return nullptr;
  mosa::VString text;
  if (length > 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    mosa::VTextConverters::ConvertToVString(bytes + 2, length - 2, mosa::VTC_UTF_16_BIGENDIAN, text);
  } else if (length > 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    mosa::VTextConverters::ConvertToVString(bytes + 2, length - 2, mosa::VTC_UTF_16_SMALLENDIAN, text);
  } else if (length > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    text.FromUTF8(std::string_view(reinterpret_cast<const char*>(bytes + 3), length - 3));
  } else {
    text.FromUTF8(std::string_view(reinterpret_cast<const char*>(bytes), length));
  }
  if (text.BeginsWith(mosa::VString("<?xml"), true)) return ReadDocument(text.ToUTF8());
  auto* bag = new mosa::VValueBag();
  int16_t kind = 0;
  if (!ReadLegacySettings(context, bytes, length, *bag, &kind)) {
    bag->Release();
    return nullptr;
  }
  return bag;
}

// ---- The older binary settings stream

namespace {

struct LegacySettingsReader {
  zk::BoundedReader& r;
  bool big = false;
  uint16_t U16() { return big ? r.BE16() : r.LE16(); }
  uint32_t U32() { return big ? r.BE32() : r.LE32(); }
  // A count, an encoding, then the characters and a NUL; every count checked against the bytes.
  mosa::VString String() {
    int32_t n = int32_t(U32());
    uint32_t encoding = U32();
    mosa::VString out;
    if (r.failed() || n <= 0) return out;
    if (encoding == 0) {
      std::span<const uint8_t> b = r.Bytes(size_t(n) + 1);
      if (!r.failed()) mosa::VTextConverters::ConvertToVString(b.data(), size_t(n), mosa::VTC_MacOSAnsi, out);
    } else if (encoding == 2) {
      if (!r.Has((size_t(n) + 1) * 2)) {
        r.Fail();
        return out;
      }
      for (int32_t i = 0; i < n; ++i) out.AppendUniChar(UniChar(U16()));
      U16();
    }
    return out;
  }
};

}  // namespace

bool IE_Settings::ReadLegacySettings(VDBLanguageContext*, const uint8_t* data, size_t length, mosa::VValueBag& bag,
                                     int16_t* errorKind) {
  if (errorKind != nullptr) *errorKind = 0;
  zk::BoundedReader r(data, length);
  if (!r.Has(7)) return false;
  bool big = r.U8At(6) == 1;
  LegacySettingsReader s{r, big};
  r.Skip(4);
  uint16_t version = s.U16();
  if (version < 1 || version > 3) {
    if (errorKind != nullptr) *errorKind = 14;
    return false;
  }
  r.U8();
  int16_t table = int16_t(s.U16());
  uint8_t format = r.U8();
  s.U16();
  s.U16();  // form index: the table's form list is not consulted here
  bag.SetWord("table_no", table);
  if (format <= 7) WriteSettingsEnum(bag, "format", kFormatNames, format);
  auto text = mosa::VRefPtr<mosa::VValueBag>(new mosa::VValueBag());
  auto xml = mosa::VRefPtr<mosa::VValueBag>(new mosa::VValueBag());
  bool notODBC = format != kIEODBC;
  bool titleOn = false;
  if (notODBC) {
    uint8_t display = r.U8();
    WriteSettingsEnum(bag, "char_display_format", kDisplayNames, display);
    const char* paddings[3] = {"padding_alpha", "padding_numerical", "padding_date"};
    for (const char* key : paddings) {
      std::span<const uint8_t> p = r.Bytes(4);
      if (!r.failed() && p[0] != 0) text->SetLong(key, p[0]);
    }
    const char* delimiters[3] = {"delimiter_field", "delimiter_record", "delimiter_file"};
    for (const char* key : delimiters) {
      std::span<const uint8_t> d = r.Bytes(4);
      if (!r.failed()) WriteDelimiter(*text, key, d.data());
    }
    r.U8();
    uint8_t platform = r.U8();
    WriteSettingsEnum(bag, "platform", kPlatformNames, platform);
    r.U8();
  }
  s.U16();
  if (notODBC) r.U8();
  if (r.U8() != 0) bag.SetBool("all_records", true);
  if (notODBC) r.U8();
  if (r.U8() != 0) bag.SetBool("create_table", true);
  if (notODBC) {
    titleOn = r.U8() != 0;
    if (r.U8() != 0) text->SetBool("with_column_title", true);
    if (r.U8() != 0) text->SetBool("with_line_number", true);
    int32_t first = int32_t(s.U32());
    if (first != 1) text->SetLong("first_imported_line", first);
    mosa::VString title = s.String();
    if (titleOn) text->SetString("title", title);
    r.U8();
  }
  int16_t mode = int16_t(s.U16());
  WriteSettingsEnum(bag, "import_mode", kImportModeNames, mode);
  SetSettingsString(bag, "table_name", s.String());
  if (notODBC) {
    SetSettingsString(bag, "file_path", s.String());
    bag.SetBool("rebuild_indexes", r.U8() != 0);
    bool more = version >= 2 && r.U8() != 0;
    if (more) {
      SetSettingsString(bag, "encoding", s.String());
      bool noDTD = r.U8() != 0;
      xml->SetBool("replace_spaces", r.U8() != 0);
      bool generate = r.U8() != 0, inside = r.U8() != 0, reference = r.U8() != 0;
      int16_t dtd = noDTD ? 0 : generate ? (inside ? 1 : 2) : reference ? 3 : 0;
      WriteSettingsEnum(*xml, "export_dtd_mode", kDTDModeNames, dtd);
      mosa::VString dtdName = s.String();
      if (dtd >= 2) SetSettingsString(*xml, "export_dtd_name", dtdName);
      bool xslOn = r.U8() != 0, xslReference = r.U8() != 0, xslApply = r.U8() != 0;
      int16_t xsl = !xslOn ? 0 : xslApply ? 1 : xslReference ? 2 : 0;
      WriteSettingsEnum(*xml, "export_xsl_mode", kXSLModeNames, xsl);
      mosa::VString xslName = s.String();
      if (xsl != 0) SetSettingsString(*xml, "export_xsl_name", xslName);
      xml->SetBool("validate_xml", r.U8() != 0);
      bool alternateOn = r.U8() != 0;
      mosa::VString alternate = s.String();
      if (alternateOn) SetSettingsString(*xml, "import_alternate_dtd", alternate);
    }
  }
  if (r.failed()) return false;
  if (!text->IsEmpty()) bag.AddElement("text_settings", text.Get());
  if (!xml->IsEmpty()) bag.AddElement("xml_settings", xml.Get());
  return true;
}
