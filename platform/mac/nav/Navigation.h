// Navigation Services stand-in: the open and save dialogs, headless. A dialog is a window of the
// window server with the client's extra controls; its user is a responder that tests install
// (choose these items, save under this folder and name, pick a type-menu entry, press an extra
// button, cancel). With no responder, or one that gives no answer, the dialog is cancelled.
// Not emulated: browsing, previews, translation of documents, the system's own type entries.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/mac/MacTypes.h"
#include "platform/mac/controls/MacControls.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/nav/AEDescriptors.h"
#include "platform/mac/corefoundation/CoreFoundation.h"
#include "platform/mac/windows/MacWindows.h"

typedef struct OpaqueNavDialogRef* NavDialogRef;
typedef UInt32 NavDialogOptionFlags;
typedef UInt32 WindowModality;
typedef SInt32 NavEventCallbackMessage;
typedef UInt32 NavUserAction;
typedef UInt32 NavTranslationOptions;
typedef SInt16 NavFilterModes;
typedef SInt32 NavCustomControlMessage;

enum : NavDialogOptionFlags {
  kNavNoTypePopup = 0x1, kNavDontAutoTranslate = 0x2, kNavDontAddTranslateItems = 0x4, kNavAllowStationery = 0x20,
  kNavAllowPreviews = 0x40, kNavAllowMultipleFiles = 0x80, kNavDontResolveAliases = 0x200,
  kNavSelectAllReadableItem = 0x800, kNavSupportPackages = 0x1000, kNavAllowOpenPackages = 0x2000,
  kNavPreserveSaveFileExtension = 0x20000,
  kNavDefaultNavDlogOptions = kNavDontAddTranslateItems | kNavAllowStationery | kNavAllowPreviews |
                              kNavAllowMultipleFiles,
};
enum : WindowModality { kWindowModalityNone = 0, kWindowModalitySystemModal = 1, kWindowModalityAppModal = 2,
                        kWindowModalityWindowModal = 3 };
enum : NavEventCallbackMessage {
  kNavCBEvent = 0, kNavCBCustomize = 1, kNavCBStart = 2, kNavCBTerminate = 3, kNavCBAdjustRect = 4,
  kNavCBPopupMenuSelect = 8,
};
enum : NavUserAction { kNavUserActionNone = 0, kNavUserActionCancel = 1, kNavUserActionOpen = 2,
                       kNavUserActionSaveAs = 3 };
enum : NavTranslationOptions { kNavTranslateInPlace = 0, kNavTranslateCopy = 1 };
enum : NavFilterModes { kNavFilteringBrowserList = 0 };
enum : NavCustomControlMessage { kNavCtlSetLocation = 8, kNavCtlCancel = 15, kNavCtlAddControl = 18,
                                 kNavCtlSelectCustomType = 21 };
enum : OSStatus { kNavMissingKindStringErr = -5699, kNavInvalidCustomControlMessageErr = -5697 };
enum : OSType { kNavGenericSignature = MacFourCC("****") };

struct NavDialogCreationOptions {
  UInt16 version;
  NavDialogOptionFlags optionFlags;
  Point location;  // -1, -1: the system's place
  CFStringRef clientName;
  CFStringRef windowTitle;
  CFStringRef actionButtonLabel;
  CFStringRef cancelButtonLabel;
  CFStringRef saveFileName;
  CFStringRef message;
  UInt32 preferenceKey;
  CFArrayRef popupExtension;  // names of the client's type-menu entries
  WindowModality modality;
  WindowRef parentWindow;
  char reserved[16];
};

// A type list block: signature, reserved 0, count, then count Mac file types.
struct NavTypeList {
  OSType componentSignature;
  SInt16 reserved;
  SInt16 osTypeCount;
  OSType osType[1];
};
typedef Handle NavTypeListHandle;

struct NavMenuItemSpec {
  UInt16 version;
  OSType menuCreator;
  OSType menuType;
  Str255 menuItemName;
};

struct NavEventData {
  union {
    EventRecord* event;
    void* param;
  } eventDataParms;
  SInt16 itemHit;
};

struct NavCBRec {
  UInt16 version;
  NavDialogRef context;
  WindowRef window;
  Rect customRect;
  Rect previewRect;
  NavEventData eventData;
  NavUserAction userAction;
};
typedef NavCBRec* NavCBRecPtr;

struct NavFileOrFolderInfo {
  UInt16 version;
  Boolean isFolder;
  Boolean visible;
};

