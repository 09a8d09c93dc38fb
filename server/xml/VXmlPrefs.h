// A DOM document with typed values at slash paths (/Root/Section/Key), the small path language
// that addresses its elements, and its binding to a preference file.
#pragma once

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

// Walks a path one component at a time.
class VXmlNodePath : public mosa::VObject {
 public:
  explicit VXmlNodePath(const mosa::VString& path);
  // The next component; false when none is left.
  bool NextComponent(mosa::VString& out);
  bool IsAbsolute() const { return fIsAbsolute; }
  bool IsSimple() const { return fIsSimple; }
  long GetLevel() const { return fLevel; }
  bool IsAtEnd() const { return fRemaining.empty(); }

 private:
  std::u16string fRemaining;
  bool fIsAbsolute = false;
  bool fIsSimple = false;
  long fLevel = 0;
};

// A record stored as one element with one child element per field.
class VXmlComplexNode : public mosa::VObject {
 public:
  mosa::VString fName;
  long fFieldCount = 0;

  virtual VXmlComplexNode* NewInstance() const = 0;
  virtual bool GetFieldName(long field, mosa::VString& out) const = 0;
  virtual bool GetFieldValue(long field, mosa::VString& out) const = 0;
  virtual bool SetFieldValue(long field, const mosa::VString& value) = 0;
};

class DOMXPathLightErrorHandler : public xercesc::DOMErrorHandler {
 public:
  bool handleError(const xercesc::DOMError& error) override;
  bool fFailed = false;
  mosa::VString fMessage;
};

class VXmlPrefs : public mosa::VObject {
 public:
  using NodeVector = std::vector<xercesc::DOMNode*>;

  VXmlPrefs() = default;
  ~VXmlPrefs() override;
  VXmlPrefs(const VXmlPrefs&) = delete;
  VXmlPrefs& operator=(const VXmlPrefs&) = delete;

  // Parsing. A null or empty input gives an empty tree (true).
  virtual bool ParseText(const char* text, bool allowDTD = false);
  virtual bool ParseBuffer(const void* bytes, size_t length, bool allowDTD = false);
  // Lends a document (the caller sets it back to null before deleting this object).
  virtual bool SetDocument(xercesc::DOMDocument* document);

  xercesc::DOMDocument* GetDocument() const { return fDocument; }
  void ReleaseDocument();
  void Reset();
  void SetNamespaceURI(const char* uri);
  void SetLastError(const mosa::VString& message) { fLastError = message; }
  const mosa::VString& GetLastError() const { return fLastError; }
  const std::string& GetOutput() const { return fOutput; }
  void SetOutput(std::string bytes) { fOutput = std::move(bytes); }

  // Writes the document (or a node) as bytes into the output, or as text into *out.
  void Serialize(bool prettyPrint, xercesc::DOMNode* node = nullptr, mosa::VString* out = nullptr,
                 const char* encoding = nullptr);

  // Path lookups.
  bool FindChildNodes(xercesc::DOMNode* parent, mosa::VString& name, bool create, NodeVector& out, bool isFirst,
                      bool isLast, bool firstOnly, bool forceNew);
  bool FindChildNode(xercesc::DOMNode* parent, mosa::VString& name, bool create, xercesc::DOMNode*& out,
                     bool isFirst, bool isLast, bool forceNew);
  xercesc::DOMNode* FindNode(xercesc::DOMNode* start, const mosa::VString& path, bool create, bool appendNew);
  xercesc::DOMNode* FindNodes(xercesc::DOMNode* start, const mosa::VString& path, NodeVector& out, bool create,
                              bool appendNew);

  // Typed access.
  bool SetStringValue(const mosa::VString& path, const mosa::VString& value);
  bool SetLongValue(const mosa::VString& path, long value);
  bool SetBooleanValue(const mosa::VString& path, bool value);
  bool SetTimeValue(const mosa::VString& path, long seconds);
  bool SetStringArray(const mosa::VString& path, const std::vector<mosa::VString>& values);
  bool SetLongArray(const mosa::VString& path, const std::vector<long>& values);
  // Dates as year, month, day.
  struct Date {
    int year = 0, month = 0, day = 0;
    bool operator==(const Date&) const = default;
  };
  bool SetDateArray(const mosa::VString& path, const std::vector<Date>& values);
  bool SetTimeArray(const mosa::VString& path, const std::vector<double>& seconds);

  bool GetValueByPath(const mosa::VString& path, mosa::VString& out);
  bool GetLongValue(const mosa::VString& path, long& out);
  bool GetBooleanValue(const mosa::VString& path, bool& out);
  bool GetTimeValue(const mosa::VString& path, long& seconds);
  bool GetStringArray(const mosa::VString& path, std::vector<mosa::VString>* out);
  bool GetLongArray(const mosa::VString& path, std::vector<long>* out);
  bool GetDateArray(const mosa::VString& path, std::vector<Date>* out);
  bool GetTimeArray(const mosa::VString& path, std::vector<long>* out);

  bool WriteComplexNode(const mosa::VString& path, const VXmlComplexNode& node);
  bool WriteComplexNodeList(const mosa::VString& path, const std::vector<VXmlComplexNode*>& list);
  bool ReadComplexNode(const mosa::VString& path, VXmlComplexNode& node);
  // Appends the records read; the caller owns them.
  bool ReadComplexNodeList(const mosa::VString& path, const mosa::VString& name, const VXmlComplexNode& prototype,
                           std::vector<VXmlComplexNode*>& list);

 protected:
  // The element at a path: walked from the document element, creating what is missing.
  xercesc::DOMNode* WalkPath(const mosa::VString& path, bool create);

 private:
  xercesc::DOMDocument* fDocument = nullptr;
  xercesc::DOMLSParser* fParser = nullptr;
  xercesc::DOMErrorHandler* fErrorHandler = nullptr;  // registered on fParser
  xercesc::SecurityManager* fSecurity = nullptr;      // registered on fParser
  bool fOwnsDocument = false;
  std::string fOutput;
  std::u16string fNamespaceURI;
  bool fHasNamespace = false;
  mosa::VString fLastError;
};

// A preference document bound to a file.
class VXmlPrefsFile : public VXmlPrefs {
 public:
  explicit VXmlPrefsFile(const mosa::VFilePath& file, const char* namespaceURI = nullptr);
  // A missing file loads as an empty tree.
  bool Load(bool allowDTD = false);
  // Writes the file only when its bytes change; an empty document deletes it.
  void Save();

 private:
  mosa::VFilePath fFile;
};
