// Picture reference texts (a prefix, then a name or a number) and the picture proxy that
// stands for one referenced picture: its source (a cache with a name or number, or a language
// variable), the picture as last synchronised and the stamp of that picture.
//
//   kind 1 "file:"/"#" a file of the resources folder, 2 "var:"/"!" a variable,
//   3 "PICT:"/":" a 'PICT' resource, 4 "cicn:"/"*" a 'cicn' resource,
//   5 "pictlib:"/"?" a picture library entry.
#pragma once

#include <cstdint>

#include "core/graphics/PictureDatabaseServices.h"
#include "platform/mosa/graphics/VPictureProxyCache.h"

namespace oldmosa {

class VScrap;
class VString;
class VUniString;

// Pasteboard kinds of a proxy: the bag ("pictureurl", "databaseid") and the process that put it.
extern const char* const kPictureProxyScrapKind;  // "com.zk.private.pictureproxy"
extern const char* const kScrapProcessKind;       // "com.zk.private.pid"

int16_t ParsePictureReferencePrefix(const mosa::VString& text, uint16_t& outPrefixLength);
bool IsPictureReference(const mosa::VString& text);
bool StripPictureReferencePrefix(mosa::VString& ioText);
// The prefix of the kind (short or long), then the name; "" for a kind not in the table.
mosa::VString* BuildPictureReference(int16_t kind, const mosa::VString& name, bool shortForm);
mosa::VString* BuildPictureReferenceForNumber(int16_t kind, int32_t number, bool shortForm);
// The same over the library's strings and over length-prefixed Mac Roman strings.
int16_t ParsePictureReferencePrefixOfText(const VString& text, uint16_t& outPrefixLength);
bool IsPictureReferenceText(const VString& text);
bool StripPictureReferencePrefixOfText(VUniString& ioText);
int16_t ParsePictureReferencePrefixOfPString(const uint8_t* text, uint16_t& outPrefixLength);
bool IsPictureReferencePString(const uint8_t* text);
// Empties out, then, for a kind of the table, sets it to the prefix followed by the name.
void BuildPictureReferenceText(int16_t kind, const VString& name, VUniString& out, bool shortForm);

class VZkPictureProxy : public mosa::VObject {
 public:
  VZkPictureProxy() = default;
  explicit VZkPictureProxy(const mosa::VPicture& picture);
  explicit VZkPictureProxy(IPictureVariable* variable);
  VZkPictureProxy(mosa::VPictureProxyCache* cache, const mosa::VString& name, VZkDatabase* database);
  VZkPictureProxy(mosa::VPictureProxyCache* cache, int32_t number, VZkDatabase* database);
  VZkPictureProxy(const VZkPictureProxy& other);
  VZkPictureProxy& operator=(const VZkPictureProxy&) = delete;
  ~VZkPictureProxy() override;

  const mosa::VPicture& GetPicture() const { return fPicture; }
  int16_t GetKind() const;
  VZkDatabase* GetDatabase() const { return fDatabase; }
  mosa::VPictureProxyCache* GetCache() const { return fCache; }
  uint64_t GetStamp() const { return fStamp; }
  bool IsUpToDate();
  bool Synchronize();
  void SetSourceName(const mosa::VString* name);
  void ReleaseSource();
  bool GetReference(mosa::VString& out, bool shortForm) const;
  void GetSourceName(mosa::VString& out) const;
  // The reference and database as a bag (stamped with this process unless the picture is
  // added), then, with the picture, the picture as 'PICT'.
  void PutOnPasteboard(VScrap& scrap, bool withPicture);

 private:
  VZkDatabase* fDatabase = nullptr;
  mosa::VPictureProxyCache* fCache = nullptr;
  IPictureVariable* fVariable = nullptr;
  mosa::VString* fName = nullptr;
  int32_t fNumber = 0;
  mosa::VPicture fPicture;
  uint64_t fStamp = 0;
};

VZkPictureProxy* NewFilePictureProxy(VZkDatabase* database, const mosa::VString& name);
VZkPictureProxy* NewPICTPictureProxy(VZkDatabase* database, int32_t number);
VZkPictureProxy* NewCICNPictureProxy(VZkDatabase* database, int32_t number);
VZkPictureProxy* NewPictureLibraryProxy(VZkDatabase* database, int32_t number);
VZkPictureProxy* NewPictureLibraryProxyByName(VZkDatabase* database, const mosa::VString& name);
VZkPictureProxy* NewVariablePictureProxy(IPictureVariable* variable);
// Null when the text is no reference, names nothing or its source cannot be reached.
VZkPictureProxy* NewPictureProxyFromReference(VZkDatabase* database, VDBLanguageContext* context,
                                              const mosa::VString& text);
// A synchronised proxy on the reference this process put on the pasteboard, else on the
// pasteboard's picture; null when it holds neither.
VZkPictureProxy* NewPictureProxyFromPasteboard(VScrap& scrap, VZkDatabase* database);
// Whether the file (native path) lies in the database's resources folder, and its name there.
bool GetPictureFolderFileName(VZkDatabase* database, const std::string& filePath, mosa::VString& outName);

}  // namespace oldmosa
