// Print sessions of the class library.
#include "core/graphics/VPrintSession.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/base/resources/StResFileSwitch.h"
#include "core/base/values/EngineHostLink.h"
#include "core/graphics/PrintRecord.h"
#include "core/graphics/VPainterVariants.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

namespace oldmosa {

namespace {

struct PrintPaperRow {
  int16_t code;
  int32_t width, height;
};
constexpr PrintPaperRow kPrintPaperTable[] = {
    {1, 21590, 27940},  {3, 27940, 43180},  {4, 43180, 27940},  {5, 21590, 35560},  {6, 13970, 21590},
    {7, 18415, 26670},  {8, 29700, 42000},  {9, 21000, 29700},  {11, 14800, 21000}, {12, 25000, 35400},
    {13, 18200, 25700}, {14, 21590, 33020}, {15, 21500, 27500}, {16, 25400, 35560}, {19, 9840, 22540},
    {20, 10470, 24130}, {21, 11430, 26350}, {22, 12060, 27940}, {23, 12700, 29210}, {27, 11000, 22000},
    {28, 16000, 22900}, {29, 32400, 45800}, {30, 22900, 32400}, {31, 11400, 16200}, {32, 11400, 22900},
    {33, 25000, 35300}, {34, 17600, 25000}, {35, 17600, 12500}, {36, 11000, 23000}, {37, 9840, 19050},
    {38, 9200, 16510},  {39, 37780, 27940}, {40, 21590, 30480}, {43, 10000, 14800}, {44, 22860, 27940},
    {45, 25400, 27940}, {46, 38100, 27940}, {47, 22000, 22000}, {50, 23550, 30480}, {51, 23550, 38100},
    {52, 29690, 45720}, {53, 23540, 32230}, {54, 21010, 27940}, {57, 22700, 35600}, {58, 30500, 48700},
    {59, 21590, 32230}, {60, 21000, 33000}, {63, 32200, 44500}, {64, 17400, 23500}, {65, 20100, 27600},
    {66, 42000, 59400},
};

constexpr uint32_t kTagXPRI = 'XPRI', kTagUPRI = 'UPRI', kTagMPRI = 'MPRI', kTagWPRI = 'WPRI', kTagCPRI = 'CPRI';
constexpr int32_t kCPRISwapLimit = 1000000;

// Points to 1/100 mm, truncated.
int32_t PrintPointsToHmm(double points) {
  const double v = points * 2540.0 / 72.0;
  return v > 2147483647.0 ? 2147483647 : v < -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v);
}
double PrintHmmToPoints(int32_t hmm) { return hmm / 2540.0 * 72.0; }

// value x numerator / denominator in 64 bits, truncated and held within 32 bits.
int32_t PrintScaleBy(int32_t value, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return value;
  const int64_t v = int64_t(value) * numerator / denominator;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A stored scale of 0 (or below) counts as 100.
int16_t PrintUsableScale(int16_t scale) { return scale > 0 ? scale : 100; }

uint32_t PrintSwap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }

bool PrintHostCall(int16_t selector, PluginCallBlock& block) { return CallOlderHost(selector, block); }

}  // namespace

int16_t PaperCodeForSize(int32_t width, int32_t height) {
  const int32_t w = width / 10 * 10, h = height / 10 * 10;
  for (const PrintPaperRow& row : kPrintPaperTable)
    if (row.width == w && row.height == h) return row.code;
  int16_t best = kPrintPaperTable[0].code;
  int64_t bestProduct = INT64_MAX;
  for (const PrintPaperRow& row : kPrintPaperTable) {
    const int64_t product = std::abs(int64_t(w) - row.width) * std::abs(int64_t(h) - row.height);
    if (product < bestProduct) best = row.code, bestProduct = product;
  }
  return best;
}

// --- VPrintSession_Root ----------------------------------------------------------------------------

VPrintSession_Root::~VPrintSession_Root() { FreeKeptBlocks(); }

void VPrintSession_Root::FreeKeptBlocks() {
  for (Handle* block : {&fClassicBlock, &fCarbonBlock, &fWindowsBlock}) {
    if (*block) DisposeHandle(*block);
    *block = nullptr;
  }
}

void VPrintSession_Root::SetPaperMargins(int32_t left, int32_t right, int32_t top, int32_t bottom) {
  fPaperMargins[0] = left, fPaperMargins[1] = right, fPaperMargins[2] = top, fPaperMargins[3] = bottom;
}

void VPrintSession_Root::SetUserMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  fUserMargins[0] = left, fUserMargins[1] = right, fUserMargins[2] = top, fUserMargins[3] = bottom;
}

void VPrintSession_Root::GetUserMargins(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
  if (left) *left = fUserMargins[0];
  if (right) *right = fUserMargins[1];
  if (top) *top = fUserMargins[2];
  if (bottom) *bottom = fUserMargins[3];
}

