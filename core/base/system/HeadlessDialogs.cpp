// Headless dialog runtime: the dialog and dialog-context stand-ins over the window server.
#include "core/base/system/HeadlessDialogs.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/system/ZkDialog.h"
#include "core/base/text-conversion/PStringText.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/ui/VAlert.h"
#include "platform/wm/WindowServer.h"

namespace oldmosa {

namespace {

enum class EObjectKind { kAcceptButton, kCancelButton, kCheckBox };

struct FormObject {
  const char* name;
  EObjectKind kind;
  Rect bounds;  // window-local
};

struct FormDescription {
  const char* name;
  std::vector<const char*> shownTexts;  // variables whose texts the user reads
  const char* entry;                    // the entry's variable, or null
  std::vector<FormObject> objects;
};

constexpr int16_t kWidth = 400;
constexpr int16_t kHeight = 160;
constexpr Rect kOkBounds = {120, 300, 140, 380};
constexpr Rect kCancelBounds = {120, 210, 140, 290};
constexpr Rect kCheckBounds = {120, 20, 136, 180};

std::vector<FormObject> ErrorButtons() {
  return {{"bContinue", EObjectKind::kAcceptButton, kOkBounds},
          {"bAbort", EObjectKind::kCancelButton, kCancelBounds},
          {"bTrace", EObjectKind::kAcceptButton, {120, 120, 140, 200}},
          {"bEdit", EObjectKind::kAcceptButton, {120, 20, 140, 100}},
          {"bDebug", EObjectKind::kAcceptButton, {90, 20, 110, 100}}};
}

const std::vector<FormDescription>& Forms() {
  static const std::vector<FormDescription> forms = {
      {"attention", {"mess0", "mess1"}, nullptr,
       {{"bOK", EObjectKind::kAcceptButton, kOkBounds}, {"bNoMore", EObjectKind::kCheckBox, kCheckBounds}}},
      {"areyousur", {"mess0"}, nullptr,
       {{"bOK", EObjectKind::kAcceptButton, kOkBounds}, {"bCancel", EObjectKind::kCancelButton, kCancelBounds}}},
      {"Ask2", {"mess0"}, "Ent0",
       {{"bOK", EObjectKind::kAcceptButton, kOkBounds}, {"bCancel", EObjectKind::kCancelButton, kCancelBounds}}},
      {"os_request", {"os_title", "os_comment"}, "os_request",
       {{"bOK", EObjectKind::kAcceptButton, kOkBounds}, {"bCancel", EObjectKind::kCancelButton, kCancelBounds}}},
      {"NoIconQuickAlert", {"mess0"}, nullptr, {{"bOK", EObjectKind::kAcceptButton, kOkBounds}}},
      {"daccord", {"mess0"}, nullptr,
       {{"bOK", EObjectKind::kAcceptButton, kOkBounds}, {"bCancel", EObjectKind::kCancelButton, kCancelBounds}}},
      // The run-time error dialogs: Return continues, Escape aborts.
      {"ErrorRuntime", {"Mess1", "Mess2"}, nullptr, ErrorButtons()},
      {"s_mess", {"Mess1", "Mess2"}, nullptr, ErrorButtons()},
  };
  return forms;
}

const FormDescription* FindForm(const std::string& name) {
  for (const FormDescription& form : Forms())
    if (name == form.name) return &form;
  return nullptr;
}

// The content rectangle of every headless dialog: centred on the main screen.
Rect ContentBounds() {
  const wm::Screen& screen = wm::WindowServer::shared().mainScreen();
  int32_t left = screen.frame.left + (screen.frame.right - screen.frame.left - kWidth) / 2;
  int32_t top = screen.frame.top + (screen.frame.bottom - screen.frame.top - kHeight) / 3;
  return Rect{int16_t(top), int16_t(left), int16_t(top + kHeight), int16_t(left + kWidth)};
}

// One open form: its variables, objects and window, and the modal steps that run it.
class HeadlessForm {
 public:
  explicit HeadlessForm(const FormDescription& form) : fForm(form) {
    for (const FormObject& object : form.objects) fObjects.push_back({object, true, true});
  }
  ~HeadlessForm() { CloseWindow(); }

