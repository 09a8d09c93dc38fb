// Open and save dialogs as windows of the window server, answered by the scripted user.
#include "platform/mac/nav/Navigation.h"

#include <algorithm>
#include <cstring>

#include "platform/mac/MacTrace.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/wm/WindowServer.h"

struct OpaqueNavDialogRef {
  bool save = false;
  NavDialogCreationOptions options{};
  std::vector<OSType> types;
  OSType fileType = 0;
  OSType fileCreator = 0;
  NavEventUPP eventProc = nullptr;
  NavObjectFilterUPP filterProc = nullptr;
  void* clientData = nullptr;
  WindowRef window = nullptr;
  Rect customRect{};
  std::vector<ControlRef> controls;
  std::optional<FSRef> location;
  std::optional<NavMenuItemSpec> menuItem;
  bool clientCancelled = false;
  bool running = false;
  NavUserAction action = kNavUserActionNone;
  uint32_t pendingPolls = 0;
  nav::Answer answer;
};

namespace {

constexpr int16_t kDialogWidth = 560;
constexpr int16_t kBrowserHeight = 300;  // the custom area starts below the browser
constexpr int16_t kCustomLeft = 20;
constexpr int16_t kButtonsHeight = 60;

nav::Responder gResponder;
int gFailPutCount = 0;
OSStatus gFailPutError = kNavMissingKindStringErr;
OSErr gCompleteSaveResult = noErr;
int gCompleteSaveCount = 0;
NavTranslationOptions gLastCompleteSaveOption = 0;
int gLiveDialogs = 0;

void RetainOptions(NavDialogCreationOptions& o) {
  for (CFTypeRef s : {CFTypeRef(o.clientName), CFTypeRef(o.windowTitle), CFTypeRef(o.actionButtonLabel),
                      CFTypeRef(o.cancelButtonLabel), CFTypeRef(o.saveFileName), CFTypeRef(o.message),
                      CFTypeRef(o.popupExtension)})
    CFRetain(s);
}

void ReleaseOptions(NavDialogCreationOptions& o) {
  for (CFTypeRef s : {CFTypeRef(o.clientName), CFTypeRef(o.windowTitle), CFTypeRef(o.actionButtonLabel),
                      CFTypeRef(o.cancelButtonLabel), CFTypeRef(o.saveFileName), CFTypeRef(o.message),
                      CFTypeRef(o.popupExtension)})
    CFRelease(s);
}

NavDialogRef MakeDialog(const NavDialogCreationOptions* options, NavEventUPP eventProc, void* clientData) {
  auto* d = new OpaqueNavDialogRef;
  if (options != nullptr)
    d->options = *options;
  else
    NavGetDefaultDialogCreationOptions(&d->options);
  RetainOptions(d->options);
  d->eventProc = eventProc;
  d->clientData = clientData;
  ++gLiveDialogs;
  return d;
}

NavCBRec MakeParms(NavDialogRef d) {
  NavCBRec parms{};
  parms.context = d;
  parms.window = d->window;
  parms.customRect = d->customRect;
  return parms;
}

void Send(NavDialogRef d, NavEventCallbackMessage message, NavCBRec& parms) {
  if (d->eventProc != nullptr) d->eventProc(message, &parms, d->clientData);
}

void SendEvent(NavDialogRef d, EventRecord& event) {
  NavCBRec parms = MakeParms(d);
  parms.eventData.eventDataParms.event = &event;
  Send(d, kNavCBEvent, parms);
}

std::u16string Units(CFStringRef s) {
  std::u16string out(size_t(CFStringGetLength(s)), u'\0');
  if (!out.empty()) CFStringGetCharacters(s, {0, CFIndex(out.size())}, out.data());
  return out;
}

void OpenWindow(NavDialogRef d) {
  const NavDialogCreationOptions& o = d->options;
  bool sheet = o.modality == kWindowModalityWindowModal && o.parentWindow != nullptr;
  Rect content{100, 100, int16_t(100 + kBrowserHeight + kButtonsHeight), int16_t(100 + kDialogWidth)};
  if (!sheet && o.location.h >= 0 && o.location.v >= 0) {
    content = {o.location.v, o.location.h, int16_t(o.location.v + kBrowserHeight + kButtonsHeight),
               int16_t(o.location.h + kDialogWidth)};
  }
  CreateNewWindow(sheet ? kSheetWindowClass : kMovableModalWindowClass, 0, &content, &d->window);
  if (o.windowTitle != nullptr) {
    std::u16string t = Units(o.windowTitle);
    Str255 title{};
    for (char16_t u : t) {
      if (title[0] == 255) break;
      title[++title[0]] = u < 0x80 ? uint8_t(u) : uint8_t('?');
    }
    SetWTitle(d->window, title);
  }
  d->customRect = {kBrowserHeight, kCustomLeft, kBrowserHeight, kCustomLeft};
}

// The custom area the client asked for, and the window around it.
void Customize(NavDialogRef d) {
  NavCBRec parms = MakeParms(d);
  Send(d, kNavCBCustomize, parms);
  Rect r = parms.customRect;
  r.top = kBrowserHeight;
  r.left = kCustomLeft;
  r.bottom = std::clamp<int16_t>(r.bottom, r.top, kBrowserHeight + 400);
  r.right = std::clamp<int16_t>(r.right, r.left, kCustomLeft + 800);
  d->customRect = r;
  int16_t width = std::max<int16_t>(kDialogWidth, int16_t(r.right + kCustomLeft));
  SizeWindow(d->window, width, int16_t(r.bottom + kButtonsHeight), false);
}

}  // namespace

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions) {
  if (outOptions == nullptr) return paramErr;
  *outOptions = NavDialogCreationOptions{};
  outOptions->optionFlags = kNavDefaultNavDlogOptions;
  outOptions->location = {-1, -1};
  outOptions->modality = kWindowModalityAppModal;
  return noErr;
}

OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                                NavEventUPP inEventProc, NavPreviewUPP, NavObjectFilterUPP inFilterProc,
                                void* inClientData, NavDialogRef* outDialog) {
  if (outDialog == nullptr) return paramErr;
  *outDialog = nullptr;
  std::vector<OSType> types;
  if (inTypeList != nullptr && *inTypeList != nullptr) {
    Size size = GetHandleSize(inTypeList);
    if (size < Size(offsetof(NavTypeList, osType))) return paramErr;
    NavTypeList head;
    std::memcpy(&head, *inTypeList, offsetof(NavTypeList, osType));
    if (head.osTypeCount < 0 ||
        size < Size(offsetof(NavTypeList, osType) + size_t(head.osTypeCount) * sizeof(OSType)))
      return paramErr;
    types.resize(size_t(head.osTypeCount));
    if (!types.empty())
      std::memcpy(types.data(), *inTypeList + offsetof(NavTypeList, osType), types.size() * sizeof(OSType));
  }
  NavDialogRef d = MakeDialog(inOptions, inEventProc, inClientData);
  d->types = std::move(types);
  d->filterProc = inFilterProc;
  *outDialog = d;
  MacTrace("NavCreateGetFileDialog(%zu types)", d->types.size());
  return noErr;
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType inFileType, OSType inFileCreator,
                                NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog) {
  if (outDialog == nullptr) return paramErr;
  *outDialog = nullptr;
  if (gFailPutCount > 0) {
    --gFailPutCount;
    return gFailPutError;
  }
  NavDialogRef d = MakeDialog(inOptions, inEventProc, inClientData);
  d->save = true;
  d->fileType = inFileType;
  d->fileCreator = inFileCreator;
  *outDialog = d;
  MacTrace("NavCreatePutFileDialog");
  return noErr;
}

OSStatus NavDialogRun(NavDialogRef d) {
  if (d == nullptr || d->running || d->window != nullptr) return paramErr;
  d->running = true;
  OpenWindow(d);
  Customize(d);
  ShowWindow(d->window);
  SelectWindow(d->window);
  NavCBRec parms = MakeParms(d);
  Send(d, kNavCBStart, parms);
  parms = MakeParms(d);
  Send(d, kNavCBAdjustRect, parms);
  EventRecord update{updateEvt, WindowRefToID(d->window), TickCount(), {0, 0}, 0};
  SendEvent(d, update);

  std::optional<nav::Answer> answer;
  if (gResponder && !d->clientCancelled) {
    nav::ScriptedDialog view(d);
    answer = gResponder(view);
  }
  d->action = kNavUserActionCancel;
  if (!d->clientCancelled && answer.has_value()) {
    d->answer = *answer;
    d->pendingPolls = answer->pollsBeforeAnswer;
    if (answer->action == nav::Answer::kOpen && !d->save) {
      nav::ScriptedDialog view(d);
      auto& items = d->answer.items;
      items.erase(std::remove_if(items.begin(), items.end(), [&](const FSRef& r) { return !view.shows(r); }),
                  items.end());
      if (!(d->options.optionFlags & kNavAllowMultipleFiles) && items.size() > 1) items.resize(1);
      if (!items.empty()) d->action = kNavUserActionOpen;
    } else if (answer->action == nav::Answer::kSave && d->save && !answer->name.empty()) {
      d->action = kNavUserActionSaveAs;
    }
  }
  parms = MakeParms(d);
  parms.userAction = d->action;
  Send(d, kNavCBTerminate, parms);
  HideWindow(d->window);
  d->running = false;
  return noErr;
}

