// Array and BLOB accessors: load the whole value of one data source once into a cell of their
// own, work on it in place, and write back what changed when flushed or destroyed. A loaded
// accessor is a view of the variable's storage: valid only until the process yields.
#pragma once

#include <cstdint>

#include "language/runtime/DataSources.h"
#include "language/values/ValueCell.h"
#include "platform/mosa/core/VObject.h"

// Accessors loaded right now (non-standalone); a process must not yield while one is (the
// scheduler checks it in debug builds).
int32_t CountLoadedAccessors();

class VDataSource_proxy : public mosa::VObject {
 public:
  // Over a source (retained; null: nothing to load).
  explicit VDataSource_proxy(VDataSource* source);
  VDataSource_proxy(const VDataSource_proxy& other) : VDataSource_proxy(other.fSource) {}
  VDataSource_proxy& operator=(const VDataSource_proxy&) = delete;
  ~VDataSource_proxy() override;

  int32_t Load();
  int32_t Flush();
  // Standalone accessors only (-5 otherwise): the value moves to out.
  int32_t TakeValue(ValueCell& out);
  bool IsSourceRetypable() const { return fSource != nullptr && fSource->IsRetypable(); }
  bool IsLoaded() const { return fLoaded; }
  const ValueCell& Cell() const { return fCell; }

 protected:
  // A standalone accessor that owns an empty value of the kind.
  VDataSource_proxy(uint8_t kind, int32_t width);
  bool EnsureLoaded() { return fLoaded || Load() == kSourceOK; }

  ValueCell fCell;
  VDataSource* fSource = nullptr;
  bool fLoaded = false;
  bool fChanged = false;
  bool fElementsChanged = false;
  bool fStandalone = false;
};

class VDataSource_array : public VDataSource_proxy {
 public:
  explicit VDataSource_array(VDataSource* source) : VDataSource_proxy(source) {}
  VDataSource_array(uint8_t kind, int32_t width) : VDataSource_proxy(kind, width) {}

  bool HoldsArray();
  int32_t GetCount();
  bool IsValidElement(int32_t k);
  uint8_t GetArrayKind(int16_t* width);
  // Load and check element k: 0 and the array kind, -2 (nothing or not an array), -7 (outside 0..n).
  int32_t CheckElement(int32_t k, uint8_t* kind);

  int32_t Resize(int32_t count, uint8_t elementKind, int32_t width, bool clear);
  int32_t InsertElements(int32_t position, int32_t count);
  int32_t DeleteElements(int32_t position, int32_t count);

  int32_t GetLongElement(int32_t k, int32_t& out);
  int32_t SetLongElement(int32_t k, int32_t value);
  int32_t GetRealElement(int32_t k, double& out);
  int32_t SetRealElement(int32_t k, double value);
  int32_t GetBooleanElement(int32_t k, bool& out);
  int32_t SetBooleanElement(int32_t k, bool value);
};

class VDataSource_blob : public VDataSource_proxy {
 public:
  explicit VDataSource_blob(VDataSource* source) : VDataSource_proxy(source) {}

  int32_t GetSize();
  int32_t ReadBytes(int32_t offset, void* out, int32_t length);
  int32_t WriteBytes(int32_t offset, const void* bytes, int32_t length);
  int32_t FillBytes(int32_t offset, uint8_t byte, int32_t length);
  int32_t AppendBytes(const void* bytes, int32_t length);
  int32_t InsertBytes(int32_t offset, int32_t length);
  int32_t DeleteBytes(int32_t offset, int32_t length);

 private:
  // A loaded BLOB, else -2.
  int32_t Check();
  // Sets the BLOB's size (new bytes unset): 0 or -3.
  int32_t Grow(int32_t size);
};