void VPrintSession_Root::SetUserMarginsPhysical(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int16_t s = PrintUsableScale(fScale);
  SetUserMargins(PrintScaleBy(left, 100, s), PrintScaleBy(top, 100, s), PrintScaleBy(right, 100, s), PrintScaleBy(bottom, 100, s));
}

void VPrintSession_Root::GetUserMarginsPhysical(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
  GetUserMargins(left, top, right, bottom);
  for (int32_t* v : {left, top, right, bottom})
    if (v) *v = PrintScaleBy(*v, fScale, 100);
}

void VPrintSession_Root::GetPaperSize(int32_t* width, int32_t* height) const {
  if (width) *width = fPaperWidth;
  if (height) *height = fPaperHeight;
}

void VPrintSession_Root::GetPrintableSize(int32_t* width, int32_t* height) const {
  if (width) *width = fPaperWidth - fPaperMargins[0] - fPaperMargins[1];
  if (height) *height = fPaperHeight - fPaperMargins[2] - fPaperMargins[3];
}

void VPrintSession_Root::GetPaperMargins(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
  if (left) *left = fPaperMargins[0];
  if (right) *right = fPaperMargins[1];
  if (top) *top = fPaperMargins[2];
  if (bottom) *bottom = fPaperMargins[3];
}

void VPrintSession_Root::GetPaperSizePhysical(int32_t* width, int32_t* height) const {
  GetPaperSize(width, height);
  for (int32_t* v : {width, height})
    if (v) *v = PrintScaleBy(*v, fScale, 100);
}

void VPrintSession_Root::GetPrintableSizePhysical(int32_t* width, int32_t* height) const {
  GetPrintableSize(width, height);
  for (int32_t* v : {width, height})
    if (v) *v = PrintScaleBy(*v, fScale, 100);
}

void VPrintSession_Root::GetPaperMarginsPhysical(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
  GetPaperMargins(left, top, right, bottom);
  for (int32_t* v : {left, top, right, bottom})
    if (v) *v = PrintScaleBy(*v, fScale, 100);
}

void VPrintSession_Root::GetSettingsBlock(void* block) const {
  uint8_t* p = static_cast<uint8_t*>(block);
  std::memset(p, 0, kPrintSettingsBlockSize);
  std::memcpy(p, &fPaperCode, 2);
  p[2] = fLandscape ? 1 : 0;
  std::memcpy(p + 4, &fPaperWidth, 4);
  std::memcpy(p + 8, &fPaperHeight, 4);
  std::memcpy(p + 12, fPaperMargins, 16);
  std::memcpy(p + 28, fUserMargins, 16);
  std::memcpy(p + 44, &fScale, 2);
  std::memcpy(p + 46, &fHResolution, 2);
  std::memcpy(p + 48, &fVResolution, 2);
}

// The block's paper margins are raised to the previous user margins; Update then raises the user
// margins to at least the paper margins.
void VPrintSession_Root::SetSettingsBlock(const void* block) {
  const uint8_t* p = static_cast<const uint8_t*>(block);
  int32_t previousUser[4];
  std::memcpy(previousUser, fUserMargins, sizeof previousUser);
  std::memcpy(&fPaperCode, p, 2);
  fLandscape = p[2] != 0;
  std::memcpy(&fPaperWidth, p + 4, 4);
  std::memcpy(&fPaperHeight, p + 8, 4);
  std::memcpy(fPaperMargins, p + 12, 16);
  std::memcpy(fUserMargins, p + 28, 16);
  std::memcpy(&fScale, p + 44, 2);
  std::memcpy(&fHResolution, p + 46, 2);
  std::memcpy(&fVResolution, p + 48, 2);
  for (int i = 0; i < 4; ++i) fPaperMargins[i] = std::max(fPaperMargins[i], previousUser[i]);
  Update();
}

void VPrintSession_Root::ClampUserMargins() {
  for (int i = 0; i < 4; ++i) fUserMargins[i] = std::max(fUserMargins[i], fPaperMargins[i]);
}

void VPrintSession_Root::SetPaperSizeInPoints(double width, double height) {
  fPaperCode = 0;
  fPaperWidth = static_cast<int32_t>(std::clamp(width * 2.54 / 72 * 1000, -2147483648.0, 2147483647.0));
  fPaperHeight = static_cast<int32_t>(std::clamp(height * 2.54 / 72 * 1000, -2147483648.0, 2147483647.0));
  fInSync = false;
  Update();
}

void VPrintSession_Root::GetOutput(int32_t* kind, std::string* path) const {
  if (kind) *kind = 0;
  if (path) path->clear();
}

void VPrintSession_Root::Snapshot() {
  GetSettingsBlock(fSnapshot);
  fSnapshotTaken = true;
}

