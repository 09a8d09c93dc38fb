// Framework values over Memory Manager handles: a BLOB whose bytes are a handle, and a
// counted holder of either a string or a handle (the SOAP reader collects element text and
// Base64 data in it). Memory failures answer 'mosa' 100, short reads 200.
#pragma once

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class VBlobWithMacHandle : public mosa::VBlob {
 public:
  // Takes the handle over; a handle makes the value not null, none makes it null.
  explicit VBlobWithMacHandle(Handle handle = nullptr);
  // Duplicates the other's handle and copies its null flag.
  VBlobWithMacHandle(const VBlobWithMacHandle& other);
  VBlobWithMacHandle& operator=(const VBlobWithMacHandle&) = delete;
  ~VBlobWithMacHandle() override;

  const mosa::VValueInfo* GetValueInfo() const override;
  mosa::VValue* Clone() const override { return new VBlobWithMacHandle(*this); }
  void Clear() override;

  // The other value must be a VBlobWithMacHandle: its handle is duplicated into this one and
  // its null flag copied. False when it is not one or the copy failed.
  bool Assign(const mosa::VValue& other);

  // Flat form: 32-bit size (host order), then the bytes; flat size = size + 4.
  int64_t GetSpace() const override { return GetSize() + 4; }
  void* WriteToPtr(void* data, bool refOnly = false) const override;
  const void* LoadFromPtr(const void* data, const void* dataEnd, bool refOnly = false) override;
  int64_t GetSizeOnDisk() const { return GetSize(); }
  mosa::VError ReadFromStream(mosa::VStream* stream, int32_t param = 0) override;
  mosa::VError WriteToStream(mosa::VStream* stream, int32_t param = 0) const override;

  // No text form and no numbers.
  void GetString(mosa::VString& out) const override {}
  void FromString(const mosa::VString&) override {}
  bool CanBeEvaluated() const { return false; }
  bool GetBoolean() const override { return false; }
  uint8_t GetByte() const override { return 0; }
  int16_t GetWord() const override { return 0; }
  int32_t GetLong() const override { return 0; }
  int64_t GetLong8() const override { return 0; }
  double GetReal() const override { return 0; }
  void FromBoolean(bool) override {}
  void FromByte(uint8_t) override {}
  void FromWord(int16_t) override {}
  void FromLong(int32_t) override {}
  void FromLong8(int64_t) override {}
  void FromReal(double) override {}

  int64_t GetSize() const override;
  mosa::VError SetSize(int64_t size) override;
  mosa::VError GetData(void* buffer, int64_t size, int64_t offset = 0, int64_t* outRead = nullptr) const override;
  mosa::VError PutData(const void* buffer, int64_t size, int64_t offset = 0) override;

  Handle GetHandle() const { return fHandle; }

 private:
  void DisposeData();

  Handle fHandle = nullptr;
};

class VStringOrBlob : public mosa::VObject, public mosa::IRefCountable {
 public:
  VStringOrBlob() = default;
  VStringOrBlob(const VStringOrBlob&) = delete;
  VStringOrBlob& operator=(const VStringOrBlob&) = delete;

  // Holds a composed (NFC) copy of the string.
  void SetString(const mosa::VString& text);
  // Appends a composed copy to the held string.
  void AppendString(const mosa::VString& text);
  // A handle with data: the object is cleared and holds a copy of it.
  void SetHandle(Handle handle);
  // Copies the string when one is held; else leaves out as it is.
  void GetString(mosa::VString& out) const;
  // The held handle (still owned by the object) when no string is held.
  void GetHandle(Handle& out) const;
  // Disposes what ioHandle held, then gives a copy of the held handle and clears the object.
  void DetachHandle(Handle& ioHandle);
  void Clear();
  // The held string's UTF-8 bytes decoded from Base64 into a new handle; empty when no
  // string is held; null when decoding fails.
  Handle DecodeBase64() const;

  bool HoldsString() const { return fIsString != 0; }

 protected:
  ~VStringOrBlob() override;

 private:
  mosa::VString fString;
  Handle fHandle = nullptr;
  uint8_t fIsString = 0;
};