  const FormDescription& Description() const { return fForm; }
  void SetText(const std::string& name, const mosa::VString& text) { fTexts[name] = text; }
  mosa::VString GetText(const std::string& name) const {
    auto found = fTexts.find(name);
    return found == fTexts.end() ? mosa::VString() : found->second;
  }
  void SetLong(const std::string& name, int32_t value) { fLongs[name] = value; }
  int32_t GetLong(const std::string& name) const {
    auto found = fLongs.find(name);
    return found == fLongs.end() ? 0 : found->second;
  }
  void SetVisible(const std::string& name, bool visible) {
    for (Object& object : fObjects)
      if (name == object.object.name) object.visible = visible;
  }
  bool GetEnabled(const std::string& name, bool* enabled) const {
    for (const Object& object : fObjects)
      if (name == object.object.name) {
        if (enabled != nullptr) *enabled = object.enabled;
        return true;
      }
    return false;
  }
  void SetEnabled(const std::string& name, bool enabled) {
    for (Object& object : fObjects)
      if (name == object.object.name) object.enabled = enabled;
  }
  void SetTitle(const mosa::VString& title) {
    fTitle = title;
    if (fWindow == nullptr) return;
    uint8_t pascal[256];
    VStringToPString(title, pascal, 255);
    SetWTitle(fWindow, pascal);
  }

  WindowRef GetWindow() const { return fWindow; }
  void OpenWindow(WindowRef parent, bool modeless = false) {
    if (fWindow != nullptr) return;
    Rect content = ContentBounds();
    CreateNewWindow(modeless ? kDocumentWindowClass : kMovableModalWindowClass, kWindowNoAttributes, &content,
                    &fWindow);
    if (!fTitle.IsEmpty()) SetTitle(fTitle);
    ShowWindow(fWindow);
    SelectWindow(fWindow);
  }
  void CloseWindow() {
    if (fWindow == nullptr) return;
    DisposeWindow(fWindow);
    fWindow = nullptr;
  }
  bool IsOpen() const { return fWindow != nullptr; }

  // One step of the user. True when the dialog ended; hit receives the name of a hit object.
  bool Step(std::string& hit, bool& cancelled) {
    hit.clear();
    if (fWindow == nullptr) {  // nothing to answer: ends as cancelled
      cancelled = true;
      return true;
    }
    if (!fShown) LogShownTexts();
    EventRecord event{};
    if (!WaitNextEvent(mDownMask | mUpMask | keyDownMask | autoKeyMask, &event, 0, nullptr)) {
      // The window server sends the cancel itself; this covers a front window that is not ours.
      if (wm::WindowServer::shared().scriptExhausted()) return Hit(CancelObject(), hit, cancelled);
      return false;
    }
    return HandleEvent(event, hit, cancelled);
  }
  // One given event; true when it ended the dialog.
  bool HandleEvent(const EventRecord& event, std::string& hit, bool& cancelled) {
    hit.clear();
    if (fWindow == nullptr) {
      cancelled = true;
      return true;
    }
    if (event.what == mouseUp) return false;
    if (event.what == mouseDown) {
      WindowRef window = nullptr;
      if (FindWindow(event.where, &window) != inContent || window != fWindow) return false;
      Rect content;
      GetWindowBounds(fWindow, kWindowContentRgn, &content);
      Point local{int16_t(event.where.v - content.top), int16_t(event.where.h - content.left)};
      for (const Object& object : fObjects)
        if (object.visible && object.enabled && PtInRect(local, &object.object.bounds))
          return Hit(&object.object, hit, cancelled);
      return false;
    }
    uint8_t c = uint8_t(event.message & charCodeMask);
    if (c == 0x0D || c == 0x03) return Hit(AcceptObject(), hit, cancelled);
    if (c == 0x1B || (c == '.' && (event.modifiers & cmdKey))) return Hit(CancelObject(), hit, cancelled);
    if (event.modifiers & cmdKey) return false;
    if (fForm.entry == nullptr) return false;
    mosa::VString& entry = fTexts[fForm.entry];
    if (c == 0x08) {
      if (entry.GetLength() > 0) entry.Truncate(entry.GetLength() - 1);
    } else if (c >= 0x20 && c != 0x7F) {
      entry.AppendString(MacBytesToVString(&c, 1));
    }
    return false;
  }

 private:
  struct Object {
    FormObject object;
    bool visible;
    bool enabled;
  };

