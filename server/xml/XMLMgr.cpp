// The XML manager's ownership of documents, writers and readers.
#include "server/xml/XMLMgr.h"

#include "server/xml/XMLValues.h"

XMLMgr* XMLMgr::sManager = nullptr;

namespace {
// Document ids are never reused while the program runs, even across managers, so that a
// reference kept from a closed document cannot name a later one.
uint32_t gNextDocumentId = 1;
}  // namespace

XMLMgr::~XMLMgr() {
  for (XMLZkDoc* d : fDocuments) delete d;
  for (auto& [reference, writer] : fWriters) delete writer;
  for (auto& [reference, reader] : fReaders) delete reader;
}

bool XMLMgr::EnsureInstance(CommandCallBlock&) {
  CreateInstance();
  return true;
}

void XMLMgr::CreateInstance() {
  if (sManager == nullptr) sManager = new XMLMgr();
}

void XMLMgr::DeleteInstance() {
  delete sManager;
  sManager = nullptr;
}

XMLZkDoc* XMLMgr::AddDocument(XMLZkDoc* document) {
  if (document == nullptr || fDocuments.count(document) != 0) return document;
  while (gNextDocumentId == 0 || fDocumentIds.count(gNextDocumentId) != 0) ++gNextDocumentId;
  document->fId = gNextDocumentId++;
  fDocumentIds[document->fId] = document;
  fDocuments.insert(document);
  return document;
}

void XMLMgr::RemoveDocument(XMLZkDoc* document) {
  if (fDocuments.erase(document) == 0) return;
  fDocumentIds.erase(document->fId);
  delete document;
}

XMLZkDoc* XMLMgr::FindDocument(uint32_t id) const {
  auto it = fDocumentIds.find(id);
  return it != fDocumentIds.end() ? it->second : nullptr;
}

bool XMLMgr::HasDocument(const XMLZkDoc* document) const {
  return fDocuments.count(const_cast<XMLZkDoc*>(document)) != 0;
}

XMLZkSaxWriter* XMLMgr::FindSaxWriter(long reference) const {
  auto it = fWriters.find(int32_t(reference));
  return it != fWriters.end() ? it->second : nullptr;
}

XMLZkSaxReader* XMLMgr::FindSaxReader(long reference) const {
  auto it = fReaders.find(int32_t(reference));
  return it != fReaders.end() ? it->second : nullptr;
}

void XMLMgr::DeleteSaxWriter(long reference) {
  auto it = fWriters.find(int32_t(reference));
  if (it == fWriters.end()) return;
  delete it->second;
  fWriters.erase(it);
}

void XMLMgr::DeleteSaxReader(long reference) {
  auto it = fReaders.find(int32_t(reference));
  if (it == fReaders.end()) return;
  delete it->second;
  fReaders.erase(it);
}

XMLZkSaxWriter* XMLMgr::GetOrCreateSaxWriter(CommandCallBlock& call, const mosa::VString& encoding, int16_t& error) {
  error = 0;
  int32_t reference = call.GetLongParameter(1);
  if (XMLZkSaxWriter* writer = FindSaxWriter(reference)) return writer;
  VXMLSettings settings;
  settings.fEncoding = encoding;
  return CreateSaxWriter(reference, settings, error);
}

// Not built yet: open documents are found through the file manager of the document commands;
// until then no reference names an open document.
XMLZkSaxWriter* XMLMgr::CreateSaxWriter(long, const VXMLSettings&, int16_t& error) {
  error = kXMLErrInvalidReference;
  return nullptr;
}

XMLZkSaxReader* XMLMgr::CreateSaxReader(long, CommandCallBlock&) { return nullptr; }
