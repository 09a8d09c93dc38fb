// Preferences objects and their file delegate.
#include "platform/mosa/app/VPreferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/mosa/app/VProcess.h"
#include "platform/mosa/xml/VBagXML.h"

namespace mosa {

namespace {

constexpr const char* kEmptyDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences/>\n";
constexpr const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The user's file only: mode 0600, never follows a link planted in its place.
bool WriteNewFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  close(fd);
  return ok;
}

// Written beside the file, then renamed over it.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  unlink(temp.c_str());
  if (!WriteNewFile(temp, bytes)) return false;
  if (rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

std::atomic<int64_t> sStamps{0};

}  // namespace

// ---------------------------------------------------------------------------------------------

VFilePreferencesDelegate::VFilePreferencesDelegate(VFile* file, const std::string& rootName)
    : fFile(file), fRoot(rootName) {
  if (fFile != nullptr) fFile->Retain();
}

VFilePreferencesDelegate::~VFilePreferencesDelegate() {
  if (fFile != nullptr) fFile->Release();
}

bool VFilePreferencesDelegate::WriteBag(const VValueBag& bag) {
  if (fFile == nullptr) return false;
  VString xml;
  bag.DumpXML(xml, VString(fRoot.c_str()), true);
  return ReplaceFile(fFile->GetPath().GetPosixPath(), kHeader + xml.ToUTF8() + "\n");
}

VValueBag* VFilePreferencesDelegate::RetainBag() {
  std::string bytes;
  if (fFile == nullptr || fFile->GetContent(bytes, kMaxBagXMLBytes) != VE_OK) return nullptr;
  return ReadBagFromXML(bytes, fRoot);
}

VValueBag* VFilePreferencesDelegate::ReadXML(const std::string& text) { return ReadBagFromXML(text, std::string()); }

// ---------------------------------------------------------------------------------------------

VPreferenceKey::VPreferenceKey(const char* name, const char* path) : fPathText(path), fName(name) {
  std::string_view rest(path);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (!part.empty()) fPath.emplace_back(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
}

// ---------------------------------------------------------------------------------------------

VPreferences::VPreferences(IPreferencesDelegate* delegate, VPreferences* parent, VFile* user, VFile* defaults)
    : fDelegate(delegate), fParent(parent), fUser(user), fDefaults(defaults), fBag(new VValueBag) {
  if (fParent != nullptr) fParent->Retain();
  if (fUser != nullptr) fUser->Retain();
  if (fDefaults != nullptr) {
    fDefaults->Retain();
    std::string bytes;
    if (fDefaults->GetContent(bytes, kMaxBagXMLBytes) == VE_OK) fDefaultsBag = ReadBagFromXML(bytes, "preferences");
  }
  fStamp = ++sStamps;
  Load(false);
}

VPreferences::~VPreferences() {
  if (fParent != nullptr) fParent->Release();
  if (fUser != nullptr) fUser->Release();
  if (fDefaults != nullptr) fDefaults->Release();
  if (fDefaultsBag != nullptr) fDefaultsBag->Release();
  delete fOwnedDelegate;
  fBag->Release();
}

VPreferences* VPreferences::Create(IPreferencesDelegate* delegate, VFile* defaultsFile) {
  return new VPreferences(delegate, nullptr, nullptr, defaultsFile);
}

VPreferences* VPreferences::Create(IPreferencesDelegate* delegate, VPreferences* parent) {
  return new VPreferences(delegate, parent, nullptr, nullptr);
}

VPreferences* VPreferences::Create() { return new VPreferences(nullptr, nullptr, nullptr, nullptr); }

VPreferences* VPreferences::Create(VFile* userFile, VFile* defaultsFile) {
  if (userFile != nullptr && !userFile->Exists() &&
      !WriteNewFile(userFile->GetPath().GetPosixPath(), kEmptyDocument))
    return nullptr;
  VFilePreferencesDelegate* delegate =
      userFile != nullptr ? new VFilePreferencesDelegate(userFile, "preferences") : nullptr;
  VPreferences* p = new VPreferences(delegate, nullptr, userFile, defaultsFile);
  p->fOwnedDelegate = delegate;
  return p;
}

VFile* VPreferences::RetainDefaultPreferencesFile(const VString& name) {
  VProcess* process = VProcess::Get();
  return process != nullptr ? process->RetainFile(name, kFolderResources, kFolderResources) : nullptr;
}

void VPreferences::Load(bool refresh) {
  if (fDelegate == nullptr) return;
  VValueBag* bag = refresh ? fDelegate->RetainUpdatedBag() : fDelegate->RetainBag();
  if (bag == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(fLock);
  fBag->Release();
  fBag = bag;
  fDirty = false;
  fStamp = ++sStamps;
}

const VValueBag* VPreferences::FindBag(const VValueBag& root, const std::vector<std::string>& path) const {
  const VValueBag* bag = &root;
  for (const std::string& name : path) {
    bag = bag->GetUniqueElement(StPackedDictionaryKey(name));
    if (bag == nullptr) return nullptr;
  }
  return bag;
}

VValueSingle* VPreferences::CopyValue(const VPreferenceKey& key) const {
  {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    const VValueBag* bag = FindBag(*fBag, key.GetPath());
    const VValueSingle* v = bag != nullptr ? bag->GetAttribute(key.GetName()) : nullptr;
    if (v != nullptr) return static_cast<VValueSingle*>(v->Clone());
  }
  if (fParent != nullptr) return fParent->CopyValue(key);
  if (fDefaultsBag != nullptr) {
    const VValueBag* bag = FindBag(*fDefaultsBag, key.GetPath());
    const VValueSingle* v = bag != nullptr ? bag->GetAttribute(key.GetName()) : nullptr;
    if (v != nullptr) return static_cast<VValueSingle*>(v->Clone());
  }
  return nullptr;
}

bool VPreferences::HasAttribute(const VPreferenceKey& key, bool localOnly) const {
  {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    const VValueBag* bag = FindBag(*fBag, key.GetPath());
    if (bag != nullptr && bag->AttributeExists(key.GetName())) return true;
  }
  if (localOnly) return false;
  if (fParent != nullptr) return fParent->HasAttribute(key, false);
  if (fDefaultsBag != nullptr) {
    const VValueBag* bag = FindBag(*fDefaultsBag, key.GetPath());
    return bag != nullptr && bag->AttributeExists(key.GetName());
  }
  return false;
}

void VPreferences::SetStoredValue(const VPreferenceKey& key, const VValueSingle& value, bool onlyIfChanged) {
  std::lock_guard<std::recursive_mutex> lock(fLock);
  if (onlyIfChanged) {
    VValueSingle* current = CopyValue(key);
    bool same = false;
    if (current != nullptr) {
      VString a, b;
      current->GetString(a);
      value.GetString(b);
      same = a.ToUTF8() == b.ToUTF8();
      delete current;
    }
    if (same) return;
  }
  VValueBag* bag = RetainBag(key.GetPath(), true);
  bag->SetAttribute(key.GetName(), value);
  bag->Release();
  fDirty = true;
}

VValueBag* VPreferences::RetainBag(const std::vector<std::string>& path, bool create) {
  std::lock_guard<std::recursive_mutex> lock(fLock);
  VValueBag* bag = fBag;
  for (const std::string& name : path) {
    StPackedDictionaryKey k(name);
    VValueBag* child = bag->GetUniqueElement(k);
    if (child == nullptr) {
      if (!create) return nullptr;
      child = new VValueBag;
      bag->AddElement(k, child);
      child->Release();
      child = bag->GetUniqueElement(k);
    }
    bag = child;
  }
  bag->Retain();
  return bag;
}

void VPreferences::AddOrReplaceSubElement(const std::vector<std::string>& path, const StPackedDictionaryKey& elementName,
                                          const StPackedDictionaryKey& attributeName,
                                          const VValueSingle& attributeValue, VValueBag* element) {
  std::lock_guard<std::recursive_mutex> lock(fLock);
  VValueBag* bag = RetainBag(path, true);
  VBagArray* list = bag->RetainElements(elementName);
  VString wanted;
  attributeValue.GetString(wanted);
  bool replaced = false;
  for (int32_t i = 1; i <= list->GetCount() && !replaced; ++i) {
    VString have;
    if (list->GetNth(i)->GetString(attributeName, have) && have.ToUTF8() == wanted.ToUTF8()) {
      list->DeleteNth(i);
      list->Insert(element, i);
      replaced = true;
    }
  }
  if (replaced) bag->SetElements(elementName, list);
  else bag->AddElement(elementName, element);
  list->Release();
  bag->Release();
  fDirty = true;
}

void VPreferences::SetBag(const VValueBag& bag) {
  std::lock_guard<std::recursive_mutex> lock(fLock);
  fBag->Release();
  fBag = bag.Clone();
  fDirty = true;
  fStamp = ++sStamps;
}

VValueBag* VPreferences::RetainContent() const {
  std::lock_guard<std::recursive_mutex> lock(fLock);
  return fBag->Clone();
}

bool VPreferences::Flush(bool force) {
  std::lock_guard<std::recursive_mutex> lock(fLock);
  if (!fDirty && !force) return true;
  if (fDelegate == nullptr) {
    fDirty = false;
    return true;
  }
  const bool ok = fDelegate->WriteBag(*fBag);
  if (ok) fDirty = false;
  return ok;
}

void VPreferences::Update() { Load(true); }

VString& VPreferences::DumpXML(VString& out, bool indented) const {
  std::lock_guard<std::recursive_mutex> lock(fLock);
  return fBag->DumpXML(out, VString("preferences"), indented);
}

int64_t VPreferences::GetStamp() const {
  std::lock_guard<std::recursive_mutex> lock(fLock);
  return fStamp;
}

}  // namespace mosa
