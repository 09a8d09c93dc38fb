// The program's one XML manager: owns every open DOM document, SAX writer and SAX reader, so
// that references handed to the language can be checked and everything is freed in one place.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "language/runtime/CommandCalls.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "server/xml/XMLZkDoc.h"

class VXMLSettings;

// Not built yet: the SAX writer and reader.
class XMLZkSaxWriter : public mosa::VObject {
 public:
  ~XMLZkSaxWriter() override = default;
};
class XMLZkSaxReader : public mosa::VObject {
 public:
  ~XMLZkSaxReader() override = default;
};

class XMLMgr : public mosa::VObject {
 public:
  static XMLMgr* sManager;

  XMLMgr() = default;
  ~XMLMgr() override;
  XMLMgr(const XMLMgr&) = delete;
  XMLMgr& operator=(const XMLMgr&) = delete;

  // Creates the manager when none exists.
  static bool EnsureInstance(CommandCallBlock& call);
  static void CreateInstance();
  static void DeleteInstance();

  // Takes ownership of the document and gives it its id.
  XMLZkDoc* AddDocument(XMLZkDoc* document);
  void RemoveDocument(XMLZkDoc* document);
  bool HasDocument(const XMLZkDoc* document) const;
  XMLZkDoc* FindDocument(uint32_t id) const;

  XMLZkSaxWriter* FindSaxWriter(long reference) const;
  XMLZkSaxReader* FindSaxReader(long reference) const;
  void DeleteSaxWriter(long reference);
  void DeleteSaxReader(long reference);
  // The writer of parameter 1's document, created (XML declaration written) when missing.
  XMLZkSaxWriter* GetOrCreateSaxWriter(CommandCallBlock& call, const mosa::VString& encoding, int16_t& error);
  XMLZkSaxWriter* CreateSaxWriter(long reference, const VXMLSettings& settings, int16_t& error);
  XMLZkSaxReader* CreateSaxReader(long reference, CommandCallBlock& call);

 private:
  std::set<XMLZkDoc*> fDocuments;
  std::map<uint32_t, XMLZkDoc*> fDocumentIds;
  std::map<int32_t, XMLZkSaxWriter*> fWriters;
  std::map<int32_t, XMLZkSaxReader*> fReaders;
};