  // The user reads the texts once the dialog runs: they go to the log (the entry's text never does).
  void LogShownTexts() {
    fShown = true;
    std::string line = std::string("dialog \"") + fForm.name + "\"";
    if (!fTitle.IsEmpty()) line += " [" + fTitle.ToUTF8() + "]";
    for (const char* name : fForm.shownTexts) {
      mosa::VString text = GetText(name);
      if (!text.IsEmpty()) line += ": " + text.ToUTF8();
    }
    mosa::VAlert::Log(line);
  }
  const FormObject* AcceptObject() const { return FindKind(EObjectKind::kAcceptButton); }
  // Without a cancel button, Escape answers the only button.
  const FormObject* CancelObject() const {
    const FormObject* cancel = FindKind(EObjectKind::kCancelButton);
    return cancel != nullptr ? cancel : AcceptObject();
  }
  const FormObject* FindKind(EObjectKind kind) const {
    for (const Object& object : fObjects)
      if (object.object.kind == kind) return &object.object;
    return nullptr;
  }
  bool Hit(const FormObject* object, std::string& hit, bool& cancelled) {
    if (object == nullptr) return false;
    hit = object->name;
    if (object->kind == EObjectKind::kCheckBox) {
      fLongs[object->name] = fLongs[object->name] != 0 ? 0 : 1;
      return false;
    }
    cancelled = object->kind == EObjectKind::kCancelButton;
    return true;
  }

  const FormDescription& fForm;
  std::vector<Object> fObjects;
  std::map<std::string, mosa::VString> fTexts;
  std::map<std::string, int32_t> fLongs;
  mosa::VString fTitle;
  WindowRef fWindow = nullptr;
  bool fShown = false;
};

// Button fitting over the headless form's objects.
class HeadlessFormContext : public VZkFormContext {
 public:
  int32_t FitButtonToTitle(const mosa::VString& name, const mosa::VString* title, int32_t shift) override {
    Rect& bounds = fBounds[name.ToUTF8()];
    if (bounds.right == 0 && bounds.left == 0) {
      if (const FormObject* object = Find(name.ToUTF8())) bounds = object->bounds;
    }
    int16_t oldLeft = bounds.left;
    if (title != nullptr && !title->IsEmpty()) {
      fTitles[name.ToUTF8()] = *title;
      std::u16string units(title->View());
      int32_t wanted = wm::WindowServer::shared().textWidth(units) + 30;
      if (bounds.right - bounds.left < wanted) bounds.left = int16_t(bounds.right - wanted);
    }
    bounds.left = int16_t(bounds.left + shift);
    bounds.right = int16_t(bounds.right + shift);
    return bounds.left - oldLeft;
  }
  void SetForm(const FormDescription* form) { fForm = form; }
  bool GetBounds(const std::string& name, Rect* bounds) const {
    auto found = fBounds.find(name);
    if (found == fBounds.end()) return false;
    *bounds = found->second;
    return true;
  }
  mosa::VString GetTitle(const std::string& name) const {
    auto found = fTitles.find(name);
    return found == fTitles.end() ? mosa::VString() : found->second;
  }

