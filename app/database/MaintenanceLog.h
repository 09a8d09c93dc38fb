// Reading the logs that verify and compact write ("verifylog" documents whose "stop_timer"
// elements carry "time", "success" and "user_canceled"; the last value of each counts).
#pragma once

#include <string>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

// Fills the target bag (not owned) with "time" (made UTC from the log's local time),
// "success" and "user_canceled" of the "stop_timer" elements.
class VLogFileXMLHandler : public mosa::VObject, public mosa::IRefCountable {
 public:
  explicit VLogFileXMLHandler(mosa::VValueBag* bag) : fBag(bag) {}
  // True to read the element's attributes and content ("verifylog", "stop_timer"); other
  // elements are skipped with their content.
  bool StartElement(const mosa::VString& name);
  void SetAttribute(const mosa::VString& name, const mosa::VString& value);
  bool HasSeenTime() const { return fTimeSeen; }
  bool HasSeenSuccess() const { return fSuccessSeen; }

 private:
  mosa::VValueBag* fBag;
  bool fTakingAttributes = false;
  bool fTimeSeen = false;
  bool fSuccessSeen = false;
};

// Parses the document (no external entities, no DTD) through the handler; false when the
// bytes are not well-formed XML.
bool ParseMaintenanceLog(const std::string& bytes, VLogFileXMLHandler& handler);