bool VPrintSession_Root::DiffersFromSnapshot() const {
  uint8_t now[kPrintSettingsBlockSize];
  GetSettingsBlock(now);
  // paperCode, landscape, paper size, paper margins, scale.
  return std::memcmp(now, fSnapshot, 3) != 0 || std::memcmp(now + 4, fSnapshot + 4, 24) != 0 ||
         std::memcmp(now + 44, fSnapshot + 44, 2) != 0;
}

void VPrintSession_Root::Update() {
  ClampUserMargins();
  if (fSnapshotTaken && DiffersFromSnapshot()) {
    FreeKeptBlocks();
    fSnapshotTaken = false;
  }
}

void VPrintSession_Root::Reset() {
  fPaperCode = -1;
  fLandscape = false;
  fPaperWidth = fPaperHeight = 0;
  std::fill(std::begin(fPaperMargins), std::end(fPaperMargins), 0);
  std::fill(std::begin(fUserMargins), std::end(fUserMargins), 0);
  fScale = 100;
  fHResolution = fVResolution = 0;
  fFirstPage = 1, fLastPage = -1, fPageLimit = -1, fCopies = 1;
  fPagesToPrint = fCurrentPage = 0;
  Update();
  for (int i = 0; i < 4; ++i) fUserMargins[i] = PrintScaleBy(fPaperMargins[i] + 500, 1, 500) * 500;
}

void VPrintSession_Root::Clear() {
  FreeKeptBlocks();
  fPaperCode = 0;
  fPaperWidth = fPaperHeight = 0;
  std::fill(std::begin(fPaperMargins), std::end(fPaperMargins), 0);
  fScale = 100;
  fHResolution = fVResolution = 0;
  fFirstPage = 1, fLastPage = -1, fPageLimit = -1, fCopies = 1;
  fSnapshotTaken = false;
}

bool VPrintSession_Root::AcquireSession(bool interactive) {
  if (fSessionCount != 0) {
    ++fSessionCount;
    return true;
  }
  PluginCallBlock block;
  if (!PrintHostCall(interactive ? 556 : 558, block)) {
    // No host: the process owns printing.
    fSessionCount = 1;
    fSessionOwned = false;
    return true;
  }
  const bool ok = interactive ? true : block.param1 == 0;
  if (ok) {
    fSessionCount = 1;
    fSessionOwned = block.param2 == 0;
  }
  return fSessionCount != 0;
}

void VPrintSession_Root::ReleaseSession() {
  if (fSessionCount == 1) {
    PluginCallBlock block;
    PrintHostCall(557, block);
    fSessionCount = 0;
  } else if (fSessionCount > 1) {
    --fSessionCount;
  }
}

int32_t VPrintSession_Root::WriteSetup(VStream* stream) {
  if (!stream) return kPrintSetupNoStream;
  stream->PutLong(static_cast<int32_t>(kTagXPRI));
  stream->PutLong(3);
  return WriteTags(stream);
}

int32_t VPrintSession_Root::WriteTags(VStream* stream) {
  if (!stream) return kPrintSetupNoStream;
  stream->PutLong(static_cast<int32_t>(kTagUPRI));
  stream->PutWord(fPaperCode);
  stream->PutWord(fLandscape ? 1 : 0);
  stream->PutLong(fPaperWidth);
  stream->PutLong(fPaperHeight);
  for (int32_t m : fUserMargins) stream->PutLong(m);
  stream->PutWord(fScale);
  stream->PutWord(fHResolution);
  stream->PutWord(fVResolution);
  const std::pair<uint32_t, Handle> kept[] = {{kTagMPRI, fClassicBlock}, {kTagWPRI, fWindowsBlock}, {kTagCPRI, fCarbonBlock}};
  for (const auto& [tag, block] : kept) {
    if (!block) continue;
    stream->PutLong(static_cast<int32_t>(tag));
    stream->PutLong(GetHandleSize(block));
    stream->PutData(*block, GetHandleSize(block));
  }
  return static_cast<int32_t>(stream->GetError());
}

int32_t VPrintSession_Root::BytesLeft(VStream* stream) {
  const int32_t left = stream->GetSize() - stream->GetPos();
  return left > 0 ? left : 0;
}

int32_t VPrintSession_Root::ReadRawBlock(VStream* stream, Handle* block) {
  int32_t length = 0;
  if (const VError err = stream->GetLong(length)) return static_cast<int32_t>(err);
  length = std::min(length, BytesLeft(stream));
  if (length <= 0) return 0;
  Handle h = NewHandle(length);
  if (!h) return static_cast<int32_t>(stream->SetPosByOffset(length));
  int32_t count = length;
  const VError err = stream->GetData(*h, count);
  if (err) {
    DisposeHandle(h);
    return static_cast<int32_t>(err);
  }
  if (*block) DisposeHandle(*block);
  *block = h;
  return 0;
}

int32_t VPrintSession_Root::ReadTag(VStream* stream, uint32_t tag, int32_t version, int32_t option) {
  return VPrintSession_Root::ReadTagPM(stream, tag, version, option, true);
}