 private:
  const FormObject* Find(const std::string& name) const {
    if (fForm == nullptr) return nullptr;
    for (const FormObject& object : fForm->objects)
      if (name == object.name) return &object;
    return nullptr;
  }
  const FormDescription* fForm = nullptr;
  std::map<std::string, Rect> fBounds;
  std::map<std::string, mosa::VString> fTitles;
};

// The form context of a dialog run by the language runtime's dialog contexts over a form of
// this table: the variables live in the dialog's process, reached through the installed runtime.
class HeadlessFormSeam : public HeadlessFormContext {
 public:
  bool LoadForm(VZkDatabase*, const mosa::VString& name, mosa::VString& formName) override {
    const FormDescription* form = FindForm(name.ToUTF8());
    if (form == nullptr) return false;
    fForm = form;
    SetForm(form);
    fObjects.clear();
    for (const FormObject& object : form->objects) fObjects.push_back({&object, true, true});
    formName = name;
    return true;
  }
  bool HasForm() const override { return fForm != nullptr; }
  void GetFormSize(int16_t& width, int16_t& height) const override {
    width = kWidth;
    height = kHeight;
  }
  bool IsWidthFixed() const override { return true; }
  bool IsHeightFixed() const override { return true; }
  void* FindObject(const mosa::VString& name, bool) override {
    for (Object& object : fObjects)
      if (name.ToUTF8() == object.object->name) return &object;
    return nullptr;
  }
  void SetObjectsVisible(const mosa::VString& name, bool, bool visible) override {
    for (Object& object : fObjects)
      if (name.ToUTF8() == object.object->name) object.visible = visible;
  }
  bool IsObjectVisible(const mosa::VString& name, bool) override {
    for (Object& object : fObjects)
      if (name.ToUTF8() == object.object->name) return object.visible;
    return false;
  }
  void SetObjectsEnabled(const mosa::VString& name, bool, bool enabled) override {
    for (Object& object : fObjects)
      if (name.ToUTF8() == object.object->name) object.enabled = enabled;
  }
  bool DispatchWindowEvent(const EventRecord& event) override {
    if (fForm == nullptr || window == nullptr) return false;
    if (!fShown) LogShownTexts();
    if (event.what == mouseDown) {
      WindowRef hitWindow = nullptr;
      if (FindWindow(event.where, &hitWindow) != inContent || hitWindow != window) return false;
      Rect content;
      GetWindowBounds(window, kWindowContentRgn, &content);
      Point local{int16_t(event.where.v - content.top), int16_t(event.where.h - content.left)};
      for (const Object& object : fObjects)
        if (object.visible && object.enabled && PtInRect(local, &object.object->bounds)) Hit(object.object);
      return true;
    }
    if (event.what != keyDown && event.what != autoKey) return true;
    uint8_t c = uint8_t(event.message & charCodeMask);
    if (c == 0x0D || c == 0x03) {
      Hit(FindKind(EObjectKind::kAcceptButton));
    } else if (c == 0x1B || (c == '.' && (event.modifiers & cmdKey))) {
      const FormObject* cancel = FindKind(EObjectKind::kCancelButton);
      Hit(cancel != nullptr ? cancel : FindKind(EObjectKind::kAcceptButton));
    } else if (!(event.modifiers & cmdKey) && fForm->entry != nullptr) {
      IDialogContextRuntime& runtime = GetDialogContextRuntime();
      uint8_t text[256];
      runtime.GetDialogStringVariable(dialogContext, fForm->entry, text);
      std::string bytes = PStringBytes(text);
      if (c == 0x08) {
        if (!bytes.empty()) bytes.pop_back();
      } else if (c >= 0x20 && c != 0x7F && bytes.size() < 255) {
        bytes.push_back(char(c));
      }
      SetPString(text, bytes, 255);
      runtime.SetDialogStringVariable(dialogContext, fForm->entry, text);
    }
    return true;
  }

 private:
  struct Object {
    const FormObject* object;
    bool visible;
    bool enabled;
  };
  const FormObject* FindKind(EObjectKind kind) const {
    for (const Object& object : fObjects)
      if (object.object->kind == kind) return object.object;
    return nullptr;
  }
  void Hit(const FormObject* object) {
    if (object == nullptr) return;
    SetPString(hitName, object->name, 31);
    if (object->kind == EObjectKind::kCheckBox) {
      IDialogContextRuntime& runtime = GetDialogContextRuntime();
      runtime.SetDialogLongVariable(dialogContext, object->name,
                                    runtime.GetDialogLongVariable(dialogContext, object->name) != 0 ? 0 : 1);
      return;
    }
    done = true;
    accepted = object->kind != EObjectKind::kCancelButton;
  }
  void LogShownTexts() {
    fShown = true;
    std::string line = std::string("dialog \"") + fForm->name + "\"";
    uint8_t title[256];
    GetWTitle(window, title);
    if (title[0] != 0) line += " [" + PStringToVString(title).ToUTF8() + "]";
    IDialogContextRuntime& runtime = GetDialogContextRuntime();
    for (const char* name : fForm->shownTexts) {
      uint8_t text[256];
      runtime.GetDialogStringVariable(dialogContext, name, text);
      if (text[0] != 0) line += ": " + PStringToVString(text).ToUTF8();
    }
    mosa::VAlert::Log(line);
  }