NavUserAction NavDialogGetUserAction(NavDialogRef d) {
  if (d == nullptr) return kNavUserActionNone;
  if (d->pendingPolls > 0) {
    --d->pendingPolls;
    return kNavUserActionNone;
  }
  return d->action;
}

WindowRef NavDialogGetWindow(NavDialogRef d) { return d == nullptr ? nullptr : d->window; }

OSStatus NavDialogGetReply(NavDialogRef d, NavReplyRecord* outReply) {
  if (outReply == nullptr) return paramErr;
  std::memset(outReply, 0, sizeof *outReply);
  AEInitializeDesc(&outReply->selection);
  if (d == nullptr) return paramErr;
  if (d->action == kNavUserActionCancel) return userCanceledErr;
  if (d->action != kNavUserActionOpen && d->action != kNavUserActionSaveAs) return paramErr;
  AECreateList(nullptr, 0, false, &outReply->selection);
  if (d->action == kNavUserActionOpen) {
    for (const FSRef& r : d->answer.items) AEPutPtr(&outReply->selection, 0, typeFSRef, &r, sizeof r);
  } else {
    const nav::Answer& a = d->answer;
    AEPutPtr(&outReply->selection, 0, typeFSRef, &a.folder, sizeof a.folder);
    outReply->saveFileName = CFStringCreateWithCharacters(kCFAllocatorDefault, a.name.data(), CFIndex(a.name.size()));
    FSRef existing;
    outReply->replacing = FSMakeFSRefUnicode(&a.folder, UniCharCount(a.name.size()), a.name.data(), 0, &existing) == noErr;
    outReply->translationNeeded = a.translationNeeded;
    outReply->saveFileExtensionHidden = a.extensionHidden;
  }
  outReply->validRecord = true;
  return noErr;
}

OSErr NavDisposeReply(NavReplyRecord* reply) {
  if (reply == nullptr) return paramErr;
  AEDisposeDesc(&reply->selection);
  CFRelease(reply->saveFileName);
  reply->saveFileName = nullptr;
  reply->validRecord = false;
  return noErr;
}

void NavDialogDispose(NavDialogRef d) {
  if (d == nullptr) return;
  for (ControlRef c : d->controls) DisposeControl(c);
  if (d->window != nullptr) DisposeWindow(d->window);
  ReleaseOptions(d->options);
  delete d;
  --gLiveDialogs;
}

OSErr NavCustomControl(NavDialogRef d, NavCustomControlMessage selector, void* parms) {
  if (d == nullptr) return paramErr;
  switch (selector) {
    case kNavCtlSetLocation: {
      auto* desc = static_cast<AEDesc*>(parms);
      if (desc == nullptr) return paramErr;
      FSRef ref;
      if (desc->descriptorType == typeFSS) {
        FSSpec spec{};
        if (AEGetDescDataSize(desc) < Size(sizeof spec)) return paramErr;
        AEGetDescData(desc, &spec, sizeof spec);
        if (OSErr err = FSpMakeFSRef(&spec, &ref); err != noErr) return err;
      } else if (desc->descriptorType == typeFSRef && AEGetDescDataSize(desc) == Size(sizeof ref)) {
        AEGetDescData(desc, &ref, sizeof ref);
      } else {
        return paramErr;
      }
      d->location = ref;
      return noErr;
    }
    case kNavCtlCancel:
      d->clientCancelled = true;
      return noErr;
    case kNavCtlAddControl: {
      auto control = static_cast<ControlRef>(parms);
      if (control == nullptr || GetControlOwner(control) != d->window) return paramErr;
      d->controls.push_back(control);
      return noErr;
    }
    case kNavCtlSelectCustomType: {
      auto* item = static_cast<NavMenuItemSpec*>(parms);
      if (item == nullptr) return paramErr;
      d->menuItem = *item;
      return noErr;
    }
    default:
      return kNavInvalidCustomControlMessageErr;
  }
}

OSErr NavCompleteSave(const NavReplyRecord* reply, NavTranslationOptions howToTranslate) {
  if (reply == nullptr || !reply->validRecord) return paramErr;
  ++gCompleteSaveCount;
  gLastCompleteSaveOption = howToTranslate;
  return gCompleteSaveResult;
}

