// The class library's print sessions: page set-up in 1/100 mm (logical lengths at the current
// scale), the job description, the tagged stream form of page set-up ('XPRI'), and a print job
// over the Printing Manager that hands out a printer painter per page.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/memory/VObject.h"
#include "core/base/streams/VStream.h"
#include "platform/mac/printing/PrintingManager.h"

namespace oldmosa {

class VPrinterPainter;

// The paper code (Windows paper-size numbering) of a size in 1/100 mm: the exact row after
// truncating both to multiples of 10, else the nearest by product of differences.
int16_t PaperCodeForSize(int32_t width, int32_t height);

// The 50-byte settings block, host order.
constexpr int32_t kPrintSettingsBlockSize = 50;

// Answers of ReadFromStream.
enum : int32_t {
  kPrintSetupNoStream = -3,
  kPrintSetupEndOfStream = 200,
  kPrintSetupForeignTag = 220,
  kPrintSetupNothingValid = 300,
  kPrintSetupNoHeader = 301,
  kPrintSetupChanged = 302,
};

class VPrintSession_Root : public VObject {
 public:
  VPrintSession_Root() = default;
  ~VPrintSession_Root() override;
  VPrintSession_Root(const VPrintSession_Root&) = delete;
  VPrintSession_Root& operator=(const VPrintSession_Root&) = delete;

