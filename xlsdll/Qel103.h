/* The exports of the spreadsheet template library Qel103 (file Qel103.so), for the program that
 * loads it with dlopen and looks each export up by name with dlsym.
 *
 * Calling convention: plain C functions (extern "C", the platform's C calling convention), no
 * C++ types at the boundary, and no exception ever leaves an export.
 *  - Integers are int32_t, date-times double (days since 30.12.1899), Booleans bool (one byte).
 *  - Texts go in and out as NUL-terminated UTF-16 (char16_t). A text passed in is read during
 *    the call only (NULL counts as empty). A text returned belongs to the library: it stays
 *    valid until the next call of any export and must be copied by the caller at once; the
 *    caller never frees it.
 *  - Variants are QelVariant records: passed in by pointer (NULL counts as Empty), returned by
 *    value; a returned text variant points into the library's result text as above.
 * Before XlsDllInit (and after XlsDllFini) every export returns the neutral value of its kind:
 * XlsGetErrorText "Fehler: Nicht initialisiert.", XlsIndexOf -1, XlsPeak the integer 0, texts
 * empty, numbers 0, Booleans false.
 */
#ifndef QEL103_H
#define QEL103_H

#ifdef __cplusplus
#include <cstdint>
extern "C" {
#else
#include <stdbool.h>
#include <stdint.h>
#include <uchar.h>
#endif

/* The kinds of QelVariant, in the order of the system's variant type. */
enum {
    QEL_VAR_EMPTY = 0,
    QEL_VAR_NULL = 1,
    QEL_VAR_INTEGER = 2, /* i */
    QEL_VAR_REAL = 3,    /* r */
    QEL_VAR_BOOLEAN = 4, /* i: 0 or 1 */
    QEL_VAR_TEXT = 5,    /* s */
    QEL_VAR_DATETIME = 6 /* r */
};

typedef struct QelVariant {
    int32_t kind;
    int32_t reserved;
    int64_t i;
    double r;
    const char16_t* s;
} QelVariant;

void QelDllInit(void);
void QelDllFini(void);
int32_t QelDllFunction(intptr_t AppHandle, int32_t iFunktion, void* pParam);
int32_t XlsDllInit(void);
int32_t XlsDllFini(void);

int32_t XlsCreateEx2(const char16_t* sMuster, const char16_t* sXls, const char16_t* sReportName);
void XlsDestroy(void);
const char16_t* XlsGetErrorText(void);
const char16_t* XlsGetMusterDatei(void);
const char16_t* XlsGetXlsDatei(void);
double XlsGetStand(void);
void XlsSetStand(double dWert);
int32_t XlsGetSheetNr(void);
void XlsSetSheetNr(int32_t Value);
void XlsSetzePlanJahr(int32_t iJahr);
int32_t XlsIndexOf(const char16_t* sVar);
void XlsCreateNeueZeile(int32_t iPlus);

void XlsPoke(int32_t iZeile, int32_t iSpalte, const QelVariant* vWert);
QelVariant XlsPeak(int32_t iZeile, int32_t iSpalte);
bool XlsPeakB(int32_t iZeile, int32_t iSpalte);
double XlsPeakD(int32_t iZeile, int32_t iSpalte);
int32_t XlsPeakI(int32_t iZeile, int32_t iSpalte);
double XlsPeakR(int32_t iZeile, int32_t iSpalte);
const char16_t* XlsPeakS(int32_t iZeile, int32_t iSpalte);
const char16_t* XlsParamS(int32_t Nr);

void XlsPokeBByName(const char16_t* sVar, bool bWert);
void XlsPokeDByName(const char16_t* sVar, double dWert);
void XlsPokeIByName(const char16_t* sVar, int32_t iWert);
void XlsPokeRByName(const char16_t* sVar, double rWert);
void XlsPokeSByName(const char16_t* sVar, const char16_t* sWert);
void XlsPokeVByName(const char16_t* sVar, const QelVariant* vWert);
void XlsZellBByName(const char16_t* sVar, bool bWert);
void XlsZellDByName(const char16_t* sVar, double dWert);
void XlsZellIByName(const char16_t* sVar, int32_t iWert);
void XlsZellRByName(const char16_t* sVar, double rWert);
void XlsZellSByName(const char16_t* sVar, const char16_t* sWert);
void XlsZellVByName(const char16_t* sVar, const QelVariant* vWert);

#ifdef __cplusplus
}
#endif

#endif /* QEL103_H */
