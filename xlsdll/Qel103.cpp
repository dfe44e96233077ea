// The exports of the spreadsheet template library. Each export checks that the library is ready
// (data module and service object exist) and forwards to the service object; texts are turned
// from and into UTF-16 here, and every export catches whatever is thrown below it, so that no
// exception reaches the program that loaded the library.
#include "Qel103.h"

#include <string>

#include "Utf8.h"
#include "Variant.h"
#include "dat_Qel103.h"
#include "pas_Qel103.h"

// extern "C" keeps each name unmangled so dlsym finds it as written, and default visibility marks
// it for export; the test expects no other symbol of the library to be visible.
#define QEL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using vq::DatQel103;
using vq::TDatQel103;
using vq::TXlsDll;
using vq::Variant;

// Static storage, so the pointer handed out on failure stays valid while the library is loaded.
const char16_t kEmptyText[] = u"";

// The result text of the last export that returned one; the caller copies it at once.
std::u16string& resultText() {
    static std::u16string text;
    return text;
}

// The window handle the caller handed over; the library shows no windows of its own.
intptr_t g_appHandle = 0;

// Turns the caller's UTF-16 into the UTF-8 the service object takes; a null pointer gives an empty
// string.
std::string fromUtf16(const char16_t* s) {
    std::string out;
    if (!s) return out;
    for (; *s; ++s) {
        char32_t cp = *s;
        // A high surrogate followed by a low one makes one code point: 0xD83D, 0xDE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. s[1] is read only when s[0] is nonzero, and a
        // terminating zero fails the low test.
        if (cp >= 0xD800 && cp <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[1] - 0xDC00);
            ++s;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate
        }
        vq::utf8::append(out, cp);
    }
    return out;
}

// Encodes UTF-8 as UTF-16 into the shared buffer and returns its start.
const char16_t* toResult(const std::string& s) {
    std::u16string& out = resultText();
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp = vq::utf8::next(s, i);
        // A decoded value above 0x10FFFF or in the surrogate range becomes U+FFFD, so the result
        // is always well-formed UTF-16.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out.c_str();
}

// A null pointer and an unknown kind both give a default Variant; a boolean is any nonzero i, and
// a date-time travels in r.
Variant fromQel(const QelVariant* v) {
    if (!v) return {};
    switch (v->kind) {
        case QEL_VAR_NULL:
            return Variant::null();
        case QEL_VAR_INTEGER:
            return Variant(static_cast<std::int64_t>(v->i));
        case QEL_VAR_REAL:
            return Variant(v->r);
        case QEL_VAR_BOOLEAN:
            return Variant(v->i != 0);
        case QEL_VAR_TEXT:
            return Variant(fromUtf16(v->s));
        case QEL_VAR_DATETIME:
            return Variant::fromDateTime(v->r);
        default:
            return {};
    }
}

// Kinds with no counterpart stay QEL_VAR_EMPTY; Money goes out as a real, and a text points into
// the shared result buffer.
QelVariant toQel(const Variant& v) {
    QelVariant q{QEL_VAR_EMPTY, 0, 0, 0.0, nullptr};
    switch (v.kind()) {
        case Variant::Kind::Null:
            q.kind = QEL_VAR_NULL;
            break;
        case Variant::Kind::Integer:
            q.kind = QEL_VAR_INTEGER;
            q.i = v.asInteger();
            break;
        case Variant::Kind::Real:
        case Variant::Kind::Money:
            q.kind = QEL_VAR_REAL;
            q.r = v.asReal();
            break;
        case Variant::Kind::Boolean:
            q.kind = QEL_VAR_BOOLEAN;
            q.i = v.asBoolean() ? 1 : 0;
            break;
        case Variant::Kind::Text:
            q.kind = QEL_VAR_TEXT;
            q.s = toResult(v.asText());
            break;
        case Variant::Kind::DateTime:
            q.kind = QEL_VAR_DATETIME;
            q.r = v.asDateTime();
            break;
        default:
            break;
    }
    return q;
}

// XlsDllInit creates both; XlsDllFini, and QelDllFunction with codes 1 to 3, leave neither.
bool ready() {
    return DatQel103 && DatQel103->m_oXlsDll;
}

TXlsDll& dll() {
    return *DatQel103->m_oXlsDll;
}

// Runs fn when the library is ready, else gives the neutral value; whatever fn throws ends as
// the neutral value too.
template <class R, class Fn>
R guarded(R neutral, Fn&& fn) {
    // The ready check sits inside the try, so nothing thrown below escapes.
    try {
        if (!ready()) return neutral;
        return fn();
    } catch (...) {
        return neutral;
    }
}