  const FormDescription* fForm = nullptr;
  std::vector<Object> fObjects;
  bool fShown = false;
};

class HeadlessZkDialog : public VZkDialog {
 public:
  HeadlessZkDialog(const FormDescription& form, IZkDialogDelegate* delegate) : fForm(form), fDelegate(delegate) {
    fContext.SetForm(&form);
  }
  void SetTextVariable(const mosa::VString& name, const mosa::VString& text, int32_t) override {
    fForm.SetText(name.ToUTF8(), text);
  }
  void GetTextVariable(const mosa::VString& name, mosa::VString& text, int32_t) override {
    text = fForm.GetText(name.ToUTF8());
  }
  void SetLongVariable(const mosa::VString& name, int32_t value) override { fForm.SetLong(name.ToUTF8(), value); }
  int32_t GetLongVariable(const mosa::VString& name) override { return fForm.GetLong(name.ToUTF8()); }
  void SetObjectVisible(const mosa::VString& name, int32_t, bool visible) override {
    fForm.SetVisible(name.ToUTF8(), visible);
  }
  void OpenWithStyle(int32_t, WindowRef parent, int32_t, int32_t) override {
    if (fForm.IsOpen()) return;
    fForm.OpenWindow(parent);
    if (fDelegate != nullptr) fDelegate->DialogOpened(this);
  }
  void RunModal() override {
    if (!fForm.IsOpen()) OpenWithStyle(1, nullptr, 0, 0);
    fEnded = false;
    std::string hit;
    bool cancelled = false;
    for (;;) {
      bool ended = fForm.Step(hit, cancelled);
      if (!hit.empty() && fDelegate != nullptr) fDelegate->ObjectHit(this, nullptr, mosa::VString(hit.c_str()));
      if (ended) break;
    }
    fEnded = true;
    fAccepted = !cancelled;
  }
  bool IsCancelled() const override { return fEnded && !fAccepted; }
  void SetTitle(const mosa::VString& title) override { fForm.SetTitle(title); }
  VZkFormContext* GetFormContext() override { return &fContext; }
  void Close(int32_t) override { fForm.CloseWindow(); }

