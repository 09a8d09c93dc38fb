// Every choice of one import or export, owner of its engine and of the two column lists; read
// from and written to a value bag (the "settings-import-export" document).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/importexport/IE.h"
#include "data/importexport/IE_Field.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace mosa {
class VValueBag;
}

class IE_Settings : public mosa::VObject {
 public:
  IE_Settings(int16_t tableNo, bool import);
  ~IE_Settings() override;
  IE_Settings(const IE_Settings&) = delete;
  IE_Settings& operator=(const IE_Settings&) = delete;

  // A plain engine when there is none.
  virtual bool EnsureEngine(VDBLanguageContext* context);
  virtual void ReadImportFieldsFromBag(const mosa::VValueBag& bag);
  virtual void ReadExportFieldsFromBag(const mosa::VValueBag& bag);
  virtual bool IsFileBased() const { return true; }

  bool ReadFromBag(const mosa::VValueBag& bag);
  void WriteToBag(mosa::VValueBag& bag) const;
  // The document's XML text (UTF-8), and a bag from it (null on a parse failure).
  static std::string WriteDocument(const mosa::VValueBag& bag);
  static mosa::VValueBag* ReadDocument(const std::string& text);

  bool SetFilePath(const mosa::VString& path);
  IE_StreamField* AddImportColumn(uint8_t kind, const mosa::VString& name, int16_t width, IE_Field* after);
  void ClearImportColumns();
  // With all_records on, the old table's selection is restored and the new table's saved and
  // every record selected (needs an engine).
  void SetTable(int16_t tableNo);
  static IE_Item* CopyFieldReference(const IE_Item& item) { return new IE_Item(item); }
  bool UsesForm() const { return IsFileBased() && !fFormName.IsEmpty(); }
  void ResetDelimiters();
  // The engine, owned; replaces (deletes) the previous one.
  void SetEngine(IE* engine);
  IE* GetEngine() const { return fEngine.get(); }
  std::vector<std::unique_ptr<IE_Field>>& GetColumns() { return fImport ? fImportFields : fExportFields; }

  // A settings BLOB of a language command; null when it cannot be read.
  static mosa::VValueBag* SettingsBagFromBlob(VDBLanguageContext* context, const uint8_t* bytes, size_t length);
  // The older binary settings stream into bag; errorKind receives 14 for an unknown version.
  static bool ReadLegacySettings(VDBLanguageContext* context, const uint8_t* bytes, size_t length,
                                 mosa::VValueBag& bag, int16_t* errorKind);

  bool fImport;
  int16_t fTableNo;
  mosa::VString fTableName;
  mosa::VString fFilePath;
  mosa::VString fEncoding{"UTF-8"};
  int16_t fFormat = kIEText;
  mosa::VString fFormName;
  int16_t fCharDisplayFormat = 2;
  int16_t fPlatform = 0;
  bool fAllRecords = false;
  bool fCreateTable = false;
  int16_t fImportMode = 0;
  bool fRebuildIndexes = true;
  bool fTitleOn = false;
  mosa::VString fTitle;
  bool fWithColumnTitle = false;
  bool fWithLineNumber = false;
  int32_t fFirstImportedLine = 1;
  bool fWithBOM = true;
  uint8_t fRecordDelimiter[4] = {13, 0, 0, 0};
  uint8_t fFieldDelimiter[4] = {9, 0, 0, 0};
  uint8_t fFileDelimiter[4] = {};
  uint8_t fPaddingAlpha = 32, fPaddingNumerical = 32, fPaddingDate = 32;
  // XML options.
  bool fNoDTD = true, fGenerateDTD = false, fDTDInside = false, fReferenceDTD = false;
  mosa::VString fDTDName;
  bool fAlternateDTDOn = false;
  mosa::VString fAlternateDTD;
  bool fXSLOn = false, fXSLApply = false, fXSLReference = false;
  mosa::VString fXSLApplyPath, fXSLReferencePath;
  bool fReplaceSpaces = true, fValidateXML = false, fPictureAsPNG = true, fBinaryAsBase64 = false,
       fWithIndentation = true;

  std::unique_ptr<IE> fEngine;
  std::vector<std::unique_ptr<IE_Field>> fImportFields;
  std::vector<std::unique_ptr<IE_Field>> fExportFields;
};

// Import modes.
enum : int16_t { kImportCreate = 0, kImportReplace = 1, kImportUpdate = 2 };
