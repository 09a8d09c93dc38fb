// Throughput of the code-page conversions beside ICU's converters on megabytes of real text of
// each code page (both directions, output checked equal to ICU's), and of comparison.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/tests/LibraryFlippers.h"
#include "core/text/intl/IntlConversions.h"
#include "core/text/intl/IntlResources.h"
#include "core/text/intl/VIntlMgr.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

using namespace oldmosa;

struct Setup {
  IntlResourceFile folder{std::string(ZK_APP_RESOURCES_DIR) + "/ClassLibrary.rsrc"};
  Setup() {
    GetIntlEnvironment().applicationFile = std::string(ZK_APP_RESOURCES_DIR) + "/../MacOS/zkapp";
    GetIntlEnvironment().resources = &folder;
    IntlInit(1033);
  }
};

Setup& Env() {
  static Setup s;
  return s;
}

// ---- the code pages and their text ----

const char* const kWestern =
    "Le vendredi, la réunion du comité s’est prolongée jusqu’à la tombée de la nuit : on y a "
    "discuté du budget, des crédits accordés aux écoles et de la rénovation du théâtre. « Nous "
    "n’avons pas le choix », a déclaré la trésorière — les dépenses dépassent déjà les prévisions "
    "de l’été… Über die Änderungen der Straßenbahnlinie wird am Donnerstag abgestimmt; die "
    "Bürger können ihre Einwände bis Mittwoch schriftlich einreichen. Größere Umbauten sind für "
    "das nächste Frühjahr geplant. El año pasado, la compañía abrió una oficina en La Coruña; "
    "según su director, el crecimiento continuará si la economía española mantiene el ritmo. "
    "¿Quién pagará la ampliación del puerto? A canção mais conhecida do grupo fala de saudade e "
    "de um coração que não esquece. Œuvres complètes, tome III, pp. 112–118; prix : 24,50 ¤.\n";

const char* const kCyrillic =
    "В пятницу заседание комитета затянулось до позднего вечера: обсуждали бюджет, средства "
    "для школ и ремонт городского театра. «У нас нет выбора», — сказала казначей; расходы уже "
    "превысили летние расчёты. Жители могут подать свои возражения до среды, а голосование "
    "назначено на четверг. Съёмки фильма начнутся весной, если погода позволит.\n";

const char* const kJapanese =
    "金曜日の委員会は夜遅くまで続き、予算や学校への補助金、市立劇場の改修について話し合われた。"
    "「ほかに選択肢はありません」と会計担当者は述べ、支出はすでに夏の見込みを上回っていると説明した。"
    "住民は水曜日まで書面で意見を提出することができ、採決は木曜日に行われる予定です。"
    "カタカナのデータベース、ひらがなのテキスト、全角の数字１２３も含まれます。\n";

struct CodePage {
  const char* name;
  int32_t lcid;
  bool windows;    // the Windows set of the language, else its Mac set
  const char* icu; // the converter the tables were made from
  const char* text;
};

const CodePage kPages[] = {
    {"Mac Roman", 1033, false, "macintosh", kWestern},
    {"Windows-1252", 1033, true, "windows-1252", kWestern},
    {"Mac Cyrillic", 1049, false, "x-mac-cyrillic", kCyrillic},
    {"Windows-1251", 1049, true, "windows-1251", kCyrillic},
    {"Mac Japanese", 1041, false, "ibm-943_P15A-2003", kJapanese},
};

constexpr size_t kTextBytes = 8 << 20;

// The page's text as bytes (about kTextBytes) and as the UTF-16 those bytes stand for,
// both made by ICU's converter.
struct PageText {
  std::vector<uint8_t> bytes;
  std::u16string units;
  UConverter* icu = nullptr;
};

