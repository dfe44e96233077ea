/*
 * Runs a plugin shared library named by a code, which lies in a folder beside the program, and
 * wraps its exports. Each wrapper looks its export up by name at every call, so the library can be
 * loaded, unloaded and loaded again. Texts cross as UTF-16 and values as QelVariant, converted
 * both ways by the helpers below. The one handle, the error text and the SQX component are shared:
 * Execute and XlsCreateEx2 close the SQX connection before the library runs, and XlsDestroy
 * finalizes and unloads. The Xls accessors work only between XlsCreateEx2 and XlsDestroy; outside
 * that window they return neutral values.
 */
#include "pas_QEL_DLL.h"

#include <dlfcn.h>

#include <cstdint>

#include "Qel103.h"
#include "Utf8.h"
#include "cmod_fil.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "pas_QEL_DLLType.h"
#include "system_info.h"

namespace vq {

namespace {

// Decodes each code point with utf8::next and writes it as UTF-16, using a surrogate pair from
// 0x10000 upward. For U+1F600, cp - 0x10000 = 0xF600, giving the high unit 0xD800 + 0x3D = 0xD83D
// and the low unit 0xDC00 + 0x200 = 0xDE00.
std::u16string ToU16(const std::string& s) {
    std::u16string out;
    // A code point never takes more UTF-16 units than UTF-8 bytes (4 bytes give 2 units), so this
    // reserve always suffices.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp = utf8::next(s, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Copies a text the library returned (valid only until its next call).
std::string FromU16(const char16_t* s) {
    std::string out;
    if (!s) return out;
    for (; *s; ++s) {
        char32_t cp = *s;
        // Reading s[1] stays in bounds because *s is non-zero, so s[1] is at least the terminator.
        // A high surrogate followed by a low one is joined: 0xD83D, 0xDE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600. A lone surrogate is appended as it is.
        if (cp >= 0xD800 && cp < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[1] - 0xDC00);
            // Steps over the low unit just consumed; the loop's ++s then moves past the pair.
            ++s;
        }
        utf8::append(out, cp);
    }
    return out;
}

// A variant for the call; the text it points to lives in holder.
QelVariant ToQel(const Variant& v, std::u16string& holder) {
    // Zero-initialized, so the fields the chosen kind leaves unset stay zero.
    QelVariant q{};
    switch (v.kind()) {
        case Variant::Kind::Empty:
            q.kind = QEL_VAR_EMPTY;
            break;
        case Variant::Kind::Null:
            q.kind = QEL_VAR_NULL;
            break;
        case Variant::Kind::Integer:
            q.kind = QEL_VAR_INTEGER;
            q.i = v.asInteger();
            break;
        case Variant::Kind::Real:
        // Money crosses as a plain real.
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
            // q.s points into holder, so holder must live until the library call returns; every
            // caller keeps it as a local beside q.
            holder = ToU16(v.asText());
            q.s = holder.c_str();
            break;
        case Variant::Kind::DateTime:
            q.kind = QEL_VAR_DATETIME;
            q.r = v.asDateTime();
            break;
    }
    return q;
}

Variant FromQel(const QelVariant& q) {
    switch (q.kind) {
        case QEL_VAR_NULL:
            return Variant::null();
        case QEL_VAR_INTEGER:
            return Variant(static_cast<std::int64_t>(q.i));
        case QEL_VAR_REAL:
            return Variant(q.r);
        case QEL_VAR_BOOLEAN:
            return Variant(q.i != 0);
        case QEL_VAR_TEXT:
            return Variant(FromU16(q.s));
        case QEL_VAR_DATETIME:
            return Variant::fromDateTime(q.r);
        // QEL_VAR_EMPTY and any unknown kind become an empty Variant.
        default:
            return Variant();
    }
}

}  // namespace

TCallQelDll::TCallQelDll(TSQX* p_oSQX)
    : m_oSQX(p_oSQX), m_oDLLParam(std::make_unique<TDLLParam>()) {
    // The library lies beside the program; a program file set on the login component (as the
    // tests do) names the program.
    std::string sProgram = os::programPath();
    // A login component overrides the running program's path, so the library folder follows that
    // program file.
    if (m_oSQX && m_oSQX->UserLogin()) sProgram = m_oSQX->UserLogin()->ProgramPath();
    m_sDllPath = AddBackslash(FilePathOf(sProgram));
}

TCallQelDll::~TCallQelDll() {
    UnloadLib();
}

bool TCallQelDll::LoadLib(int iCode) {
    // Loaded once per object: a later call with another code keeps the library that is already
    // loaded.
    if (m_hDLLHandle) return true;
    std::string sName = QelDllFileName(iCode);
    std::string sPath = LoadableQelFile(QelDllFolder(iCode, m_sDllPath), sName);
    m_hDLLHandle = ::dlopen(sPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_hDLLHandle) return true;
    // The loader's reason goes to the debug channel; the user sees the plain message.
    if (const char* why = ::dlerror()) DebugOut(sPath + ": " + why, false);
    // Set only when loading fails. The user sees the plugin name in upper case, while the loader's
    // reason went to the debug output.
    m_sErrorText = "Plugin \"" + UpperCase(sName) + "\" nicht installiert.";
    ShowWarningText(m_sErrorText, "");
    return false;
}

void TCallQelDll::UnloadLib() {
    if (!m_hDLLHandle) return;
    ::dlclose(m_hDLLHandle);
    m_hDLLHandle = nullptr;
}

// Without a loaded library every lookup is null, which makes each wrapper return its neutral value
// or do nothing.
void* TCallQelDll::Sym(const char* sName) const {
    if (!m_hDLLHandle) return nullptr;
    return ::dlsym(m_hDLLHandle, sName);
}

// Looks the export up at this call and calls it; without library or export the neutral value.
#define QEL_CALL(name, neutral, ...)                               \
    do {                                                           \
        auto fn = reinterpret_cast<decltype(&::name)>(Sym(#name)); \
        if (!fn) return neutral;                                   \
        return fn(__VA_ARGS__);                                    \
    } while (0)

#define QEL_CALL_VOID(name, ...)                                   \
    do {                                                           \
        auto fn = reinterpret_cast<decltype(&::name)>(Sym(#name)); \
        if (fn) fn(__VA_ARGS__);                                   \
    } while (0)

// Always returns 0, even when the library cannot be loaded. The SQX connection is closed before
// QelDllInit and QelDllFunction(0, iCode, params) run, and is opened again afterwards. With
// bFreeLib the library is finalized and unloaded in between.
int TCallQelDll::Execute(int iCode, bool bFreeLib) {
    if (!LoadLib(iCode)) return 0;
    if (m_oSQX) m_oSQX->Fini();
    QEL_CALL_VOID(QelDllInit);
    {
        auto fn = reinterpret_cast<decltype(&::QelDllFunction)>(Sym("QelDllFunction"));
        if (fn) fn(0, iCode, m_oDLLParam.get());
    }
    if (bFreeLib) {
        QEL_CALL_VOID(QelDllFini);
        UnloadLib();
    }
    if (m_oSQX) {
        m_oSQX->Fini();
        m_oSQX->Init();
    }
    return 0;
}

// Ignores its arguments. Returns a non-zero XlsDllInit code unchanged and without an error text;
// otherwise it always returns 1 with a text telling whether the export exists.
int TCallQelDll::XlsCreateEx(TSQX* /*oSQX*/, const std::string& /*sReportName*/) {
    if (!LoadLib(kQelCodeXls)) return 1;
    auto init = reinterpret_cast<decltype(&::XlsDllInit)>(Sym("XlsDllInit"));
    if (init) {
        int rc = init();
        if (rc != 0) return rc;
    }
    // The library has no export of that name: the call cannot be made.
    if (!Sym("XlsCreateEx")) {
        m_sErrorText = "Die Funktion \"XlsCreateEx\" ist im Plugin nicht vorhanden.";
        return 1;
    }
    m_sErrorText = "Die Funktion \"XlsCreateEx\" wird nicht unterstützt.";
    return 1;
}

// Unlike Execute, this closes the SQX connection without reopening it, and it leaves the library
// loaded so the accessors below can read the workbook until XlsDestroy.
int TCallQelDll::XlsCreateEx2(const std::string& sMuster, const std::string& sXls,
                              const std::string& sReportName) {
    if (!LoadLib(kQelCodeXls)) return 1;
    if (m_oSQX) m_oSQX->Fini();
    QEL_CALL_VOID(QelDllInit);
    if (auto init = reinterpret_cast<decltype(&::XlsDllInit)>(Sym("XlsDllInit"))) {
        int rc = init();
        if (rc != 0) {
            m_sErrorText = LibraryErrorText();
            return rc;
        }
    }
    auto create = reinterpret_cast<decltype(&::XlsCreateEx2)>(Sym("XlsCreateEx2"));
    if (!create) {
        m_sErrorText = "Die Funktion \"XlsCreateEx2\" ist im Plugin nicht vorhanden.";
        return 1;
    }
    // These UTF-16 copies outlive the create call that receives their pointers.
    std::u16string m = ToU16(sMuster), x = ToU16(sXls), r = ToU16(sReportName);
    int rc = create(m.c_str(), x.c_str(), r.c_str());
    // The library's own error text is taken while the library is still loaded.
    if (rc != 0) m_sErrorText = LibraryErrorText();
    return rc;
}

// Copies the library's text at once, because it stays valid only until the next call. A missing
// export or a blank text yields the generic workbook message.
std::string TCallQelDll::LibraryErrorText() const {
    auto fn = reinterpret_cast<decltype(&::XlsGetErrorText)>(Sym("XlsGetErrorText"));
    std::string sText = fn ? FromU16(fn()) : std::string();
    if (Trim(sText).empty()) sText = "Die Arbeitsmappe kann nicht angelegt werden.";
    return sText;
}

// Teardown runs in the order workbook, XLS part, library, and then unloads. Without a handle it
// does nothing.
void TCallQelDll::XlsDestroy() {
    if (!m_hDLLHandle) return;
    QEL_CALL_VOID(XlsDestroy);
    QEL_CALL_VOID(XlsDllFini);
    QEL_CALL_VOID(QelDllFini);
    UnloadLib();
}

std::string TCallQelDll::XlsGetMusterDatei() {
    auto fn = reinterpret_cast<decltype(&::XlsGetMusterDatei)>(Sym("XlsGetMusterDatei"));
    return fn ? FromU16(fn()) : std::string();
}

std::string TCallQelDll::XlsGetXlsDatei() {
    auto fn = reinterpret_cast<decltype(&::XlsGetXlsDatei)>(Sym("XlsGetXlsDatei"));
    return fn ? FromU16(fn()) : std::string();
}

TDateTime TCallQelDll::XlsGetStand() {
    // 0.0 is returned when the export is missing.
    QEL_CALL(XlsGetStand, 0.0);
}

int TCallQelDll::XlsIndexOf(const std::string& sVar) {
    std::u16string v = ToU16(sVar);
    // -1 means no library or no export, since the lookup found nothing.
    QEL_CALL(XlsIndexOf, -1, v.c_str());
}

void TCallQelDll::XlsCreateNeueZeile(int iPlus) {
    QEL_CALL_VOID(XlsCreateNeueZeile, iPlus);
}

// Without the export this returns the integer 0, not an empty variant.
Variant TCallQelDll::XlsPeak(int iZeile, int iSpalte) {
    auto fn = reinterpret_cast<decltype(&::XlsPeak)>(Sym("XlsPeak"));
    if (!fn) return Variant(0);
    return FromQel(fn(iZeile, iSpalte));
}

bool TCallQelDll::XlsPeakB(int iZeile, int iSpalte) {
    QEL_CALL(XlsPeakB, false, iZeile, iSpalte);
}
TDateTime TCallQelDll::XlsPeakD(int iZeile, int iSpalte) {
    QEL_CALL(XlsPeakD, 0.0, iZeile, iSpalte);
}
int TCallQelDll::XlsPeakI(int iZeile, int iSpalte) {
    QEL_CALL(XlsPeakI, 0, iZeile, iSpalte);
}
double TCallQelDll::XlsPeakR(int iZeile, int iSpalte) {
    QEL_CALL(XlsPeakR, 0.0, iZeile, iSpalte);
}

std::string TCallQelDll::XlsPeakS(int iZeile, int iSpalte) {
    auto fn = reinterpret_cast<decltype(&::XlsPeakS)>(Sym("XlsPeakS"));
    return fn ? FromU16(fn(iZeile, iSpalte)) : std::string();
}

std::string TCallQelDll::XlsParamS(int Nr) {
    auto fn = reinterpret_cast<decltype(&::XlsParamS)>(Sym("XlsParamS"));
    return fn ? FromU16(fn(Nr)) : std::string();
}

void TCallQelDll::XlsPoke(int iZeile, int iSpalte, const Variant& vWert) {
    // Keeps the UTF-16 text of a text variant alive for the call.
    std::u16string holder;
    QelVariant q = ToQel(vWert, holder);
    QEL_CALL_VOID(XlsPoke, iZeile, iSpalte, &q);
}

void TCallQelDll::XlsPokeBByName(const std::string& sVar, bool bWert) {
    std::u16string v = ToU16(sVar);
    QEL_CALL_VOID(XlsPokeBByName, v.c_str(), bWert);
}
void TCallQelDll::XlsPokeDByName(const std::string& sVar, TDateTime dWert) {
    std::u16string v = ToU16(sVar);
    QEL_CALL_VOID(XlsPokeDByName, v.c_str(), dWert);
}
void TCallQelDll::XlsPokeIByName(const std::string& sVar, int iWert) {
    std::u16string v = ToU16(sVar);
    QEL_CALL_VOID(XlsPokeIByName, v.c_str(), iWert);
}
void TCallQelDll::XlsPokeRByName(const std::string& sVar, double rWert) {
    std::u16string v = ToU16(sVar);
    QEL_CALL_VOID(XlsPokeRByName, v.c_str(), rWert);
}
void TCallQelDll::XlsPokeSByName(const std::string& sVar, const std::string& sWert) {
    std::u16string v = ToU16(sVar), w = ToU16(sWert);
    QEL_CALL_VOID(XlsPokeSByName, v.c_str(), w.c_str());
}
void TCallQelDll::XlsPokeVByName(const std::string& sVar, const Variant& vWert) {
    std::u16string v = ToU16(sVar), holder;
    QelVariant q = ToQel(vWert, holder);
    QEL_CALL_VOID(XlsPokeVByName, v.c_str(), &q);
}
void TCallQelDll::XlsZellBByName(const std::string& sVar, bool bWert) {
    std::u16string v = ToU16(sVar);
    QEL_CALL_VOID(XlsZellBByName, v.c_str(), bWert);
}
void TCallQelDll::XlsZellDByName(const std::string& sVar, TDateTime dWert) {
    std::u16string v = ToU16(sVar);
    QEL_CALL_VOID(XlsZellDByName, v.c_str(), dWert);
}
void TCallQelDll::XlsZellIByName(const std::string& sVar, int iWert) {
    std::u16string v = ToU16(sVar);
    QEL_CALL_VOID(XlsZellIByName, v.c_str(), iWert);
}
void TCallQelDll::XlsZellRByName(const std::string& sVar, double rWert) {
    std::u16string v = ToU16(sVar);
    QEL_CALL_VOID(XlsZellRByName, v.c_str(), rWert);
}
void TCallQelDll::XlsZellSByName(const std::string& sVar, const std::string& sWert) {
    std::u16string v = ToU16(sVar), w = ToU16(sWert);
    QEL_CALL_VOID(XlsZellSByName, v.c_str(), w.c_str());
}
void TCallQelDll::XlsZellVByName(const std::string& sVar, const Variant& vWert) {
    std::u16string v = ToU16(sVar), holder;
    QelVariant q = ToQel(vWert, holder);
    QEL_CALL_VOID(XlsZellVByName, v.c_str(), &q);
}

void TCallQelDll::XlsSetStand(TDateTime dWert) {
    QEL_CALL_VOID(XlsSetStand, dWert);
}
void TCallQelDll::XlsSetzePlanJahr(int iJahr) {
    QEL_CALL_VOID(XlsSetzePlanJahr, iJahr);
}
int TCallQelDll::XlsGetSheetNr() {
    QEL_CALL(XlsGetSheetNr, 0);
}
void TCallQelDll::XlsSetSheetNr(int Value) {
    QEL_CALL_VOID(XlsSetSheetNr, Value);
}
// The parameter value is the library's XlsParamS text for the same number.
std::string TCallQelDll::GetParamWert(int Nr) {
    return XlsParamS(Nr);
}

}  // namespace vq
