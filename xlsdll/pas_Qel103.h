#pragma once

#include <memory>
#include <string>

#include "DateTime.h"
#include "Variant.h"

namespace vq {

class TXlsPatch;

// The service object behind the library's exports: holds the current workbook object (one at a
// time) and the paths it was created with. Without a workbook object every operation gives the
// neutral value (texts empty, numbers 0, false, IndexOf -1, Peak the integer 0).
//
// ErrorText is the only error channel: the engine's text when the template could not be opened
// (XlsCreateEx2 then returns 1), or when saving failed in XlsDestroy.
class TXlsDll {
public:
    TXlsDll();
    ~TXlsDll();
    TXlsDll(const TXlsDll&) = delete;
    TXlsDll& operator=(const TXlsDll&) = delete;

    int XlsCreateEx2(const std::string& sMuster, const std::string& sXls,
                     const std::string& sReportName);
    void XlsDestroy();
    std::string XlsGetMusterDatei();
    std::string XlsGetXlsDatei();
    TDateTime XlsGetStand();
    int XlsIndexOf(const std::string& sVar);
    void XlsCreateNeueZeile(int iPlus);
    void XlsPokeBByName(const std::string& sVar, bool bWert);
    void XlsPokeDByName(const std::string& sVar, TDateTime dWert);
    void XlsPokeIByName(const std::string& sVar, int iWert);
    void XlsPokeRByName(const std::string& sVar, double rWert);
    void XlsPokeSByName(const std::string& sVar, const std::string& sWert);
    void XlsPokeVByName(const std::string& sVar, const Variant& vWert);
    void XlsZellBByName(const std::string& sVar, bool bWert);
    void XlsZellDByName(const std::string& sVar, TDateTime dWert);
    void XlsZellIByName(const std::string& sVar, int iWert);
    void XlsZellRByName(const std::string& sVar, double rWert);
    void XlsZellSByName(const std::string& sVar, const std::string& sWert);
    void XlsZellVByName(const std::string& sVar, const Variant& vWert);
    void XlsSetStand(TDateTime dWert);
    void XlsSetzePlanJahr(int iJahr);

    Variant Peak(int iZeile, int iSpalte);
    bool PeakB(int iZeile, int iSpalte);
    TDateTime PeakD(int iZeile, int iSpalte);
    int PeakI(int iZeile, int iSpalte);
    double PeakR(int iZeile, int iSpalte);
    std::string PeakS(int iZeile, int iSpalte);
    std::string ParamS(int Nr);
    void Poke(int iZeile, int iSpalte, const Variant& vWert);
    int XlsGetSheetNr();
    void XlsSetSheetNr(int Value);

    const std::string& MusterDatei() const { return m_sMusterDatei; }
    const std::string& XlsDatei() const { return m_sXlsDatei; }
    const std::string& ErrorText() const { return m_sErrorText; }
    int SheetNr() { return XlsGetSheetNr(); }
    void SetSheetNr(int Value) { XlsSetSheetNr(Value); }

private:
    std::string m_sMusterDatei;
    std::string m_sXlsDatei;
    std::unique_ptr<TXlsPatch> m_oXls;
    std::string m_sErrorText;
};

}  // namespace vq
