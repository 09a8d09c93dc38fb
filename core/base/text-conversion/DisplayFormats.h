// Display formats: numeric patterns applied to number texts, text masks, references to stored
// and localised formats, and the one-byte format selectors of older form objects.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VString.h"

// The language context of a process (the language runtime's; opaque here).
class VDBLanguageContext;

namespace oldmosa {

// What the display formats ask of the database, the language and the form editor. The higher
// layers install one; without it no reference is resolved and there are no stored formats.
class IDisplayFormatServices {
public:
  virtual ~IDisplayFormatServices() = default;
  // The language context of the current process, null when there is none.
  virtual VDBLanguageContext* GetCurrentLanguageContext() = 0;
  // The current database keeps stored formats.
  virtual bool HasStoredFormats() = 0;
  // The pattern of the stored format of that name; false when there is none.
  virtual bool FindStoredFormat(const mosa::VString& name, mosa::VString& pattern) = 0;
  // Resolves a ":list,item" reference in place (the form editor's service).
  virtual void ResolveLocalizedReference(VDBLanguageContext* context, mosa::VString& text) = 0;
};

IDisplayFormatServices* GetDisplayFormatServices();
void SetDisplayFormatServices(IDisplayFormatServices* services);

// Format descriptor of text-entry objects: kind 1 legacy selector, 4 normalised; the selector
// points to three bytes (code, flag, format index); mode 3 picture, 4 date, 11 time.
struct VFormatDescriptor {
  uint8_t kind = 0;
  uint8_t* selector = nullptr;
  uint8_t mode = 0;
};

void ApplyNumericFormat(VDBLanguageContext* context, mosa::VString& number, const mosa::VString& format,
                        const double* value);
// number: rewritten, up to 255 characters.
void FormatNumberPString(uint8_t* number, const uint8_t* format);
void FormatRealWithPattern(mosa::VString& number, const mosa::VString& format, const double* value);
void FormatRealWithPatternInContext(VDBLanguageContext* context, mosa::VString& number, const mosa::VString& format,
                                    const double* value);

void ResolveFormatText(VDBLanguageContext* context, mosa::VString& format, int32_t kind);
void ResolveFormatTextRaw(VDBLanguageContext* context, mosa::VString& format, int32_t kind);
// format: rewritten, at most 80 characters.
void ResolveFormatPString(VDBLanguageContext* context, uint8_t* format, int32_t kind);
mosa::VString GetDisplayFormatCopy(const mosa::VString& format);
// dest: 256 bytes.
void ResolveFormatPStringInProcess(uint8_t* dest, const uint8_t* format);

void FillTextMask(mosa::VString& text, const mosa::VString& mask);
// text: rewritten, at most 80 characters.
void ApplyTextFormatPString(uint8_t* text, const uint8_t* mask);

bool NormalizeFormatSelector(VFormatDescriptor* descriptor, int32_t mode);
int16_t GetFormatListID();

}  // namespace oldmosa