namespace nav {

bool ScriptedDialog::isSave() const { return fDialog->save; }
const NavDialogCreationOptions& ScriptedDialog::options() const { return fDialog->options; }
std::u16string ScriptedDialog::text(CFStringRef s) const { return Units(s); }

std::vector<std::u16string> ScriptedDialog::menuEntries() const {
  std::vector<std::u16string> out;
  CFArrayRef a = fDialog->options.popupExtension;
  for (CFIndex i = 0; i < CFArrayGetCount(a); ++i)
    out.push_back(Units(static_cast<CFStringRef>(CFArrayGetValueAtIndex(a, i))));
  return out;
}

std::vector<OSType> ScriptedDialog::typeList() const { return fDialog->types; }
OSType ScriptedDialog::fileType() const { return fDialog->fileType; }
OSType ScriptedDialog::fileCreator() const { return fDialog->fileCreator; }
bool ScriptedDialog::hasObjectFilter() const { return fDialog->filterProc != nullptr; }
std::optional<NavMenuItemSpec> ScriptedDialog::selectedMenuItem() const { return fDialog->menuItem; }
std::optional<FSRef> ScriptedDialog::location() const { return fDialog->location; }
WindowRef ScriptedDialog::window() const { return fDialog->window; }
Rect ScriptedDialog::customArea() const { return fDialog->customRect; }
std::vector<ControlRef> ScriptedDialog::customControls() const { return fDialog->controls; }
bool ScriptedDialog::cancelledByClient() const { return fDialog->clientCancelled; }

void ScriptedDialog::chooseMenuEntry(int n) {
  NavMenuItemSpec item{};
  item.menuCreator = MacFourCC("extn");
  item.menuType = OSType(n - 1);
  std::vector<std::u16string> entries = menuEntries();
  if (n >= 1 && size_t(n) <= entries.size()) {
    for (char16_t u : entries[size_t(n) - 1]) {
      if (item.menuItemName[0] == 255) break;
      item.menuItemName[++item.menuItemName[0]] = u < 0x80 ? uint8_t(u) : uint8_t('?');
    }
  }
  chooseMenuItem(item);
}

void ScriptedDialog::chooseMenuItem(const NavMenuItemSpec& item) {
  fDialog->menuItem = item;
  NavMenuItemSpec copy = item;
  NavCBRec parms = MakeParms(fDialog);
  parms.eventData.eventDataParms.param = &copy;
  Send(fDialog, kNavCBPopupMenuSelect, parms);
}

bool ScriptedDialog::pressCustomControl(int n) {
  if (n < 1 || size_t(n) > fDialog->controls.size()) return false;
  ControlRef control = fDialog->controls[size_t(n) - 1];
  Rect bounds{}, content{};
  GetControlBounds(control, &bounds);
  GetWindowBounds(fDialog->window, kWindowContentRgn, &content);
  int32_t h = content.left + (bounds.left + bounds.right) / 2;
  int32_t v = content.top + (bounds.top + bounds.bottom) / 2;
  FlushEvents(mDownMask | mUpMask, 0);
  wm::InputScript script;
  script.press(h, v).release();
  wm::WindowServer::shared().runScript(script);
  EventRecord event{};
  bool got = false;
  for (int i = 0; i < 10 && !(got = GetNextEvent(mDownMask, &event)); ++i) {
  }
  if (!got) return false;
  SendEvent(fDialog, event);
  return true;
}

bool ScriptedDialog::shows(const FSRef& item) const {
  if (fDialog->filterProc == nullptr) return true;
  FSCatalogInfo info{};
  NavFileOrFolderInfo itemInfo{};
  if (FSGetCatalogInfo(&item, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr)
    itemInfo.isFolder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
  itemInfo.visible = true;
  AEDesc desc;
  AECreateDesc(typeFSRef, &item, sizeof item, &desc);
  bool shown = fDialog->filterProc(&desc, &itemInfo, fDialog->clientData, kNavFilteringBrowserList);
  AEDisposeDesc(&desc);
  return shown;
}

void SetResponder(Responder responder) { gResponder = std::move(responder); }

void FailNextPutDialogs(int count, OSStatus error) {
  gFailPutCount = std::max(count, 0);
  gFailPutError = error;
}

void SetCompleteSaveResult(OSErr result) { gCompleteSaveResult = result; }
int CompleteSaveCount() { return gCompleteSaveCount; }
NavTranslationOptions LastCompleteSaveOption() { return gLastCompleteSaveOption; }
int LiveDialogCount() { return gLiveDialogs; }

void Reset() {
  gResponder = nullptr;
  gFailPutCount = 0;
  gFailPutError = kNavMissingKindStringErr;
  gCompleteSaveResult = noErr;
  gCompleteSaveCount = 0;
  gLastCompleteSaveOption = 0;
}

}  // namespace nav