const PageText& Text(int page) {
  static PageText texts[std::size(kPages)];
  PageText& t = texts[page];
  if (t.icu) return t;
  UErrorCode e = U_ZERO_ERROR;
  t.icu = ucnv_open(kPages[page].icu, &e);
  UChar paragraph[4096];
  UConverter* utf8 = ucnv_open("UTF-8", &e);
  const int32_t n = ucnv_toUChars(utf8, paragraph, 4096, kPages[page].text, -1, &e);
  ucnv_close(utf8);
  char encoded[8192];
  int32_t m = ucnv_fromUChars(t.icu, encoded, sizeof encoded, paragraph, n, &e);
  while (t.bytes.size() < kTextBytes) t.bytes.insert(t.bytes.end(), encoded, encoded + m);
  t.units.resize(t.bytes.size());
  UChar* out = reinterpret_cast<UChar*>(t.units.data());
  const char* in = reinterpret_cast<const char*>(t.bytes.data());
  ucnv_resetToUnicode(t.icu);
  ucnv_toUnicode(t.icu, &out, out + t.units.size(), &in, in + t.bytes.size(), nullptr, true, &e);
  t.units.resize(size_t(out - reinterpret_cast<UChar*>(t.units.data())));
  if (U_FAILURE(e)) t.units.clear();
  return t;
}

bool OursToUnicode(const CodePage& p, VIntlMgr* mgr, const std::vector<uint8_t>& in, std::u16string& out) {
  const uint8_t* src = in.data();
  char16_t* dst = out.data();
  bool done = p.windows ? IntlWinBytesToUnicode(mgr, src, dst, dst + out.size(), int32_t(in.size()))
                        : IntlBytesToUnicode(mgr, src, dst, dst + out.size(), int32_t(in.size()));
  out.resize(size_t(dst - out.data()));
  return done;
}

bool OursToBytes(const CodePage& p, VIntlMgr* mgr, const std::u16string& in, std::vector<uint8_t>& out) {
  const char16_t* src = in.data();
  uint8_t* dst = out.data();
  bool done = p.windows ? IntlUnicodeToWinBytes(mgr, src, dst, dst + out.size(), int32_t(in.size()))
                        : IntlUnicodeToBytes(mgr, src, dst, dst + out.size(), int32_t(in.size()));
  out.resize(size_t(dst - out.data()));
  return done;
}

size_t IcuToUnicode(UConverter* c, const std::vector<uint8_t>& in, std::u16string& out) {
  UErrorCode e = U_ZERO_ERROR;
  ucnv_resetToUnicode(c);
  UChar* dst = reinterpret_cast<UChar*>(out.data());
  const char* src = reinterpret_cast<const char*>(in.data());
  ucnv_toUnicode(c, &dst, dst + out.size(), &src, src + in.size(), nullptr, true, &e);
  return size_t(dst - reinterpret_cast<UChar*>(out.data()));
}

size_t IcuToBytes(UConverter* c, const std::u16string& in, std::vector<uint8_t>& out) {
  UErrorCode e = U_ZERO_ERROR;
  ucnv_resetFromUnicode(c);
  char* dst = reinterpret_cast<char*>(out.data());
  const UChar* src = reinterpret_cast<const UChar*>(in.data());
  ucnv_fromUnicode(c, &dst, dst + out.size(), &src, src + in.size(), nullptr, true, &e);
  return size_t(dst - reinterpret_cast<char*>(out.data()));
}

// The timed loops convert the text in pieces of kPiece bytes (or units) into one reused
// buffer, as the program converts its text; the whole text is checked once against ICU's.
constexpr size_t kPiece = 64 * 1024;

template <class Convert>
void InPieces(size_t total, Convert convert) {
  for (size_t at = 0; at < total; at += kPiece) convert(at, std::min(kPiece, total - at));
}

// ---- bytes -> UTF-16 ----

void BM_BytesToUnicode(benchmark::State& state) {
  Env();
  const CodePage& p = kPages[state.range(0)];
  const PageText& t = Text(int(state.range(0)));
  VIntlMgr* mgr = GetIntlMgr(p.lcid);
  std::u16string whole(t.bytes.size(), u'\0');
  if (!OursToUnicode(p, mgr, t.bytes, whole) || whole != t.units) state.SkipWithError("output differs from ICU's");
  std::u16string out(kPiece, u'\0');
  for (auto _ : state) {
    InPieces(t.bytes.size(), [&](size_t at, size_t n) {
      const uint8_t* src = t.bytes.data() + at;
      char16_t* dst = out.data();
      if (p.windows) IntlWinBytesToUnicode(mgr, src, dst, out.data() + out.size(), int32_t(n));
      else IntlBytesToUnicode(mgr, src, dst, out.data() + out.size(), int32_t(n));
      benchmark::DoNotOptimize(dst);
      benchmark::ClobberMemory();
    });
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bytes.size()));
  state.SetLabel(p.name);
  mgr->Release();
}