int32_t VPrintSession_Root::ReadTagPM(VStream* stream, uint32_t tag, int32_t, int32_t, bool) {
  switch (tag) {
    case kTagUPRI: {
      int16_t landscape = 0;
      stream->GetWord(fPaperCode);
      stream->GetWord(landscape);
      fLandscape = landscape != 0;
      stream->GetLong(fPaperWidth);
      stream->GetLong(fPaperHeight);
      for (int32_t& m : fUserMargins) stream->GetLong(m);
      stream->GetWord(fScale);
      stream->GetWord(fHResolution);
      stream->GetWord(fVResolution);
      if (const VError err = stream->GetError()) return static_cast<int32_t>(err);
      Snapshot();
      return 0;
    }
    case kTagCPRI: return ReadRawBlock(stream, &fCarbonBlock);
    case kTagMPRI: return ReadRawBlock(stream, &fClassicBlock);
    case kTagWPRI: return ReadRawBlock(stream, &fWindowsBlock);
    default:
      stream->SetPosByOffset(-4);
      return kPrintSetupForeignTag;
  }
}

int32_t VPrintSession_Root::ReadFromStream(VStream* stream, int32_t option, bool keepRaw) {
  if (!stream) return kPrintSetupNoStream;
  const bool acquired = AcquireSession(false);
  fInSync = false;
  Clear();
  int32_t source = 0, target = 0;
  stream->GetByteOrders(source, target);
  const auto restore = [&] { stream->SetByteOrders(source, target); };
  int32_t answer = 0;
  uint32_t header = 0;
  stream->GetLong(header);
  if (header == PrintSwap32(kTagXPRI) && stream->GetError() == 0) {
    stream->SetByteOrders(source == 2 ? 1 : 2, target);
    header = kTagXPRI;
  }
  if (header != kTagXPRI || stream->GetError() != 0) {
    restore();
    Reset();
    answer = kPrintSetupNoHeader;
  } else {
    const int32_t version = stream->ReadLong();
    int32_t result = static_cast<int32_t>(stream->GetError());
    // Each tag reads at least its 4 bytes, so the loop ends with the stream.
    while (result == 0) {
      if (BytesLeft(stream) == 0) {
        result = kPrintSetupEndOfStream;
        break;
      }
      uint32_t tag = 0;
      if (const VError err = stream->GetLong(tag)) {
        result = static_cast<int32_t>(err);
        break;
      }
      result = ReadTagPM(stream, tag, version, option, keepRaw);
      if (result == 0 && stream->GetError()) result = static_cast<int32_t>(stream->GetError());
    }
    restore();
    if (result == kPrintSetupEndOfStream || result == kPrintSetupForeignTag) {
      if (!fInSync) {
        Reset();
        answer = kPrintSetupNothingValid;
      }
    } else {
      Reset();
      answer = result;
    }
    if (answer == 0 && fSnapshotTaken && DiffersFromSnapshot()) answer = kPrintSetupChanged;
  }
  if (acquired) ReleaseSession();
  return answer;
}

// --- VPrintSession -----------------------------------------------------------------------------------

VPrintSession::VPrintSession(bool autoAcquire) : fAutoAcquire(autoAcquire) {
  if (autoAcquire) AcquireInteractive();
  Reset();
}

VPrintSession::~VPrintSession() {
  if (fDocumentOpen) EndDocument();
  ReleaseObjects();
  if (fAutoAcquire) ReleaseSession();
  while (fSessionCount > 0) ReleaseSession();
}

void VPrintSession::ReleaseObjects() {
  if (fPrintSettings) PMRelease(fPrintSettings);
  if (fPageFormat) PMRelease(fPageFormat);
  fPrintSettings = nullptr;
  fPageFormat = nullptr;
}

void VPrintSession::SetFirstPage(int32_t n) {
  VPrintSession_Root::SetFirstPage(n);
  if (fPrintSettings && !fHostJob && n > 0) PMSetFirstPage(fPrintSettings, uint32_t(n), false);
}

void VPrintSession::SetLastPage(int32_t n) {
  VPrintSession_Root::SetLastPage(n);
  if (fPrintSettings && !fHostJob) PMSetLastPage(fPrintSettings, n > 0 ? uint32_t(n) : kPMPrintAllPages, false);
}

void VPrintSession::SetCopies(int32_t n) {
  VPrintSession_Root::SetCopies(n);
  if (fSessionOwned && fPrintSettings && n > 0) PMSetCopies(fPrintSettings, uint32_t(n), false);
}

void VPrintSession::SetPageLimit(int32_t n) {
  VPrintSession_Root::SetPageLimit(n);
  if (fPrintSettings && !fHostJob && n > 0) PMSetPageRange(fPrintSettings, 1, uint32_t(n));
}

void VPrintSession::SetJobName(const std::string& name) {
  VPrintSession_Root::SetJobName(name);
  if (fPrintSettings) PMSetJobNameUTF8(fPrintSettings, fJobName);
}