 private:
  HeadlessForm fForm;
  HeadlessFormContext fContext;
  IZkDialogDelegate* fDelegate;
  bool fEnded = false;
  bool fAccepted = false;
};

VZkDialog* NewHeadlessDialog(VZkDatabase*, const mosa::VString& formName, IZkDialogDelegate* delegate) {
  const FormDescription* form = FindForm(formName.ToUTF8());
  if (form == nullptr) return nullptr;
  auto* dialog = new HeadlessZkDialog(*form, delegate);
  if (delegate != nullptr) delegate->DialogCreated(dialog);
  return dialog;
}

ZkDialogFactory gFactory = nullptr;

// ---- Dialog contexts

class HeadlessDialogContext : public VDialogContext {
 public:
  explicit HeadlessDialogContext(WindowRef parent) : fParent(parent) {}
  ~HeadlessDialogContext() override;
  WindowRef fParent;
  DialogFormEventFilter fFilter;
  int32_t fUpdateDepth = 0;
  bool fCancelMark = false;
  bool fCloseMark = false;
  std::map<std::string, mosa::VString> fVariables;
  std::map<std::string, bool> fVisible;
  std::map<std::string, bool> fEnabled;
  std::unique_ptr<HeadlessForm> fForm;
};

// The event procedures of the open modeless dialogs' windows.
std::map<WindowRef, ModelessDialogEventHandler>& DialogHandlers() {
  static std::map<WindowRef, ModelessDialogEventHandler> handlers;
  return handlers;
}

HeadlessDialogContext::~HeadlessDialogContext() {
  if (fForm && fForm->GetWindow() != nullptr) DialogHandlers().erase(fForm->GetWindow());
}

class HeadlessDialogContextRuntime : public IDialogContextRuntime {
 public:
  VDialogContext* NewDialogContext(WindowRef parent) override { return new HeadlessDialogContext(parent); }
  void SetDialogTextVariable(VDialogContext* record, const char* name, const mosa::VString& text) override {
    HeadlessDialogContext* context = Headless(record);
    if (context == nullptr || name == nullptr) return;
    context->fVariables[name] = text;
    if (context->fForm) context->fForm->SetText(name, text);
  }
  void SetDialogStringVariable(VDialogContext* context, const char* name, const uint8_t* text) override {
    if (text == nullptr) return;
    SetDialogTextVariable(context, name, PStringToVString(text));
  }
  void GetDialogStringVariable(VDialogContext* record, const char* name, uint8_t* text) override {
    HeadlessDialogContext* context = Headless(record);
    if (text == nullptr) return;
    text[0] = 0;
    if (context == nullptr || name == nullptr) return;
    mosa::VString value;
    if (context->fForm) {
      value = context->fForm->GetText(name);
    } else {
      auto found = context->fVariables.find(name);
      if (found == context->fVariables.end()) return;
      value = found->second;
    }
    VStringToPString(value, text, 255);
  }
  bool OpenDialogWindow(VDialogContext* record, const char* formName) override {
    return OpenDialogWindow(record, formName, Rect{}, 1, 5, 0);
  }
  bool OpenDialogWindow(VDialogContext* record, const char* formName, const Rect&, int16_t, int16_t,
                        int32_t options) override {
    HeadlessDialogContext* context = Headless(record);
    if (context == nullptr || formName == nullptr || context->fForm) return false;
    const FormDescription* form = FindForm(formName);
    if (form == nullptr) return false;
    context->fForm = std::make_unique<HeadlessForm>(*form);
    for (const auto& [name, text] : context->fVariables) context->fForm->SetText(name, text);
    for (const auto& [name, visible] : context->fVisible) context->fForm->SetVisible(name, visible);
    for (const auto& [name, enabled] : context->fEnabled) context->fForm->SetEnabled(name, enabled);
    context->fForm->OpenWindow(context->fParent, (options & 4) != 0);
    return true;
  }
  bool RunModalDialogStep(VDialogContext* record, uint8_t* hitName, int16_t* cancelled,
                          const DialogFormEventFilter& filter) override {
    if (HeadlessDialogContext* context = Headless(record)) context->fFilter = filter;
    return RunModalDialogStep(record, hitName, cancelled);
  }
  void HandleDialogEvent(VDialogContext* record, const EventRecord& event, uint8_t* hitName, bool* hit,
                         const DialogFormEventFilter& filter) override {
    HeadlessDialogContext* context = Headless(record);
    if (hitName != nullptr) hitName[0] = 0;
    if (hit != nullptr) *hit = false;
    if (context == nullptr || !context->fForm) return;
    context->fFilter = filter;
    std::string name;
    bool cancelled = false;
    if (context->fForm->HandleEvent(event, name, cancelled)) {
      context->fCloseMark = true;
      context->fCancelMark = cancelled;
    }
    if (hitName != nullptr) SetPString(hitName, name, 255);
    if (hit != nullptr) *hit = !name.empty();
  }
  void RegisterDialogContext(VDialogContext* record, ModelessDialogEventHandler handler) override {
    HeadlessDialogContext* context = Headless(record);
    if (context != nullptr && context->fForm && context->fForm->GetWindow() != nullptr)
      DialogHandlers()[context->fForm->GetWindow()] = std::move(handler);
  }
  bool DispatchDialogWindowEvent(WindowRef window, const EventRecord& event) override {
    auto found = DialogHandlers().find(window);
    if (found == DialogHandlers().end()) return false;
    ModelessDialogEventHandler handler = found->second;  // the handler may close the dialog
    return handler(event);
  }
  WindowRef GetDialogWindow(VDialogContext* record) override {
    HeadlessDialogContext* context = Headless(record);
    return context != nullptr && context->fForm ? context->fForm->GetWindow() : nullptr;
  }
  void BeginDialogUpdate(VDialogContext* record) override {
    if (HeadlessDialogContext* context = Headless(record)) ++context->fUpdateDepth;
  }
  void EndDialogUpdate(VDialogContext* record) override {
    HeadlessDialogContext* context = Headless(record);
    if (context == nullptr || context->fUpdateDepth == 0) return;
    if (--context->fUpdateDepth == 0) SendDialogFormEvent(record, 32);
  }
  // The form's events go through the filter of the step or event being handled.
  void SendDialogFormEvent(VDialogContext* record, int32_t event) override {
    HeadlessDialogContext* context = Headless(record);
    if (context != nullptr && context->fFilter) context->fFilter(nullptr, nullptr, event, 0);
  }
  bool GetDialogCancelMark(VDialogContext* record) override {
    HeadlessDialogContext* context = Headless(record);
    return context != nullptr && context->fCancelMark;
  }
  void SetDialogCancelMark(VDialogContext* record, bool mark) override {
    if (HeadlessDialogContext* context = Headless(record)) context->fCancelMark = mark;
  }
  bool GetDialogCloseMark(VDialogContext* record) override {
    HeadlessDialogContext* context = Headless(record);
    return context != nullptr && context->fCloseMark;
  }
  void SetDialogCloseMark(VDialogContext* record, bool mark) override {
    if (HeadlessDialogContext* context = Headless(record)) context->fCloseMark = mark;
  }
  bool GetDialogObjectEnabled(VDialogContext* record, const char* object, bool* enabled) override {
    HeadlessDialogContext* context = Headless(record);
    if (context == nullptr || object == nullptr || !context->fForm) return false;
    return context->fForm->GetEnabled(object, enabled);
  }
  bool RunModalDialogStep(VDialogContext* record, uint8_t* hitName, int16_t* cancelled) override {
    HeadlessDialogContext* context = Headless(record);
    if (hitName != nullptr) hitName[0] = 0;
    std::string hit;
    bool wasCancelled = true;
    bool ended = context == nullptr || !context->fForm ? true : context->fForm->Step(hit, wasCancelled);
    if (hitName != nullptr) SetPString(hitName, hit, 255);
    if (ended && cancelled != nullptr) *cancelled = wasCancelled ? 1 : 0;
    return ended;
  }
  void DisposeDialogContext(VDialogContext* context) override { delete context; }
  int32_t GetDialogLongVariable(VDialogContext* record, const char* name) override {
    HeadlessDialogContext* context = Headless(record);
    if (context == nullptr || name == nullptr || !context->fForm) return 0;
    return context->fForm->GetLong(name);
  }
  void SetDialogObjectEnabled(VDialogContext* record, const char* object, bool enabled) override {
    HeadlessDialogContext* context = Headless(record);
    if (context == nullptr || object == nullptr) return;
    context->fEnabled[object] = enabled;
    if (context->fForm) context->fForm->SetEnabled(object, enabled);
  }
  void SetDialogObjectVisible(VDialogContext* record, const char* object, bool visible) override {
    HeadlessDialogContext* context = Headless(record);
    if (context == nullptr || object == nullptr) return;
    context->fVisible[object] = visible;
    if (context->fForm) context->fForm->SetVisible(object, visible);
  }

