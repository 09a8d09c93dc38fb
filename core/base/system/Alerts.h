// Alerts, confirmations and text requests of the older code, shown through small forms of the
// internal dialog database or the framework's standard alert.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/base/strings/VString.h"
#include "core/base/system/ZkDialog.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {

// Set by AskForTextInWindow: 1 when the request ended by cancelling, else 0. The caller that
// reads it resets it to 0.
extern uint8_t RequestCancelled;

// The delegate of the "attention" alert.
class VAlertDelegate : public mosa::VObject, public IZkDialogDelegate {
 public:
  explicit VAlertDelegate(const mosa::VString& message);

  // Empties "mess0" and "mess1" and clears "bNoMore"; notes whether there is a detail.
  void DialogCreated(VZkDialog* dialog) override;
  // Shows the message (and the detail when there is one) and shows or hides "bNoMore".
  void DialogOpened(VZkDialog* dialog) override;
  // Keeps the state of the "bNoMore" check box.
  void ObjectHit(VZkDialog* dialog, void* object, const mosa::VString& objectName) override;

  bool HasDetail() const { return fHasDetail != 0; }
  bool DontShowAgain() const { return fDontShowAgain != 0; }

 private:
  mosa::VString fMessage;
  mosa::VString fDetail;
  uint8_t fHasDetail = 0;
  uint8_t fDontShowAgain = 0;
};

// ---- Alerts
void AlertWithMessage(const mosa::VString& message, WindowRef window);
// A length-prefixed message in the current Mac code page.
void AlertWithPString(const uint8_t* message, WindowRef window);
void AlertLocalized(WindowRef window, int16_t listId, int16_t item);
void AlertLocalizedSTR(int16_t listId, int16_t item);
// Sets the language's last error and LastToolboxError to -9996 even when nothing is shown.
void AlertNotEnoughStackSpace(const char* detail);
// Sets the language's last error to -9991.
void AlertAccessDenied();
void AlertMenuAccessDenied();
void AlertNoIcon(const mosa::VString& message, bool messageIsXliffKey, const mosa::VString* title);

// ---- Questions: each answers true when the user accepted.
bool ConfirmWithMessage(const mosa::VString& messageKey, WindowRef window);
// Titles may be null (the form's own titles stay). The entered text comes back in text.
bool AskForText(const mosa::VString& message, mosa::VString& text, const mosa::VString* okTitle,
                const mosa::VString* cancelTitle, WindowRef window);
// The entered text comes back in text when the user accepted.
bool AskTextWithComment(const mosa::VString& title, const mosa::VString& comment, mosa::VString& text,
                        WindowRef window);
bool AskOkCancelInWindow(WindowRef window, const mosa::VString& message);
bool AskOkCancelPString(WindowRef window, const uint8_t* message);
// The item's '%' placeholders are filled with the arguments.
bool AskOkCancelLocalized(WindowRef window, int16_t listId, int16_t item,
                          std::initializer_list<VStringArgument> arguments = {});
// text: a length-prefixed string of 256 bytes, in and out. Sets RequestCancelled.
void AskForTextInWindow(const uint8_t* message, uint8_t* text, WindowRef window);
// Empties destination (256 bytes) and asks for it.
void AskForPString(const uint8_t* message, uint8_t* destination, WindowRef window);

}  // namespace oldmosa
