// QuickDraw stand-in: ports and GWorlds over gfx canvases, regions, polygons and pictures in handles,
// pens, colours, text, blits.
//
// Ports are drawn by our raster core (platform/gfx): 32-bit pixels 0xAARRGGBB in native word order,
// or 1-bit ports kept as black and white words. Region and polygon handles hold QuickDraw's records in
// the machine's byte order; pictures are big-endian version 2 opcodes. Drawing with no current port
// does nothing. Not emulated: colour tables and palettes, indexed depths (2 to 16 bits are kept at 32),
// arcs, graphics devices beyond a placeholder.
#pragma once

#include <memory>

#include "platform/mac/MacTypes.h"
#include "platform/mac/memory/MacMemory.h"

namespace gfx {
class Canvas;
}

struct RGBColor {
  uint16_t red, green, blue;
};

struct Pattern {
  uint8_t pat[8];
};
typedef const Pattern* ConstPatternParam;

// The fixed head of a region record; the inversion lines follow it.
struct MacRegion {
  uint16_t rgnSize;
  Rect rgnBBox;
};
static_assert(sizeof(MacRegion) == 10, "region record head is 10 bytes");
typedef MacRegion* RgnPtr;
typedef RgnPtr* RgnHandle;

// Polygon record: size (10 + 4 per point), bounding box, then the points (v, h), in machine order.
struct MacPolygon {
  int16_t polySize;
  Rect polyBBox;
  Point polyPoints[1];
};
typedef MacPolygon* PolyPtr;
typedef PolyPtr* PolyHandle;

struct BitMap {
  Ptr baseAddr;
  int16_t rowBytes;  // bit 15 set: the record is a PixMap
  Rect bounds;
};

struct ColorSpec {
  int16_t value;
  RGBColor rgb;
};
// ctSize is the number of entries less one.
struct ColorTable {
  int32_t ctSeed;
  int16_t ctFlags;
  int16_t ctSize;
  ColorSpec ctTable[1];
};
typedef ColorTable* CTabPtr;
typedef CTabPtr* CTabHandle;
typedef struct OpaqueGDevice** GDHandle;
struct PixMap {
  Ptr baseAddr;
  int16_t rowBytes;
  Rect bounds;
  int16_t pmVersion, packType;
  int32_t packSize;
  int32_t hRes, vRes;
  int16_t pixelType, pixelSize, cmpCount, cmpSize;
  OSType pixelFormat;
  CTabHandle pmTable;
  void* pmExt;
};
typedef PixMap* PixMapPtr;
typedef PixMapPtr* PixMapHandle;

// A colour icon in memory: the pixel map (its colour table a handle of its own), the mask and
// one-bit icon bit maps, the pixel data handle, then the mask bits and the icon bits.
struct CIcon {
  PixMap iconPMap;
  BitMap iconMask;
  BitMap iconBMap;
  Handle iconData;
  int16_t iconMaskData[1];
};
typedef CIcon* CIconPtr;
typedef CIconPtr* CIconHandle;

struct GrafPort;
typedef GrafPort* GrafPtr;
typedef GrafPort* CGrafPtr;
typedef CGrafPtr GWorldPtr;

typedef int16_t QDErr;
typedef uint32_t GWorldFlags;
typedef int16_t StyleParameter;
typedef uint8_t Style;

struct PenState {
  Point pnLoc;
  Point pnSize;
  int16_t pnMode;
  Pattern pnPat;
};

struct FontInfo {
  int16_t ascent, descent, widMax, leading;
};

// The one hook of the bottleneck table that is called: CopyBits into a port with procs goes to bitsProc.
typedef void (*QDBitsProcPtr)(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
                              RgnHandle maskRgn);
struct CQDProcs {
  void* textProc;
  void* lineProc;
  void* rectProc;
  void* rRectProc;
  void* ovalProc;
  void* arcProc;
  void* polyProc;
  void* rgnProc;
  QDBitsProcPtr bitsProc;
  void* commentProc;
  void* txMeasProc;
  void* getPicProc;
  void* putPicProc;
  void* opcodeProc;
  void* newProc1;
  void* glyphsProc;
  void* printerStatusProc;
  void* newProc4;
  void* newProc5;
  void* newProc6;
};