template <class Fn>
void guardedVoid(Fn&& fn) {
    try {
        if (ready()) fn();
    } catch (...) {
    }
}

// Deleting a null pointer does nothing, so this may run whether or not a module exists; clearing
// the pointer keeps ready() from seeing a freed module.
void dropDataModule() {
    delete DatQel103;
    DatQel103 = nullptr;
}

}  // namespace

// No unit of this library has a deferred initialisation; the two calls keep their place in the
// order of calls.
QEL_EXPORT void QelDllInit(void) {}

QEL_EXPORT void QelDllFini(void) {}

// Always returns 0; codes outside 1 to 3 only store the handle.
QEL_EXPORT int32_t QelDllFunction(intptr_t AppHandle, int32_t iFunktion, void* /*pParam*/) {
    try {
        g_appHandle = AppHandle;
        if (iFunktion >= 1 && iFunktion <= 3) {
            // A data module left over is freed, not lost; the library ends not ready either way.
            dropDataModule();
            DatQel103 = new TDatQel103();
            dropDataModule();
        }
    } catch (...) {
    }
    return 0;
}

// Any earlier module is freed first, so a second call starts over; if construction throws, the
// half-built module is dropped and the library stays not ready. The result is 0 either way.
QEL_EXPORT int32_t XlsDllInit(void) {
    try {
        dropDataModule();
        DatQel103 = new TDatQel103();
        DatQel103->m_oXlsDll = std::make_unique<TXlsDll>();
    } catch (...) {
        dropDataModule();
    }
    return 0;
}

QEL_EXPORT int32_t XlsDllFini(void) {
    try {
        // The service object goes first, while DatQel103 still points at the module that owns it.
        if (DatQel103) DatQel103->m_oXlsDll.reset();
        dropDataModule();
    } catch (...) {
        // If destruction throws, the pointer is cleared without another delete.
        DatQel103 = nullptr;
    }
    return 0;
}

// Not guarded like the others: before init it returns 0, and anything thrown becomes 1, the same
// result the test sees for a template that cannot be opened.
QEL_EXPORT int32_t XlsCreateEx2(const char16_t* sMuster, const char16_t* sXls,
                                const char16_t* sReportName) {
    try {
        if (!ready()) return 0;
        std::string muster = fromUtf16(sMuster), xls = fromUtf16(sXls);
        std::string report = fromUtf16(sReportName);
        return dll().XlsCreateEx2(muster, xls, report);
    } catch (...) {
        return 1;
    }
}

QEL_EXPORT void XlsDestroy(void) {
    guardedVoid([] { dll().XlsDestroy(); });
}

QEL_EXPORT const char16_t* XlsGetErrorText(void) {
    try {
        // Not ready gives this fixed text instead of the empty text the other text exports give.
        if (!ready()) return toResult("Fehler: Nicht initialisiert.");
        return toResult(dll().ErrorText());
    } catch (...) {
        return kEmptyText;
    }
}

QEL_EXPORT const char16_t* XlsGetMusterDatei(void) {
    return guarded<const char16_t*>(kEmptyText, [] { return toResult(dll().XlsGetMusterDatei()); });
}

QEL_EXPORT const char16_t* XlsGetXlsDatei(void) {
    return guarded<const char16_t*>(kEmptyText, [] { return toResult(dll().XlsGetXlsDatei()); });
}

QEL_EXPORT double XlsGetStand(void) {
    return guarded<double>(0, [] { return dll().XlsGetStand(); });
}

QEL_EXPORT void XlsSetStand(double dWert) {
    guardedVoid([&] { dll().XlsSetStand(dWert); });
}

QEL_EXPORT int32_t XlsGetSheetNr(void) {
    return guarded<int32_t>(0, [] { return dll().XlsGetSheetNr(); });
}

QEL_EXPORT void XlsSetSheetNr(int32_t Value) {
    guardedVoid([&] { dll().XlsSetSheetNr(Value); });
}

QEL_EXPORT void XlsSetzePlanJahr(int32_t iJahr) {
    guardedVoid([&] { dll().XlsSetzePlanJahr(iJahr); });
}

QEL_EXPORT int32_t XlsIndexOf(const char16_t* sVar) {
    return guarded<int32_t>(-1, [&] { return dll().XlsIndexOf(fromUtf16(sVar)); });
}

QEL_EXPORT void XlsCreateNeueZeile(int32_t iPlus) {
    guardedVoid([&] { dll().XlsCreateNeueZeile(iPlus); });
}