void BM_IcuBytesToUnicode(benchmark::State& state) {
  const CodePage& p = kPages[state.range(0)];
  const PageText& t = Text(int(state.range(0)));
  std::u16string whole(t.bytes.size(), u'\0');
  if (IcuToUnicode(t.icu, t.bytes, whole) != t.units.size()) state.SkipWithError("ICU failed");
  std::u16string out(kPiece, u'\0');
  for (auto _ : state) {
    InPieces(t.bytes.size(), [&](size_t at, size_t n) {
      UErrorCode e = U_ZERO_ERROR;
      ucnv_resetToUnicode(t.icu);
      UChar* dst = reinterpret_cast<UChar*>(out.data());
      const char* src = reinterpret_cast<const char*>(t.bytes.data() + at);
      ucnv_toUnicode(t.icu, &dst, dst + out.size(), &src, src + n, nullptr, true, &e);
      benchmark::DoNotOptimize(dst);
      benchmark::ClobberMemory();
    });
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bytes.size()));
  state.SetLabel(p.name);
}

// ---- UTF-16 -> bytes ----

void BM_UnicodeToBytes(benchmark::State& state) {
  Env();
  const CodePage& p = kPages[state.range(0)];
  const PageText& t = Text(int(state.range(0)));
  VIntlMgr* mgr = GetIntlMgr(p.lcid);
  std::vector<uint8_t> whole(t.units.size() * 2);
  if (!OursToBytes(p, mgr, t.units, whole) || whole != t.bytes) state.SkipWithError("output differs from ICU's");
  std::vector<uint8_t> out(2 * kPiece);
  for (auto _ : state) {
    InPieces(t.units.size(), [&](size_t at, size_t n) {
      const char16_t* src = t.units.data() + at;
      uint8_t* dst = out.data();
      if (p.windows) IntlUnicodeToWinBytes(mgr, src, dst, out.data() + out.size(), int32_t(n));
      else IntlUnicodeToBytes(mgr, src, dst, out.data() + out.size(), int32_t(n));
      benchmark::DoNotOptimize(dst);
      benchmark::ClobberMemory();
    });
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bytes.size()));
  state.SetLabel(p.name);
  mgr->Release();
}

void BM_IcuUnicodeToBytes(benchmark::State& state) {
  const CodePage& p = kPages[state.range(0)];
  const PageText& t = Text(int(state.range(0)));
  std::vector<uint8_t> whole(t.units.size() * 2);
  if (IcuToBytes(t.icu, t.units, whole) != t.bytes.size()) state.SkipWithError("ICU failed");
  std::vector<uint8_t> out(2 * kPiece);
  for (auto _ : state) {
    InPieces(t.units.size(), [&](size_t at, size_t n) {
      UErrorCode e = U_ZERO_ERROR;
      ucnv_resetFromUnicode(t.icu);
      char* dst = reinterpret_cast<char*>(out.data());
      const UChar* src = reinterpret_cast<const UChar*>(t.units.data() + at);
      ucnv_fromUnicode(t.icu, &dst, dst + out.size(), &src, src + n, nullptr, true, &e);
      benchmark::DoNotOptimize(dst);
      benchmark::ClobberMemory();
    });
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bytes.size()));
  state.SetLabel(p.name);
}

constexpr int kPageCount = int(std::size(kPages));
BENCHMARK(BM_BytesToUnicode)->DenseRange(0, kPageCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuBytesToUnicode)->DenseRange(0, kPageCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnicodeToBytes)->DenseRange(0, kPageCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuUnicodeToBytes)->DenseRange(0, kPageCount - 1)->Unit(benchmark::kMillisecond);

void BM_CompareLoose(benchmark::State& state) {
  Env();
  VIntlMgr* mgr = GetCurrentIntlMgr();
  std::u16string a(256, u'a'), b(256, u'A');
  b.back() = state.range(0) ? u'\u00E9' : u'B';
  for (auto _ : state)
    benchmark::DoNotOptimize(mgr->CompareUniStrings(a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), false));
}
BENCHMARK(BM_CompareLoose)->Arg(0)->Arg(1);

}  // namespace