enum : int16_t {
  srcCopy = 0, srcOr = 1, srcXor = 2, srcBic = 3, notSrcCopy = 4, notSrcOr = 5, notSrcXor = 6, notSrcBic = 7,
  patCopy = 8, patOr = 9, patXor = 10, patBic = 11, notPatCopy = 12, notPatOr = 13, notPatXor = 14, notPatBic = 15,
  blend = 32, transparent = 36, hilite = 50,
};
enum : int32_t {
  blackColor = 33, whiteColor = 30, redColor = 205, greenColor = 341, blueColor = 409,
  cyanColor = 273, magentaColor = 137, yellowColor = 69,
};
enum : Style { normal = 0, bold = 1, italic = 2, underline = 4, outline = 8, shadow = 16, condense = 32, extend = 64 };
enum : int16_t { systemFont = 0, applFont = 1, kFontIDNewYork = 2, kFontIDGeneva = 3, kFontIDMonaco = 4,
                 kFontIDTimes = 20, kFontIDHelvetica = 21, kFontIDCourier = 22 };
enum : OSErr { rgnTooBigErr = -500, noMemForPictPlaybackErr = -145 };
enum : uint8_t { pHiliteBit = 0 };

// --- Ports and GWorlds -------------------------------------------------------------------------------

// Makes port current (null allowed: nothing draws). SetGWorld ignores the device.
void SetPort(GrafPtr port);
void GetPort(GrafPtr* port);
void SetGWorld(CGrafPtr port, GDHandle device);
void GetGWorld(CGrafPtr* port, GDHandle* device);
// Off-screen port of depth 1 or 32 (0 = 32; 2..24 are kept at 32 bits) whose port rectangle is bounds,
// erased to white. paramErr for an empty rectangle or another depth, memFullErr when memory runs out.
// Not emulated: colour tables, devices and flags.
QDErr NewGWorld(GWorldPtr* offscreen, int16_t pixelDepth, const Rect* bounds, CTabHandle cTable, GDHandle device,
                GWorldFlags flags);
// Disposes the GWorld; if it was current, no port is current afterwards.
void DisposeGWorld(GWorldPtr offscreen);
// A port of its own for measuring and recording: port rectangle (0, 0, 1, 1) over a one-pixel buffer.
// Null when memory runs out. Dispose with DisposePort.
CGrafPtr CreateNewPort();
// Makes newPort current; the previous port goes to oldPort (when not null). Answers whether it changed.
Boolean QDSwapPort(CGrafPtr newPort, CGrafPtr* oldPort);
// A port drawing into a canvas the caller owns (window contents); the canvas must outlive the port.
CGrafPtr NewPortOnCanvas(gfx::Canvas* canvas);
// A port owning a new canvas; null when it cannot be made.
CGrafPtr NewPortWithCanvas(std::unique_ptr<gfx::Canvas> canvas);
void DisposePort(CGrafPtr port);
// The canvas under a port (for PNG output and the recorder), null for null.
gfx::Canvas* GetPortCanvas(CGrafPtr port);
// Writes the port's pixels as a PNG file; false when it cannot.
Boolean QDSavePortPNG(CGrafPtr port, const char* path);

// The current port stack: saves the current port, makes port current (when given) and puts the
// saved port back when it goes out of scope; nested savers unwind in order. A saved port that was
// disposed meanwhile is not restored (no port is current then).
class QDPortSaver {
 public:
  QDPortSaver();
  explicit QDPortSaver(CGrafPtr port);
  ~QDPortSaver();
  QDPortSaver(const QDPortSaver&) = delete;
  QDPortSaver& operator=(const QDPortSaver&) = delete;

 private:
  CGrafPtr saved_;
};

Rect* GetPortBounds(CGrafPtr port, Rect* rect);
// Moves the current port's local coordinates so that its top-left is (h, v); the clip region stays.
void SetOrigin(int16_t h, int16_t v);
PixMapHandle GetGWorldPixMap(GWorldPtr offscreen);
PixMapHandle GetPortPixMap(CGrafPtr port);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
// Pixels never move: locking only answers true for a live GWorld.
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
Ptr GetPixBaseAddr(PixMapHandle pm);
// Bytes per row of the pixel words (four per pixel, also for 1-bit ports).
int32_t GetPixRowBytes(PixMapHandle pm);
// 1 or 32.
int16_t GetPixDepth(PixMapHandle pm);
// Not emulated: there is no screen buffer to flush; the region is ignored.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);
void SetPortGrafProcs(CGrafPtr port, CQDProcs* procs);
CQDProcs* GetPortGrafProcs(CGrafPtr port);

// Clip region of the current port (copied in and out); visible region of a port.
void ClipRect(const Rect* r);
void GetClip(RgnHandle rgn);
void SetClip(RgnHandle rgn);
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);

// --- Pen, colours, patterns ----------------------------------------------------------------------------