void VPrintSession::SetLandscape(bool landscape) {
  if (landscape == fLandscape) return;
  fLandscape = landscape;
  if (fPageFormat) PMSetOrientation(fPageFormat, landscape ? kPMLandscape : kPMPortrait, false);
  Validate();
}

void VPrintSession::SetScale(int16_t percent) {
  if (percent <= 0 || percent == fScale) return;
  if (fPageFormat) PMSetScale(fPageFormat, percent);
  const int16_t old = PrintUsableScale(fScale);
  for (int32_t* v : {&fPaperWidth, &fPaperHeight}) *v = PrintScaleBy(*v, old, percent);
  for (int32_t& m : fPaperMargins) m = PrintScaleBy(m, old, percent);
  for (int32_t& m : fUserMargins) m = PrintScaleBy(m, old, percent);
  fScale = percent;
}

int32_t VPrintSession::GetColorMode() {
  PMColorMode mode = 0;
  if (!fPrintSettings || PMGetColorMode(fPrintSettings, &mode) != noErr) return -1;
  switch (mode) {
    case kPMBlackAndWhite: return 1;
    case kPMGray: return 5;
    case kPMColor: return 2;
    case kPMDuotone: return 3;
    case kPMSpecialColor: return 4;
    default: return -1;
  }
}

void VPrintSession::SetColorMode(int32_t code) {
  static const PMColorMode kModes[] = {kPMBlackAndWhite, kPMGray, kPMColor, kPMDuotone, kPMSpecialColor};
  if (code >= 1 && code <= 5 && fPrintSettings) PMSetColorMode(fPrintSettings, kModes[code - 1]);
}

void VPrintSession::SetOutput(int32_t kind, const std::string& path) {
  fOutputKind = kind;
  fOutputPath = path.substr(0, 255);
}

void VPrintSession::GetOutput(int32_t* kind, std::string* path) const {
  if (kind) *kind = fOutputKind;
  if (path) *path = fOutputKind >= 2 && fOutputKind <= 4 ? fOutputPath : std::string();
}

bool VPrintSession::AcquireSession(bool interactive) {
  const bool wasZero = fSessionCount == 0;
  if (!VPrintSession_Root::AcquireSession(interactive)) return false;
  if (!wasZero || fSessionCount != 1) return true;
  if (fSessionOwned) {
    PluginCallBlock job;
    if (PrintHostCall(608, job) && job.param1 && job.param2 && job.param3 && job.param4) {
      ReleaseObjects();
      if (fSession) PMRelease(fSession);
      fSession = reinterpret_cast<PMPrintSession>(job.param2);
      fPageFormat = reinterpret_cast<PMPageFormat>(job.param3);
      fPrintSettings = reinterpret_cast<PMPrintSettings>(job.param4);
      PMRetain(fSession);
      PMRetain(fPageFormat);
      PMRetain(fPrintSettings);
      fHostJob = true;
      return true;
    }
  }
  fSessionOwned = true;
  PluginCallBlock info;
  PMPrintSession session = nullptr;
  if (PrintHostCall(130, info) && info.param3) {
    session = reinterpret_cast<PMPrintSession>(info.param3);
    PMRetain(session);
    fResourceFile = GetPrintResourceFile();
  } else if (PMCreateSession(&session) == noErr) {
    fResourceFile = CurResFile();
  } else {
    session = nullptr;
  }
  if (fSession) PMRelease(fSession);
  fSession = session;
  if (!fSession) {
    VPrintSession_Root::ReleaseSession();
    fSessionOwned = false;
    return false;
  }
  return true;
}

void VPrintSession::ReleaseSession() {
  if (fSessionCount == 1 && fSessionOwned) {
    if (fSession) PMRelease(fSession);
    fSession = nullptr;
    fResourceFile = -1;
    fSessionOwned = false;
    if (fHostJob) {
      ReleaseObjects();
      fHostJob = false;
    }
  }
  VPrintSession_Root::ReleaseSession();
}

void VPrintSession::MakeDefaults() {
  if (!AcquireSession(false)) return;
  {
    StResFileSwitch use(fResourceFile);
    if (!fPrintSettings) PMCreatePrintSettings(&fPrintSettings);
    if (!fPageFormat) PMCreatePageFormat(&fPageFormat);
    if (PMSessionDefaultPrintSettings(fSession, fPrintSettings) != noErr ||
        PMSessionDefaultPageFormat(fSession, fPageFormat) != noErr)
      ReleaseObjects();
    else
      fInSync = true;
  }
  ReleaseSession();
}