  virtual int32_t ReadSetup(VStream* stream, int32_t option) { return ReadFromStream(stream, option, false); }
  virtual int32_t WriteSetup(VStream* stream);
  virtual bool AcquireInteractive() { return AcquireSession(true); }
  virtual void Release() { ReleaseSession(); }
  virtual bool PageSetupDialog() { return false; }
  virtual bool PrintDialog() { return false; }
  virtual void GetJobName(std::string* name) const { *name = fJobName; }
  virtual void SetFirstPage(int32_t n) { fFirstPage = n, fInSync = false; }
  virtual void SetLastPage(int32_t n) { fLastPage = n, fInSync = false; }
  virtual void SetCopies(int32_t n) { fCopies = n, fInSync = false; }
  virtual void SetPageLimit(int32_t n) { fPageLimit = n, fInSync = false; }
  virtual void SetJobName(const std::string& name) { fJobName = name.substr(0, 255); }
  virtual VPrinterPainter* BeginDocument(const std::string& jobName) { (void)jobName; return nullptr; }
  virtual void EndDocument() {}
  virtual bool NextPage() { return false; }
  virtual int16_t GetPaperCode() const { return fPaperCode; }
  virtual bool IsLandscape() const { return fLandscape; }
  virtual void SetLandscape(bool) {}
  virtual int16_t GetScale() const { return fScale; }
  virtual void SetScale(int16_t) {}
  virtual int32_t GetColorMode() { return -1; }
  virtual void SetColorMode(int32_t) {}
  virtual void SetUserMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
  virtual void GetUserMargins(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
  virtual void SetUserMarginsPhysical(int32_t left, int32_t top, int32_t right, int32_t bottom);
  virtual void GetUserMarginsPhysical(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
  virtual void GetPaperSize(int32_t* width, int32_t* height) const;
  virtual void GetPrintableSize(int32_t* width, int32_t* height) const;
  virtual void GetPaperMargins(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
  virtual void GetPaperSizePhysical(int32_t* width, int32_t* height) const;
  virtual void GetPrintableSizePhysical(int32_t* width, int32_t* height) const;
  virtual void GetPaperMarginsPhysical(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
  using VObject::ReadFromStream;
  virtual int32_t ReadFromStream(VStream* stream, int32_t option, bool keepRaw);
  virtual void GetSettingsBlock(void* block) const;
  virtual void SetSettingsBlock(const void* block);
  virtual void ClampUserMargins();
  virtual void SetPaperSizeInPoints(double width, double height);
  virtual void SetOutput(int32_t, const std::string&) {}
  virtual void GetOutput(int32_t* kind, std::string* path) const;
  virtual int32_t ReadTag(VStream* stream, uint32_t tag, int32_t version, int32_t option);
  virtual int32_t ReadTagPM(VStream* stream, uint32_t tag, int32_t version, int32_t option, bool keepRaw);
  virtual int32_t WriteTags(VStream* stream);
  virtual void Update();
  virtual void Reset();
  virtual void Validate() { Update(); }
  virtual void Clear();
  virtual bool AcquireSession(bool interactive);
  virtual void ReleaseSession();
  virtual void Snapshot();

  int32_t GetFirstPage() const { return fFirstPage; }
  int32_t GetLastPage() const { return fLastPage; }
  int32_t GetCopies() const { return fCopies; }
  int32_t GetCurrentPage() const { return fCurrentPage; }
  int32_t GetSessionCount() const { return fSessionCount; }
  bool IsInSync() const { return fInSync; }
  bool IsDocumentOpen() const { return fDocumentOpen; }
  bool HasKeptBlocks() const { return fClassicBlock || fCarbonBlock || fWindowsBlock; }
  // Paper margins: left, right, top, bottom (what the printer leaves).
  void SetPaperMargins(int32_t left, int32_t right, int32_t top, int32_t bottom);

 protected:
  // Reads a kept raw block ('CPRI', 'MPRI', 'WPRI'): its length is capped by the bytes left.
  int32_t ReadRawBlock(VStream* stream, Handle* block);
  void FreeKeptBlocks();
  bool DiffersFromSnapshot() const;
  static int32_t BytesLeft(VStream* stream);

  int16_t fPaperCode = 0;
  bool fLandscape = false;
  int32_t fPaperWidth = 0, fPaperHeight = 0;
  int32_t fPaperMargins[4] = {};  // left, right, top, bottom
  int32_t fUserMargins[4] = {};
  int16_t fScale = 100;
  int16_t fHResolution = 0, fVResolution = 0;
  uint8_t fSnapshot[kPrintSettingsBlockSize] = {};
  int32_t fFirstPage = 1, fLastPage = -1, fPageLimit = -1, fCopies = 1;
  int32_t fPagesToPrint = 0, fCurrentPage = 0;
  std::string fJobName;
  Handle fClassicBlock = nullptr, fCarbonBlock = nullptr, fWindowsBlock = nullptr;
  int32_t fSessionCount = 0;
  bool fInSync = false, fDocumentOpen = false, fSessionOwned = false, fSnapshotTaken = false;
  int32_t fOutputKind = 0;
  std::string fOutputPath;
};

class VPrintSession : public VPrintSession_Root {
 public:
  explicit VPrintSession(bool autoAcquire);
  ~VPrintSession() override;

  bool PageSetupDialog() override;
  bool PrintDialog() override;
  void SetFirstPage(int32_t n) override;
  void SetLastPage(int32_t n) override;
  void SetCopies(int32_t n) override;
  void SetPageLimit(int32_t n) override;
  void SetJobName(const std::string& name) override;
  VPrinterPainter* BeginDocument(const std::string& jobName) override;
  void EndDocument() override;
  bool NextPage() override;
  void SetLandscape(bool landscape) override;
  void SetScale(int16_t percent) override;
  int32_t GetColorMode() override;
  void SetColorMode(int32_t code) override;
  void SetOutput(int32_t kind, const std::string& path) override;
  void GetOutput(int32_t* kind, std::string* path) const override;
  int32_t ReadTag(VStream* stream, uint32_t tag, int32_t version, int32_t option) override {
    return ReadTagPM(stream, tag, version, option, false);
  }
  int32_t ReadTagPM(VStream* stream, uint32_t tag, int32_t version, int32_t option, bool keepRaw) override;
  int32_t WriteTags(VStream* stream) override;
  void Update() override;
  void Reset() override;
  void Validate() override;
  void Clear() override;
  bool AcquireSession(bool interactive) override;
  void ReleaseSession() override;
  void MakeDefaults();

  PMPrintSettings GetPrintSettings() const { return fPrintSettings; }
  PMPageFormat GetPageFormat() const { return fPageFormat; }
  PMPrintSession GetSession() const { return fSession; }
  VPrinterPainter* GetPainter() const { return fPainter; }

 private:
  bool BeginPage();
  void ReleaseObjects();
  bool RunDialog(bool print);

  bool fHostJob = false;
  VPrinterPainter* fPainter = nullptr;
  PMPrintSettings fPrintSettings = nullptr;
  PMPageFormat fPageFormat = nullptr;
  PMPrintSession fSession = nullptr;
  int16_t fResourceFile = -1;
  bool fAutoAcquire = false;
};

}  // namespace oldmosa