void PenSize(int16_t width, int16_t height);
void PenMode(int16_t mode);
void PenPat(const Pattern* pat);
// Size 1x1, mode patCopy, black pattern.
void PenNormal();
void GetPenState(PenState* state);
void SetPenState(const PenState* state);
void MoveTo(int16_t h, int16_t v);
void Move(int16_t dh, int16_t dv);
void LineTo(int16_t h, int16_t v);
void Line(int16_t dh, int16_t dv);
void GetPen(Point* pt);
void BackPat(const Pattern* pat);
Pattern* GetQDGlobalsBlack(Pattern* pat);
Pattern* GetQDGlobalsWhite(Pattern* pat);
Pattern* GetQDGlobalsGray(Pattern* pat);
Pattern* GetQDGlobalsLightGray(Pattern* pat);
Pattern* GetQDGlobalsDarkGray(Pattern* pat);

void RGBForeColor(const RGBColor* c);
void RGBBackColor(const RGBColor* c);
void GetForeColor(RGBColor* c);
void GetBackColor(RGBColor* c);
// The eight classic colour numbers (blackColor...); other numbers give black.
void ForeColor(int32_t color);
void BackColor(int32_t color);
void HiliteColor(const RGBColor* c);
void OpColor(const RGBColor* c);
// Highlight mode byte: clearing bit 7 (BitClr numbering 0) makes the next inversion a highlight.
uint8_t LMGetHiliteMode();
void LMSetHiliteMode(uint8_t mode);

// --- Shapes ---------------------------------------------------------------------------------------------

void FrameRect(const Rect* r);
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void InvertRect(const Rect* r);
void FillRect(const Rect* r, const Pattern* pat);
void FrameOval(const Rect* r);
void PaintOval(const Rect* r);
void EraseOval(const Rect* r);
void InvertOval(const Rect* r);
void FillOval(const Rect* r, const Pattern* pat);
void FrameRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void PaintRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void EraseRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void InvertRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void FillRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight, const Pattern* pat);
void FrameRgn(RgnHandle rgn);
void PaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern* pat);
// Colour of a pixel of the current port: each 16-bit channel is the stored byte times 257.
void GetCPixel(int16_t h, int16_t v, RGBColor* c);
// True when the pixel is not white.
Boolean GetPixel(int16_t h, int16_t v);
void SetCPixel(int16_t h, int16_t v, const RGBColor* c);

// --- Regions --------------------------------------------------------------------------------------------

// A new empty region; null and memFullErr from QDError when memory runs out.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void CopyRgn(RgnHandle src, RgnHandle dst);
void SetEmptyRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom);
void RectRgn(RgnHandle rgn, const Rect* r);
void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect);
Boolean EqualRgn(RgnHandle a, RgnHandle b);
Boolean EmptyRgn(RgnHandle rgn);
Boolean PtInRgn(Point pt, RgnHandle rgn);
// Exact: true only when the rectangle shares a pixel with the region.
Boolean RectInRgn(const Rect* r, RgnHandle rgn);
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);
Boolean IsRegionRectangular(RgnHandle rgn);
// Result of the last region or GWorld call: noErr, rgnTooBigErr (a result past 32767 bytes; the
// region is left empty), memFullErr, paramErr (a damaged region record is read as empty).
OSErr QDError();

// Flattened regions: RgnToHandle resizes the handle to the region record's bytes (machine order)
// and copies them; HandleToRgn reads such bytes back into the region, checking every length and
// point: damaged bytes answer paramErr and leave the region as it was.
void RgnToHandle(RgnHandle region, Handle flattenedRgnDataHdl);
OSStatus HandleToRgn(Handle oldRegion, RgnHandle region);

// Recording: between OpenRgn and CloseRgn the pen is hidden and the outlines of framed rectangles,
// ovals, round rectangles and regions, and the lines drawn (LineTo, Line, FramePoly) make the region:
// shapes combine by exclusive or, lines enclose by the even-odd rule. One recording per port at a time.
void OpenRgn();
void CloseRgn(RgnHandle dstRgn);

// --- Polygons --------------------------------------------------------------------------------------------

// Starts recording the current port's lines into a new polygon: the pen location at the first line
// and every line's end point. The pen is hidden until ClosePoly. Null when memory runs out.
PolyHandle OpenPoly();
void ClosePoly();
void KillPoly(PolyHandle poly);
void OffsetPoly(PolyHandle poly, int16_t dh, int16_t dv);
void MapPoly(PolyHandle poly, const Rect* srcRect, const Rect* dstRect);
// Lines from point to point with the pen (the pen ends at the last point).
void FramePoly(PolyHandle poly);
// Fill the area the points enclose (closed implicitly; even-odd rule at pixel centres).
void PaintPoly(PolyHandle poly);
void ErasePoly(PolyHandle poly);
void InvertPoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern* pat);
// Pen visibility: below 0 shapes, lines and text draw nothing (the pen still moves); CopyBits draws.
void HidePen();
void ShowPen();