void VPrintSession::Update() {
  if (fPrintSettings && fPageFormat) {
    PMRect paper{}, page{};
    PMGetAdjustedPaperRect(fPageFormat, &paper);
    PMGetAdjustedPageRect(fPageFormat, &page);
    fPaperWidth = PrintPointsToHmm(paper.right - paper.left);
    fPaperHeight = PrintPointsToHmm(paper.bottom - paper.top);
    SetPaperMargins(PrintPointsToHmm(page.left - paper.left), PrintPointsToHmm(paper.right - page.right),
                    PrintPointsToHmm(page.top - paper.top), PrintPointsToHmm(paper.bottom - page.bottom));
    PMOrientation orientation = kPMPortrait;
    PMGetOrientation(fPageFormat, &orientation);
    fLandscape = orientation == kPMLandscape || orientation == kPMReverseLandscape;
    fPaperCode = PaperCodeForSize(fPaperWidth, fPaperHeight);
    PMResolution resolution{};
    PMGetResolution(fPageFormat, &resolution);
    fHResolution = static_cast<int16_t>(std::clamp(resolution.hRes, -32768.0, 32767.0));
    fVResolution = static_cast<int16_t>(std::clamp(resolution.vRes, -32768.0, 32767.0));
    double scale = 100;
    PMGetScale(fPageFormat, &scale);
    const int16_t newScale = static_cast<int16_t>(std::clamp(scale, 1.0, 32767.0));
    if (newScale != fScale) {
      for (int32_t& m : fUserMargins) m = PrintScaleBy(m, PrintUsableScale(fScale), newScale);
      fScale = newScale;
    }
    PMGetJobNameUTF8(fPrintSettings, &fJobName);
    uint32_t copies = 1, first = 1, last = kPMPrintAllPages;
    PMGetCopies(fPrintSettings, &copies);
    PMGetFirstPage(fPrintSettings, &first);
    PMGetLastPage(fPrintSettings, &last);
    fCopies = static_cast<int32_t>(std::min<uint32_t>(copies, INT32_MAX));
    fFirstPage = static_cast<int32_t>(std::min<uint32_t>(first, INT32_MAX));
    fLastPage = static_cast<int32_t>(std::min<uint32_t>(last, INT32_MAX));
    fPagesToPrint = static_cast<int32_t>(std::clamp<int64_t>(int64_t(fLastPage) - fFirstPage + 1, INT32_MIN, INT32_MAX));
  } else {
    fInSync = false;
    MakeDefaults();
    if (fInSync) {
      const PMRect size{0, 0, PrintHmmToPoints(fPaperHeight), PrintHmmToPoints(fPaperWidth)};
      PMSetPhysicalPaperSize(fPageFormat, &size);
      PMSetOrientation(fPageFormat, fLandscape ? kPMLandscape : kPMPortrait, false);
      PMSetScale(fPageFormat, PrintUsableScale(fScale));
      PMSetJobNameUTF8(fPrintSettings, fJobName);
      if (fCopies > 0) PMSetCopies(fPrintSettings, uint32_t(fCopies), false);
      if (fFirstPage > 0) PMSetFirstPage(fPrintSettings, uint32_t(fFirstPage), false);
      PMSetLastPage(fPrintSettings, fLastPage > 0 ? uint32_t(fLastPage) : kPMPrintAllPages, false);
      if (fPageLimit > 0) PMSetPageRange(fPrintSettings, 1, uint32_t(fPageLimit));
      fInSync = false;
    }
  }
  VPrintSession_Root::Update();
}

void VPrintSession::Reset() {
  fInSync = false;
  MakeDefaults();
  VPrintSession_Root::Reset();
}

void VPrintSession::Validate() {
  if (fSession) {
    PMSessionValidatePrintSettings(fSession, fPrintSettings, nullptr);
    PMSessionValidatePageFormat(fSession, fPageFormat, nullptr);
  }
  fInSync = true;
  Update();
}

void VPrintSession::Clear() {
  if (!fHostJob) ReleaseObjects();
  VPrintSession_Root::Clear();
}