// The dialog's answer; the library copies it whole, so it keeps the system's 256 bytes.
struct NavReplyRecord {
  UInt16 version;
  Boolean validRecord;
  Boolean replacing;
  Boolean isStationery;
  Boolean translationNeeded;
  AEDescList selection;  // open: the chosen items; save: the chosen folder
  SInt16 keyScript;
  Handle fileTranslation;
  UInt32 reserved1;
  CFStringRef saveFileName;
  Boolean saveFileExtensionHidden;
  UInt8 reserved2;
  char reserved[198];
};
static_assert(sizeof(NavReplyRecord) == 256);

typedef void (*NavEventProcPtr)(NavEventCallbackMessage callBackSelector, NavCBRecPtr callBackParms, void* callBackUD);
typedef Boolean (*NavPreviewProcPtr)(NavCBRecPtr callBackParms, void* callBackUD);
typedef Boolean (*NavObjectFilterProcPtr)(AEDesc* theItem, void* info, void* callBackUD, NavFilterModes filterMode);
typedef NavEventProcPtr NavEventUPP;
typedef NavPreviewProcPtr NavPreviewUPP;
typedef NavObjectFilterProcPtr NavObjectFilterUPP;

inline NavEventUPP NewNavEventUPP(NavEventProcPtr proc) { return proc; }
inline NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr proc) { return proc; }

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);
// The dialog retains the option strings and the type-menu array; the type list is copied.
OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                                NavEventUPP inEventProc, NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc,
                                void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType inFileType, OSType inFileCreator,
                                NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog);
// Shows the dialog, lets the client customise it and asks the responder.
OSStatus NavDialogRun(NavDialogRef inDialog);
NavUserAction NavDialogGetUserAction(NavDialogRef inDialog);
WindowRef NavDialogGetWindow(NavDialogRef inDialog);
OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply);
OSErr NavDisposeReply(NavReplyRecord* reply);
void NavDialogDispose(NavDialogRef inDialog);
// Messages 8 (AEDesc* of a folder, 'fss ' or 'fsrf'), 15 (none), 18 (ControlRef), 21 (NavMenuItemSpec*).
OSErr NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms);
OSErr NavCompleteSave(const NavReplyRecord* reply, NavTranslationOptions howToTranslate);

namespace nav {

// The dialog as the scripted user sees it while it is up.
class ScriptedDialog {
public:
  explicit ScriptedDialog(NavDialogRef dialog) : fDialog(dialog) {}
  bool isSave() const;
  const NavDialogCreationOptions& options() const;
  std::u16string text(CFStringRef s) const;  // helper: a string's units
  std::vector<std::u16string> menuEntries() const;  // the client's type-menu entries
  std::vector<OSType> typeList() const;             // open dialog
  OSType fileType() const;                          // save dialog
  OSType fileCreator() const;
  bool hasObjectFilter() const;
  // The entry the client selected or the user chose ('extn' entries: type = index - 1).
  std::optional<NavMenuItemSpec> selectedMenuItem() const;
  std::optional<FSRef> location() const;  // set by the client
  WindowRef window() const;
  Rect customArea() const;
  std::vector<ControlRef> customControls() const;
  // Chooses the client's entry n (1-based) of the type menu, or any entry.
  void chooseMenuEntry(int n);
  void chooseMenuItem(const NavMenuItemSpec& item);
  // Clicks the client's n-th added control (a press and release through the input script,
  // handed to the event callback as a mouse-down). False when there is no such control.
  bool pressCustomControl(int n);
  // Whether the object filter shows the item (true without a filter).
  bool shows(const FSRef& item) const;
  // Whether the client has cancelled the dialog.
  bool cancelledByClient() const;

private:
  NavDialogRef fDialog;
};

struct Answer {
  enum Action { kCancel, kOpen, kSave } action = kCancel;
  std::vector<FSRef> items;  // open: the chosen items (items the filter hides are dropped)
  FSRef folder{};            // save: the folder
  std::u16string name;       // save: the name
  bool translationNeeded = false;
  bool extensionHidden = false;
  uint32_t pollsBeforeAnswer = 0;  // user-action queries that answer "none" first
};

using Responder = std::function<std::optional<Answer>(ScriptedDialog&)>;
// Installs the scripted user (an empty function removes it).
void SetResponder(Responder responder);
// The next `count` save dialogs fail to be made with `error`.
void FailNextPutDialogs(int count, OSStatus error = kNavMissingKindStringErr);
// What NavCompleteSave answers from now on, and how often it ran with which option.
void SetCompleteSaveResult(OSErr result);
int CompleteSaveCount();
NavTranslationOptions LastCompleteSaveOption();
// Dialogs made and not disposed.
int LiveDialogCount();
// Back to the start: no responder, no failures, counters 0.
void Reset();

}  // namespace nav
