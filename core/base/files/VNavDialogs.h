// The open and save dialogs of the library over Navigation Services, and the translator that
// completes a save once the written file is closed.
#pragma once

#include <cstdint>

#include "core/base/files/VFile.h"
#include "core/base/strings/VUniString.h"
#include "platform/mac/nav/Navigation.h"

namespace oldmosa {

class VFileDialogFilter;

// Takes every file chosen in the open dialog, as a new file it then owns.
class VFileReceiver {
 public:
  virtual ~VFileReceiver() = default;
  virtual void ReceiveFile(VFile* file) = 0;
};

// Keeps the save dialog's reply until the written file is closed.
class VNavTranslator : public VFileTranslator {
 public:
  VNavTranslator(const NavReplyRecord& reply, bool translateCopy);
  ~VNavTranslator() override;

  uint32_t GetKind() const override { return 0x4E415649; }  // 'NAVI'
  void NoOperation() override {}
  VFileTranslator* SetFirstPointer(void* p) override;
  VFileTranslator* SetSecondPointer(void* p) override;
  // NavCompleteSave of the reply; true when it reports no error.
  bool CompleteSave() override;
  VFileTranslator* SetTranslateCopy(bool flag) override;

  void* GetFirstPointer() const { return fFirst; }
  void* GetSecondPointer() const { return fSecond; }
  const NavReplyRecord& GetReply() const { return fReply; }

 private:
  void* fFirst = nullptr;
  void* fSecond = nullptr;
  int32_t fTranslateCopy = 0;
  NavReplyRecord fReply;
};

// One per dialog; the callbacks' user data.
struct VNavDialogContext {
  VFileDialogFilter* dialogFilter = nullptr;
  VNavTranslator* translator = nullptr;
  AEDesc location{typeNull, nullptr};  // 'fss ' of the start folder, or typeNull
  VText defaultName;                   // save dialog; at most 255 UTF-16 units
  uint32_t chosenType = 0;
  uint32_t chosenCreator = 0;
};

class VNavDialogs {
 public:
  // The open dialog: a new file for the first chosen item (the caller owns it), or null. The
  // receiver, when given, gets a new file for every chosen item.
  static VFile* GetFile(VFileDialogFilter* dialogFilter, VFileReceiver* receiver);
  // The save dialog: a new file, not created yet, for the chosen folder and name, owning its
  // translator; null when cancelled or failed.
  static VFile* PutFile(const VString& defaultName, VFileDialogFilter* dialogFilter);
  // Fills the creation options; true when the dialog needs the object filter.
  static bool BuildDialogOptions(VNavDialogContext& context, NavDialogCreationOptions& options, bool forSave);
  // Releases the strings and the array that BuildDialogOptions made.
  static void ReleaseDialogOptions(NavDialogCreationOptions& options);
  // The extension the save dialog appends for a library type (empty for most types).
  static void GetExtensionOfType(uint32_t type, VString& out);
  // Signature of the extra buttons' control identifiers (numbers 1 and 2).
  static constexpr OSType kButtonSignature = 0x5A6B4E62;  // 'ZkNb'

  static void EventCallback(NavEventCallbackMessage selector, NavCBRecPtr parms, void* userData);
  static Boolean ObjectFilter(AEDesc* item, void* info, void* userData, NavFilterModes mode);
};

// Cuts a name to at most `limit` UTF-16 units, never between the two halves of a pair.
void CutNameUnits(VString& name, int32_t limit);

}  // namespace oldmosa