QEL_EXPORT void XlsPoke(int32_t iZeile, int32_t iSpalte, const QelVariant* vWert) {
    // A null vWert reaches Poke as a default Variant through fromQel.
    guardedVoid([&] { dll().Poke(iZeile, iSpalte, fromQel(vWert)); });
}

QEL_EXPORT QelVariant XlsPeak(int32_t iZeile, int32_t iSpalte) {
    // The neutral peek is an integer 0.
    const QelVariant zero{QEL_VAR_INTEGER, 0, 0, 0.0, nullptr};
    return guarded<QelVariant>(zero, [&] { return toQel(dll().Peak(iZeile, iSpalte)); });
}

QEL_EXPORT bool XlsPeakB(int32_t iZeile, int32_t iSpalte) {
    return guarded<bool>(false, [&] { return dll().PeakB(iZeile, iSpalte); });
}

QEL_EXPORT double XlsPeakD(int32_t iZeile, int32_t iSpalte) {
    return guarded<double>(0, [&] { return dll().PeakD(iZeile, iSpalte); });
}

QEL_EXPORT int32_t XlsPeakI(int32_t iZeile, int32_t iSpalte) {
    return guarded<int32_t>(0, [&] { return dll().PeakI(iZeile, iSpalte); });
}

QEL_EXPORT double XlsPeakR(int32_t iZeile, int32_t iSpalte) {
    return guarded<double>(0, [&] { return dll().PeakR(iZeile, iSpalte); });
}

QEL_EXPORT const char16_t* XlsPeakS(int32_t iZeile, int32_t iSpalte) {
    return guarded<const char16_t*>(kEmptyText,
                                    [&] { return toResult(dll().PeakS(iZeile, iSpalte)); });
}

QEL_EXPORT const char16_t* XlsParamS(int32_t Nr) {
    return guarded<const char16_t*>(kEmptyText, [&] { return toResult(dll().ParamS(Nr)); });
}

QEL_EXPORT void XlsPokeBByName(const char16_t* sVar, bool bWert) {
    guardedVoid([&] { dll().XlsPokeBByName(fromUtf16(sVar), bWert); });
}

QEL_EXPORT void XlsPokeDByName(const char16_t* sVar, double dWert) {
    guardedVoid([&] { dll().XlsPokeDByName(fromUtf16(sVar), dWert); });
}

QEL_EXPORT void XlsPokeIByName(const char16_t* sVar, int32_t iWert) {
    guardedVoid([&] { dll().XlsPokeIByName(fromUtf16(sVar), iWert); });
}

QEL_EXPORT void XlsPokeRByName(const char16_t* sVar, double rWert) {
    guardedVoid([&] { dll().XlsPokeRByName(fromUtf16(sVar), rWert); });
}

QEL_EXPORT void XlsPokeSByName(const char16_t* sVar, const char16_t* sWert) {
    // Both texts are copied before anything else happens (fromUtf16 makes the copies).
    guardedVoid([&] {
        std::string name = fromUtf16(sVar);
        std::string value = fromUtf16(sWert);
        dll().XlsPokeSByName(name, value);
    });
}

QEL_EXPORT void XlsPokeVByName(const char16_t* sVar, const QelVariant* vWert) {
    guardedVoid([&] { dll().XlsPokeVByName(fromUtf16(sVar), fromQel(vWert)); });
}

QEL_EXPORT void XlsZellBByName(const char16_t* sVar, bool bWert) {
    guardedVoid([&] { dll().XlsZellBByName(fromUtf16(sVar), bWert); });
}

QEL_EXPORT void XlsZellDByName(const char16_t* sVar, double dWert) {
    guardedVoid([&] { dll().XlsZellDByName(fromUtf16(sVar), dWert); });
}

QEL_EXPORT void XlsZellIByName(const char16_t* sVar, int32_t iWert) {
    guardedVoid([&] { dll().XlsZellIByName(fromUtf16(sVar), iWert); });
}

QEL_EXPORT void XlsZellRByName(const char16_t* sVar, double rWert) {
    guardedVoid([&] { dll().XlsZellRByName(fromUtf16(sVar), rWert); });
}

QEL_EXPORT void XlsZellSByName(const char16_t* sVar, const char16_t* sWert) {
    guardedVoid([&] { dll().XlsZellSByName(fromUtf16(sVar), fromUtf16(sWert)); });
}

QEL_EXPORT void XlsZellVByName(const char16_t* sVar, const QelVariant* vWert) {
    guardedVoid([&] { dll().XlsZellVByName(fromUtf16(sVar), fromQel(vWert)); });
}
