// Pieces shared by the XML readers and writers: the one memory manager handed to Xerces' Base64
// coder, the per-element handler stack driven by a SAX1 parser, DOM input-source factories, the
// text of a parse error and a string helper.
#pragma once

#include <xercesc/dom/DOMLSInput.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/sax/HandlerBase.hpp>

#include <string>

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

using UniCharXML = XMLCh;

// Hands Xerces' allocations to the global allocator; one instance, created on first use.
class XMemMgrZk : public xercesc::MemoryManager {
 public:
  static XMemMgrZk* Get();
  xercesc::MemoryManager* getExceptionMemoryManager() override;
  void* allocate(XMLSize_t size) override;
  void deallocate(void* p) override;
};

// One open element of a SAX parse. The base ignores everything: a null child means the element
// and its descendants are swallowed by plain handlers.
class XML_Handlers : public mosa::VObject {
 public:
  XML_Handlers* next = nullptr;

  ~XML_Handlers() override = default;
  virtual XML_Handlers* StartElement(const mosa::VString& name) { return nullptr; }
  virtual void SetAttribute(const mosa::VString& name, const mosa::VString& value) {}
  virtual void Finish() {}
  virtual void SetText(const XMLCh* chars, unsigned long count) {}
  virtual void Error(const char* systemId, short line, short column, const char* message) {}
  virtual void FatalError(const char* systemId, short line, short column, const char* message) {}
  virtual void Warning(const char* systemId, short line, short column, const char* message) {}
};

// Routes SAX1 events to the stack of handlers; owns every handler on it.
class SAX_Handlers : public mosa::VObject, public xercesc::HandlerBase {
 public:
  SAX_Handlers() = default;
  ~SAX_Handlers() override;
  SAX_Handlers(const SAX_Handlers&) = delete;
  SAX_Handlers& operator=(const SAX_Handlers&) = delete;

  void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
  void endElement(const XMLCh* name) override;
  void resetDocument() override;
  void characters(const XMLCh* chars, XMLSize_t length) override;
  void warning(const xercesc::SAXParseException& e) override;
  void error(const xercesc::SAXParseException& e) override;
  void fatalError(const xercesc::SAXParseException& e) override;
  // Never fetches an outside entity: every external reference resolves to nothing.
  xercesc::InputSource* resolveEntity(const XMLCh* publicId, const XMLCh* systemId) override;

  virtual void SetRootHandlers(XML_Handlers* root);
  XML_Handlers* GetHead() const { return head; }

 private:
  enum class Kind { kWarning, kError, kFatal };
  void Report(Kind kind, const xercesc::SAXParseException& e);
  XML_Handlers* head = nullptr;
};

// DOM input sources (the caller owns the result). The bytes are not copied: they must outlive
// the parse.
xercesc::DOMLSInput* MakeInputSourceFromHandle(const void* bytes, XMLSize_t length);
xercesc::DOMLSInput* MakeInputSourceFromHandle(Handle h);
xercesc::DOMLSInput* MakeInputSourceFromUTF16(const mosa::VString& text);
xercesc::DOMLSInput* MakeInputSourceFromPath(const mosa::VString& path);

// True when "://" occurs in the text.
bool IsURLPath(const mosa::VString& s);

// "<message> : <line word> <line>,<column word> <column>." (the system id is not used).
void FormatXMLErrorMessage(mosa::VString& out, const XMLCh* systemId, long line, long column,
                           const XMLCh* message);

// Appends a zero-terminated UTF-16 text (without its zero).
void AppendUniCStringToVString(mosa::VString& s, const XMLCh* text);