// --- Pictures -------------------------------------------------------------------------------------------

// Picture record: QuickDraw's version 2 picture format, big-endian as in picture files (read the frame
// with QDGetPictureBounds, not from the record on a little-endian host).
struct Picture {
  int16_t picSize;
  Rect picFrame;
};
typedef Picture* PicPtr;
typedef PicPtr* PicHandle;

// Starts recording the current port's drawing into a new picture with that frame (in local
// coordinates); the pen is hidden until ClosePicture. Null when a picture or a region is already
// being recorded on the port, or memory runs out. Recorded: clip, pen, patterns, colours, text state,
// origin, lines, rectangles, round rectangles, ovals, polygons, regions, text and CopyBits into the
// port (as 32-bit direct pixels). Not emulated: arcs and QDProcs bottlenecks while recording.
PicHandle OpenPicture(const Rect* picFrame);
void ClosePicture();
void KillPicture(PicHandle pic);
// A comment opcode (short without data, long with the handle's bytes).
void PicComment(int16_t kind, int16_t dataSize, Handle dataHandle);
Rect* QDGetPictureBounds(PicHandle pic, Rect* outRect);
// Plays a version 2 picture into the current port, mapping its frame onto dstRect; the port's pen,
// colours, text state and clip come back afterwards. Playback stops at the first opcode it does not
// know or whose data runs past the record. Pixel images go through the port's bitsProc when it has one.
// Not emulated: version 1 pictures, arcs, packed pixel data.
void DrawPicture(PicHandle pic, const Rect* dstRect);

// --- Rectangles -----------------------------------------------------------------------------------------

void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom);
void OffsetRect(Rect* r, int16_t dh, int16_t dv);
void InsetRect(Rect* r, int16_t dh, int16_t dv);
// Intersection into dst (an empty result is (0,0,0,0)); answers whether it is non-empty.
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst);
void UnionRect(const Rect* a, const Rect* b, Rect* dst);
Boolean PtInRect(Point pt, const Rect* r);
Boolean EqualRect(const Rect* a, const Rect* b);
Boolean EmptyRect(const Rect* r);

// --- Text -----------------------------------------------------------------------------------------------

// Font numbers: 0 system ("Lucida Grande"), 1 application ("Geneva"), 2 New York, 3 Geneva, 4 Monaco,
// 20 Times, 21 Helvetica, 22 Courier; other installed names get numbers from 1024 on first use.
void TextFont(int16_t font);
void TextFace(StyleParameter face);
void TextMode(int16_t mode);
// 0 means 12.
void TextSize(int16_t size);
void GetFNum(ConstStr255Param name, int16_t* familyID);
// The port's font number, size and face (0 for a null port).
int16_t GetPortTextFont(CGrafPtr port);
int16_t GetPortTextSize(CGrafPtr port);
Style GetPortTextFace(CGrafPtr port);
void GetFontName(int16_t familyID, Str255 name);
void GetFontInfo(FontInfo* info);
// Byte text is Mac Roman. Text is drawn at the pen (baseline), which advances by its width.
void DrawText(const void* textBuf, int16_t firstByte, int16_t byteCount);
void DrawString(ConstStr255Param s);
void DrawChar(int16_t ch);
int16_t TextWidth(const void* textBuf, int16_t firstByte, int16_t byteCount);
int16_t StringWidth(ConstStr255Param s);
int16_t CharWidth(int16_t ch);

// --- Blits and scrolling --------------------------------------------------------------------------------

// Copies between port bitmaps (GetPortBitMapForCopyBits) or from a plain BitMap or PixMap in memory
// (1-bit bitmaps; PixMaps of 1, 2, 4 or 8 bits through their colour table, or 32-bit native words), inside
// maskRgn and, when the destination is the current port, its clip and visible regions. Modes 0-7,
// transparent, blend. The current port's fore and back colours colour 1-bit sources and name the
// transparent colour. When the destination is the current port and has a bitsProc hook, the hook gets
// the call. Not emulated: colourising of 32-bit sources, 16-bit PixMaps, destinations that are not ports.
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
              RgnHandle maskRgn);
// The default bitsProc: copies into the current port.
void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode, RgnHandle maskRgn);
// Copies where the mask is black (1-bit) or blends by its darkness (32-bit mask); white leaves the
// destination untouched.
void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* maskRect, const Rect* dstRect);
void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
                  const Rect* maskRect, const Rect* dstRect, int16_t mode, RgnHandle maskRgn);
// Moves the pixels of r in the current port by (dh, dv) inside the clip and visible regions, erases
// the uncovered part with the background and puts it in updateRgn (when not null).
void ScrollRect(const Rect* r, int16_t dh, int16_t dv, RgnHandle updateRgn);