 private:
  static HeadlessDialogContext* Headless(VDialogContext* context) {
    return dynamic_cast<HeadlessDialogContext*>(context);
  }
};

HeadlessDialogContextRuntime gHeadlessRuntime;
IDialogContextRuntime* gRuntime = nullptr;

}  // namespace

VZkDialog* VZkDialog::CreateInDatabase(VZkDatabase* database, const mosa::VString& formName,
                                       IZkDialogDelegate* delegate) {
  return (gFactory != nullptr ? gFactory : NewHeadlessDialog)(database, formName, delegate);
}

void VZkDialog::CloseAndRelease(VZkDialog** dialog, int32_t option) {
  if (dialog == nullptr || *dialog == nullptr) return;
  VZkDialog* d = *dialog;
  *dialog = nullptr;
  d->Close(option);
  d->Release();
}

void SetZkDialogFactory(ZkDialogFactory factory) { gFactory = factory; }

IDialogContextRuntime& GetDialogContextRuntime() { return gRuntime != nullptr ? *gRuntime : gHeadlessRuntime; }
void SetDialogContextRuntime(IDialogContextRuntime* runtime) { gRuntime = runtime; }

VZkFormContext* NewHeadlessFormContext() { return new HeadlessFormSeam; }

bool GetHeadlessDialogObjectBounds(const char* formName, const char* objectName, Rect* bounds) {
  if (formName == nullptr || objectName == nullptr || bounds == nullptr) return false;
  const FormDescription* form = FindForm(formName);
  if (form == nullptr) return false;
  Rect content = ContentBounds();
  for (const FormObject& object : form->objects) {
    if (std::strcmp(object.name, objectName) != 0) continue;
    *bounds = object.bounds;
    OffsetRect(bounds, content.left, content.top);
    return true;
  }
  return false;
}

}  // namespace oldmosa
