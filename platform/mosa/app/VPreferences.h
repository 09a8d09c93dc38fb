// The framework's preferences: a value bag kept by a delegate (a file, a resource, a server),
// read through typed keys with defaults, falling back to a parent or a defaults file.
#pragma once

#include <mutex>
#include <type_traits>
#include <string>
#include <vector>

#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

namespace mosa {

// Where a preferences object's bag lives.
class IPreferencesDelegate {
public:
  virtual ~IPreferencesDelegate() = default;
  virtual bool WriteBag(const VValueBag& bag) = 0;
  // The stored bag (new, retained), or null.
  virtual VValueBag* RetainBag() = 0;
  // The bag for a refresh; the stored bag unless the delegate never refreshes.
  virtual VValueBag* RetainUpdatedBag() { return RetainBag(); }
};

// An XML file with the given root element.
class VFilePreferencesDelegate : public VObject, public IPreferencesDelegate {
public:
  VFilePreferencesDelegate(VFile* file, const std::string& rootName);
  ~VFilePreferencesDelegate() override;
  bool WriteBag(const VValueBag& bag) override;
  VValueBag* RetainBag() override;
  // A bag from XML text (its root's content), or null when the text is not well-formed.
  static VValueBag* ReadXML(const std::string& text);

private:
  VFile* fFile;
  std::string fRoot;
};

// A key's element path (split at "/") and attribute name.
class VPreferenceKey {
public:
  VPreferenceKey(const char* name, const char* path);
  const std::vector<std::string>& GetPath() const { return fPath; }
  const StPackedDictionaryKey& GetName() const { return fName; }
  const std::string& GetPathText() const { return fPathText; }

private:
  std::vector<std::string> fPath;
  std::string fPathText;
  StPackedDictionaryKey fName;
};

template <class T, class V>
class StBagKeyWithDefault : public VPreferenceKey {
public:
  StBagKeyWithDefault(const char* name, const char* path, const T& defaultValue)
      : VPreferenceKey(name, path), fDefault(defaultValue) {}
  const T& GetDefault() const { return fDefault; }

private:
  T fDefault;
};

class VPreferences : public VObject, public IRefCountable {
public:
  // Bound to a delegate (kept alive by the caller while the preferences live) over a defaults
  // file, or over a parent (retained).
  static VPreferences* Create(IPreferencesDelegate* delegate, VFile* defaultsFile);
  static VPreferences* Create(IPreferencesDelegate* delegate, VPreferences* parent);
  // Bound to nothing: changes are discarded.
  static VPreferences* Create();
  // The user file (written empty when it does not exist; null when that fails) over a defaults file.
  static VPreferences* Create(VFile* userFile, VFile* defaultsFile);
  // The defaults file "<name>" of the resources folder, retained, or null when missing.
  static VFile* RetainDefaultPreferencesFile(const VString& name);

  VFile* GetUserFile() const { return fUser; }
  VFile* GetDefaultsFile() const { return fDefaults; }
  VPreferences* GetParent() const { return fParent; }

  // The stored value of the key here, in the parent chain or the defaults file; null when none
  // holds it. The value is a copy (caller deletes).
  VValueSingle* CopyValue(const VPreferenceKey& key) const;
  bool HasAttribute(const VPreferenceKey& key, bool localOnly) const;

  template <class T, class V>
  T GetValue(const StBagKeyWithDefault<T, V>& key) const {
    VValueSingle* stored = CopyValue(key);
    if (stored == nullptr) return key.GetDefault();
    V v;
    v.FromValue(*stored);
    delete stored;
    if constexpr (std::is_same_v<V, VString>) return v;
    else return static_cast<T>(v.Get());
  }
  template <class T, class V>
  void SetValue(const StBagKeyWithDefault<T, V>& key, const T& value, bool onlyIfChanged = false) {
    if constexpr (std::is_same_v<V, VString>) SetStoredValue(key, value, onlyIfChanged);
    else SetStoredValue(key, V(static_cast<decltype(V().Get())>(value)), onlyIfChanged);
  }
  void SetStoredValue(const VPreferenceKey& key, const VValueSingle& value, bool onlyIfChanged);

  // The bag at the path in this object's own content (retained), created when asked; null else.
  VValueBag* RetainBag(const std::vector<std::string>& path, bool create);
  // Replaces the element of that name whose attribute equals the value (or adds it).
  void AddOrReplaceSubElement(const std::vector<std::string>& path, const StPackedDictionaryKey& elementName,
                              const StPackedDictionaryKey& attributeName, const VValueSingle& attributeValue,
                              VValueBag* element);
  // Replaces the whole content.
  void SetBag(const VValueBag& bag);
  // A copy of the content (retained).
  VValueBag* RetainContent() const;
  // Writes through the delegate when changed (always when forced); true when written or nothing to do.
  bool Flush(bool force);
  // Reloads from the delegate.
  void Update();
  VString& DumpXML(VString& out, bool indented) const;
  int64_t GetStamp() const;
  std::recursive_mutex& GetLock() const { return fLock; }

protected:
  ~VPreferences() override;

private:
  VPreferences(IPreferencesDelegate* delegate, VPreferences* parent, VFile* user, VFile* defaults);
  const VValueBag* FindBag(const VValueBag& root, const std::vector<std::string>& path) const;
  void Load(bool refresh);

  mutable std::recursive_mutex fLock;
  IPreferencesDelegate* fDelegate;
  VFilePreferencesDelegate* fOwnedDelegate = nullptr;
  VPreferences* fParent;
  VFile* fUser;
  VFile* fDefaults;
  VValueBag* fBag;
  VValueBag* fDefaultsBag = nullptr;
  bool fDirty = false;
  int64_t fStamp = 0;
};

}  // namespace mosa
