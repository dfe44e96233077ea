#pragma once

#include <memory>
#include <string>

#include "DateTime.h"
#include "Variant.h"

namespace vq {

class TSQX;

// The parameter block of the spreadsheet library's generic function QelDllFunction.
class TDLLParam {
public:
    int m_iPar1 = 0, m_iPar2 = 0, m_iPar3 = 0, m_iPar4 = 0;
    double m_rPar1 = 0, m_rPar2 = 0, m_rPar3 = 0, m_rPar4 = 0;
    TDateTime m_dPar1 = 0, m_dPar2 = 0, m_dPar3 = 0, m_dPar4 = 0;
    std::string m_sPar1, m_sPar2, m_sPar3, m_sPar4;
    void* m_oPar1 = nullptr;
    void* m_oPar2 = nullptr;
    void* m_oPar3 = nullptr;
    void* m_oPar4 = nullptr;
};

// Loads the spreadsheet library Qel103 from the program's folder at run time and calls its
// exports, each looked up by name at the call. Texts cross the boundary as UTF-16 and the
// library's result texts are copied at once. While no library is loaded every wrapper does
// nothing and returns its neutral value. Nothing throws.
class TCallQelDll {
public:
    // CreateEx: keeps the database component (not owned); the library is not yet loaded.
    explicit TCallQelDll(TSQX* p_oSQX);
    virtual ~TCallQelDll();
    TCallQelDll(const TCallQelDll&) = delete;
    TCallQelDll& operator=(const TCallQelDll&) = delete;

    // The generic call of the library's function iCode; 0.
    virtual int Execute(int iCode, bool bFreeLib);
    // Loads the library for code 4 and calls its "XlsCreateEx" export (which Qel103 does not
    // have: then 1 with an error text).
    virtual int XlsCreateEx(TSQX* oSQX, const std::string& sReportName);
    // Loads the library, closes the database connection, initialises the library and opens the
    // template sMuster for the output sXls. 0 on success; otherwise ErrorText says why.
    int XlsCreateEx2(const std::string& sMuster, const std::string& sXls,
                     const std::string& sReportName);
    // Saves and closes the workbook and unloads the library.
    virtual void XlsDestroy();

    virtual std::string XlsGetMusterDatei();
    virtual std::string XlsGetXlsDatei();
    virtual TDateTime XlsGetStand();
    virtual int XlsIndexOf(const std::string& sVar);
    virtual void XlsCreateNeueZeile(int iPlus);
    virtual Variant XlsPeak(int iZeile, int iSpalte);
    virtual bool XlsPeakB(int iZeile, int iSpalte);
    virtual TDateTime XlsPeakD(int iZeile, int iSpalte);
    virtual int XlsPeakI(int iZeile, int iSpalte);
    virtual double XlsPeakR(int iZeile, int iSpalte);
    virtual std::string XlsPeakS(int iZeile, int iSpalte);
    virtual std::string XlsParamS(int Nr);
    virtual void XlsPoke(int iZeile, int iSpalte, const Variant& vWert);
    virtual void XlsPokeBByName(const std::string& sVar, bool bWert);
    virtual void XlsPokeDByName(const std::string& sVar, TDateTime dWert);
    virtual void XlsPokeIByName(const std::string& sVar, int iWert);
    virtual void XlsPokeRByName(const std::string& sVar, double rWert);
    virtual void XlsPokeSByName(const std::string& sVar, const std::string& sWert);
    virtual void XlsPokeVByName(const std::string& sVar, const Variant& vWert);
    virtual void XlsZellBByName(const std::string& sVar, bool bWert);
    virtual void XlsZellDByName(const std::string& sVar, TDateTime dWert);
    virtual void XlsZellIByName(const std::string& sVar, int iWert);
    virtual void XlsZellRByName(const std::string& sVar, double rWert);
    virtual void XlsZellSByName(const std::string& sVar, const std::string& sWert);
    virtual void XlsZellVByName(const std::string& sVar, const Variant& vWert);
    virtual void XlsSetStand(TDateTime dWert);
    virtual void XlsSetzePlanJahr(int iJahr);
    virtual int XlsGetSheetNr();
    virtual void XlsSetSheetNr(int Value);
    virtual std::string GetParamWert(int Nr);

    bool Loaded() const { return m_hDLLHandle != nullptr; }
    const std::string& ErrorText() const { return m_sErrorText; }
    TDLLParam* DLLParam() const { return m_oDLLParam.get(); }
    // The program's folder with a trailing "/", where the library is looked for.
    const std::string& DllPath() const { return m_sDllPath; }
    void SetDllPath(const std::string& sPath) { m_sDllPath = sPath; }

private:
    // Loads the library of iCode; on failure the warning "Plugin "QEL103.DLL" nicht
    // installiert." is shown, kept as ErrorText, and false returned.
    bool LoadLib(int iCode);
    void UnloadLib();
    void* Sym(const char* sName) const;
    // The library's error text (never empty).
    std::string LibraryErrorText() const;

    TSQX* m_oSQX = nullptr;
    std::unique_ptr<TDLLParam> m_oDLLParam;
    void* m_hDLLHandle = nullptr;
    std::string m_sDllPath;
    std::string m_sErrorText;
};

}  // namespace vq