int32_t VPrintSession::ReadTagPM(VStream* stream, uint32_t tag, int32_t version, int32_t option, bool keepRaw) {
  if (keepRaw || (tag != kTagCPRI && tag != kTagMPRI))
    return VPrintSession_Root::ReadTagPM(stream, tag, version, option, keepRaw);
  // Reads `length` bytes (capped by what is left) into a new handle; null when it cannot.
  const auto readBlock = [stream](int32_t length, bool* failed) -> Handle {
    length = std::min(length, BytesLeft(stream));
    if (length <= 0) return nullptr;
    Handle h = NewHandle(length);
    if (!h) {
      stream->SetPosByOffset(length);
      *failed = true;
      return nullptr;
    }
    int32_t count = length;
    if (stream->GetData(*h, count) != 0 || count != length) {
      DisposeHandle(h);
      *failed = true;
      return nullptr;
    }
    return h;
  };
  bool failed = false;
  if (tag == kTagCPRI) {
    if (!fHostJob) ReleaseObjects();
    int32_t total = 0;
    if (const VError err = stream->GetLong(total)) return static_cast<int32_t>(err);
    if (total <= 0) return 0;
    int32_t settingsLength = 0;
    if (const VError err = stream->GetLong(settingsLength)) return static_cast<int32_t>(err);
    bool swapped = false;
    if (settingsLength > kCPRISwapLimit) {
      const int32_t other = static_cast<int32_t>(PrintSwap32(static_cast<uint32_t>(settingsLength)));
      if (other >= 0 && other <= settingsLength) settingsLength = other, swapped = true;
    }
    Handle settings = readBlock(settingsLength, &failed);
    if (settings) {
      const int32_t n = GetHandleSize(settings);
      const char* bytes = *settings;
      const bool closes = n > 5 && std::find(bytes + n - 5, bytes + n, '>') != bytes + n;
      PMPrintSettings object = nullptr;
      if (closes && PMUnflattenPrintSettings(settings, &object) == noErr) fPrintSettings = object;
      DisposeHandle(settings);
    }
    int32_t formatLength = 0;
    if (const VError err = stream->GetLong(formatLength)) return static_cast<int32_t>(err);
    if (swapped) formatLength = static_cast<int32_t>(PrintSwap32(static_cast<uint32_t>(formatLength)));
    Handle format = readBlock(formatLength, &failed);
    if (format) {
      PMPageFormat object = nullptr;
      if (PMUnflattenPageFormat(format, &object) == noErr) fPageFormat = object;
      DisposeHandle(format);
    }
    if (failed) {
      Reset();
      return 0;
    }
    Validate();
    return 0;
  }
  int32_t length = 0;  // 'MPRI'
  if (const VError err = stream->GetLong(length)) return static_cast<int32_t>(err);
  if (fPrintSettings) {
    const int32_t skip = std::min(length, BytesLeft(stream));
    if (skip > 0) stream->SetPosByOffset(skip);
    return 0;
  }
  Handle classic = readBlock(length, &failed);
  if (classic && GetHandleSize(classic) >= 120 && AcquireSession(false)) {
    {
      StResFileSwitch use(fResourceFile);
      PMPrintSettings settings = nullptr;
      PMPageFormat format = nullptr;
      if (PMSessionConvertOldPrintRecord(fSession, classic, &settings, &format) == noErr) {
        ReleaseObjects();
        fPrintSettings = settings;
        fPageFormat = format;
      }
    }
    Validate();
    ReleaseSession();
  }
  if (classic) DisposeHandle(classic);
  return 0;
}

int32_t VPrintSession::WriteTags(VStream* stream) {
  if (!stream) return kPrintSetupNoStream;
  if (!AcquireSession(false) || !fPrintSettings || !fPageFormat) {
    if (fSessionCount) ReleaseSession();
    return VPrintSession_Root::WriteTags(stream);
  }
  // 'UPRI' and the kept Windows block, then fresh Printing Manager blocks.
  Handle kept[2] = {fClassicBlock, fCarbonBlock};
  fClassicBlock = fCarbonBlock = nullptr;
  VPrintSession_Root::WriteTags(stream);
  fClassicBlock = kept[0], fCarbonBlock = kept[1];
  Handle settings = nullptr, format = nullptr, classic = nullptr;
  if (PMFlattenPrintSettings(fPrintSettings, &settings) == noErr &&
      PMFlattenPageFormat(fPageFormat, &format) == noErr) {
    const int32_t s = GetHandleSize(settings), f = GetHandleSize(format);
    stream->PutLong(static_cast<int32_t>(kTagCPRI));
    stream->PutLong(s + f + 8);
    stream->PutLong(s);
    stream->PutData(*settings, s);
    stream->PutLong(f);
    stream->PutData(*format, f);
  }
  if (PMSessionMakeOldPrintRecord(fSession, fPrintSettings, fPageFormat, &classic) == noErr) {
    stream->PutLong(static_cast<int32_t>(kTagMPRI));
    stream->PutLong(GetHandleSize(classic));
    stream->PutData(*classic, GetHandleSize(classic));
  }
  for (Handle h : {settings, format, classic})
    if (h) DisposeHandle(h);
  ReleaseSession();
  return static_cast<int32_t>(stream->GetError());
}

bool VPrintSession::RunDialog(bool print) {
  if (fDocumentOpen) return false;
  const int16_t previousFile = fResourceFile;
  if (!AcquireSession(true)) return false;
  StResFileSwitch use(print ? fResourceFile : previousFile);
  if (print ? !fPrintSettings : !fPageFormat) Reset();
  if (print) {
    PluginCallBlock parameter;
    parameter.param1 = -43200;
    PrintHostCall(554, parameter);
    // A current system: the print settings start from the session's defaults.
    if (fPrintSettings) PMSessionDefaultPrintSettings(fSession, fPrintSettings);
  }
  struct Call {
    VPrintSession* self;
    bool print;
    Boolean accepted = false;
    OSStatus err = noErr;
  } call{this, print};
  EngineRunInMainProcess(
      [](void* data) {
        auto* c = static_cast<Call*>(data);
        c->err = c->print ? PMSessionPrintDialog(c->self->fSession, c->self->fPrintSettings, c->self->fPageFormat,
                                                 &c->accepted)
                          : PMSessionPageSetupDialog(c->self->fSession, c->self->fPageFormat, &c->accepted);
      },
      &call);
  const bool accepted = call.accepted && call.err == noErr;
  if (accepted) {
    fInSync = true;
    Update();
    if (print) fOutputKind = 0;
  }
  ReleaseSession();
  return accepted;
}

