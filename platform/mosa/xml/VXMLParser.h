// The one-call XML parser: a document is read through SAX and handed, element by element, to
// a tree of handlers. External entities and DTDs are never loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace mosa {

class VFile;

// Receives the content of one element. StartElement answers the handler of a child element
// (retained for the parser, which releases it after the child's EndElement), or null to skip
// the child and everything in it. Attributes of an element go to the handler StartElement
// answered for it; its text (the pieces between its children joined) goes to SetText.
class IXMLHandler : public IRefCountable {
public:
  virtual IXMLHandler* StartElement(const VString& /*name*/) { return nullptr; }
  virtual void EndElement(const VString& /*name*/) {}
  virtual void SetAttribute(const VString& /*name*/, const VString& /*value*/) {}
  virtual void SetText(const VString& /*text*/) {}
};

class VXMLParser : public VObject {
public:
  // Largest document Parse reads from a file.
  static constexpr int64_t kMaxFileBytes = int64_t(1) << 30;

  // Starts the XML library; false when it cannot start.
  static bool Init();

  // Parses the document; the root element goes to handler->StartElement. False when the file
  // cannot be read, is larger than kMaxFileBytes, or the document is not well formed (the
  // handlers may have been called for what came before the error).
  bool Parse(const VFile& file, IXMLHandler* handler);
  bool Parse(std::string_view bytes, IXMLHandler* handler);
};

}  // namespace mosa
