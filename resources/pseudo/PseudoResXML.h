// Pseudo-resources of a database store written out as a folder ("AllResources.xml" plus one
// .blob file per record, in one folder per type) and read back into a store, record by record,
// with stamps, options, attributes and times unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/xml/VXMLParser.h"

namespace mosa {
class VFile;
class VFolder;
}  // namespace mosa
namespace dbmg {
class CDBZkBaseContext;
class CDBZkRecord;
class CDBZkTable;
}  // namespace dbmg
class CPseudoResDBZk;
class VProgressIndicator;

// The folder of a type: its four characters and "_" when each is a letter, a digit, '!' or '#',
// then "0x" and the type with its byte order reversed in eight lower-case hexadecimal digits.
std::string PseudoResTypeFolderName(uint32_t type);
// The type of a folder name (the name itself or only its hexadecimal part); 0 when unreadable.
uint32_t PseudoResTypeOfFolderName(const std::string& name);

// Writes every record of the store into the folder (made when missing); false when the XML
// file cannot be written and closed without error.
bool ExportPseudoResources(CPseudoResDBZk* store, const mosa::VFolder& folder);
// Reads the records listed in the XML file (and their .blob files next to it) into the store;
// false when the file does not exist or is not well formed.
bool ImportPseudoResources(CPseudoResDBZk* store, const mosa::VFile& xmlFile);

// The handler of the import: one per document, answering itself for "database" and
// "ressource" elements.
class VResman_Handlers : public mosa::VObject, public mosa::IXMLHandler {
 public:
  VResman_Handlers(const mosa::VFile& xmlFile, CPseudoResDBZk* store, dbmg::CDBZkTable* table,
                   dbmg::CDBZkBaseContext* context, VProgressIndicator* progress);
  ~VResman_Handlers() override;

  mosa::IXMLHandler* StartElement(const mosa::VString& name) override;
  void EndElement(const mosa::VString& name) override;
  void SetAttribute(const mosa::VString& name, const mosa::VString& value) override;
  void SetText(const mosa::VString&) override {}

  // The highest stamp met (records and the deletion log's entries).
  int32_t GetHighestStamp() const { return fHighestStamp; }

 private:
  void NewCurrentRecord();
  void SaveCurrentRecord();
  void LoadBlob(uint32_t type, int32_t id);

  bool fInElement = false;
  mosa::VRefPtr<dbmg::CDBZkRecord> fRecord;
  CPseudoResDBZk* fStore;
  dbmg::CDBZkTable* fTable;
  dbmg::CDBZkBaseContext* fContext;
  std::string fFolder;  // holds the XML file, with a trailing '/'
  VProgressIndicator* fProgress;
  bool fPhaseOpen = false;
  bool fHaveType = false;
  uint32_t fLastType = 0;
  int32_t fHighestStamp = 0;
};