bool VPrintSession::PageSetupDialog() { return RunDialog(false); }
bool VPrintSession::PrintDialog() { return RunDialog(true); }

bool VPrintSession::BeginPage() {
  PMRect paper{}, page{};
  PMGetAdjustedPaperRect(fPageFormat, &paper);
  PMGetAdjustedPageRect(fPageFormat, &page);
  PMSessionBeginPage(fSession, fPageFormat, nullptr);
  void* context = nullptr;
  CFStringRef kind = CFStringCreateWithCString(nullptr, kPMGraphicsContextDefault, kCFStringEncodingUTF8);
  PMSessionGetGraphicsContext(fSession, kind, &context);
  CFRelease(kind);
  CGrafPtr port = static_cast<CGrafPtr>(context);
  if (!port) return false;
  if (!fPainter) {
    fPainter = new VPrinterPainter(port);
    if (!fPainter) return false;
  } else {
    fPainter->AttachPort(port);
  }
  fPainter->PushOrigin(static_cast<int32_t>(paper.left - page.left), static_cast<int32_t>(paper.top - page.top));
  return true;
}

VPrinterPainter* VPrintSession::BeginDocument(const std::string& jobName) {
  if (!fPrintSettings || !fPageFormat || fDocumentOpen || !AcquireSession(true)) return nullptr;
  fPainter = nullptr;
  if (!fHostJob) {
    if (!fInSync) Validate();
    if (!jobName.empty()) SetJobName(jobName);
    if (fOutputKind != 0) {
      PluginCallBlock destination;
      destination.param1 = fOutputKind;
      const size_t n = std::min<size_t>(fOutputPath.size(), 255);
      destination.name[0] = static_cast<uint8_t>(n);
      std::memcpy(destination.name + 1, fOutputPath.data(), n);
      destination.param2 = static_cast<intptr_t>('PDST');
      destination.param3 = reinterpret_cast<intptr_t>(fPrintSettings);
      if (!PrintHostCall(583, destination)) {
        // No host: the destination goes straight to the print settings, as the host would.
        static const PMDestinationType kTypes[] = {0, kPMDestinationPrinter, kPMDestinationFile, kPMDestinationFile,
                                                   kPMDestinationFile, kPMDestinationPreview, kPMDestinationFax};
        static const char* const kFormats[] = {nullptr, nullptr, "application/postscript", "application/pdf",
                                               "application/vnd.apple.printing-pict", nullptr, nullptr};
        if (fOutputKind >= 1 && fOutputKind <= 6) {
          CFStringRef format = kFormats[fOutputKind]
                                   ? CFStringCreateWithCString(nullptr, kFormats[fOutputKind], kCFStringEncodingUTF8)
                                   : nullptr;
          CFStringRef location =
              n ? CFStringCreateWithCString(nullptr, fOutputPath.substr(0, n).c_str(), kCFStringEncodingUTF8) : nullptr;
          PMSessionSetDestination(fSession, fPrintSettings, kTypes[fOutputKind], format, location);
          if (format) CFRelease(format);
          if (location) CFRelease(location);
        }
      }
    }
    if (PMSessionBeginDocument(fSession, fPrintSettings, fPageFormat) != noErr) {
      ReleaseSession();
      return nullptr;
    }
  }
  fPagesToPrint = static_cast<int32_t>(std::clamp<int64_t>(int64_t(fLastPage) - fFirstPage + 1, INT32_MIN, INT32_MAX));
  fCurrentPage = 1;
  fDocumentOpen = true;
  BeginPage();
  if (PMSessionError(fSession) == kPMCancel) {
    EndDocument();
    return nullptr;
  }
  return fPainter;
}

bool VPrintSession::NextPage() {
  if (!fDocumentOpen || !fPainter) return false;
  PMSessionEndPage(fSession);
  if (PMSessionError(fSession) == kPMCancel) return false;
  if (++fCurrentPage > fPagesToPrint) return false;
  return BeginPage();
}

void VPrintSession::EndDocument() {
  if (!fDocumentOpen) return;
  if (fPainter && fCurrentPage <= fPagesToPrint) PMSessionEndPage(fSession);
  fPagesToPrint = fCurrentPage = 0;
  fDocumentOpen = false;
  delete fPainter;
  fPainter = nullptr;
  if (!fHostJob) PMSessionEndDocument(fSession);
  ReleaseSession();
}

}  // namespace oldmosa
