#pragma once

#include <memory>
#include <string>

#include "DateTime.h"
#include "Variant.h"
#include "cmod_XlsFileMuster.h"
#include "pas_QEL_DLL.h"

namespace vq {

class TSQX;

// One workbook report written through the spreadsheet library: finds the template
// <DirRepo>/<report name>.xlsm/.xlsx/.xls of the login component of the database component
// (or the output name after "Formular" of section "Datei" of <DirRepo>/<report name>.ini),
// chooses the numbered output file in DirTemp, and has the library fill a copy of the template.
// The writes go to the library; Close (or the destructor) saves the workbook and unloads the
// library.
//
// Failures never throw: a missing library, a template that is not found or cannot be opened
// leave ErrorText set (the writes then do nothing), and Close reports a workbook that was not
// written. A computation returns that text as its error.
class TXlsCall {
public:
    // CreateEx: the road every workbook report takes.
    static std::unique_ptr<TXlsCall> CreateEx(TSQX* oSQX, const std::string& sReportName);
    // Template and output are the same file.
    static std::unique_ptr<TXlsCall> CreateWithFileName(TSQX* oSQX, const std::string& sFileName);
    virtual ~TXlsCall();
    TXlsCall(const TXlsCall&) = delete;
    TXlsCall& operator=(const TXlsCall&) = delete;

    // Saves and closes the workbook and unloads the library (once; the destructor does it when
    // nobody did). Returns ErrorText, or, when no error was known, a text saying that the
    // output file XlsDatei does not exist afterwards; empty when the workbook was written.
    // The written workbook is remembered as LastWrittenWorkbook.
    std::string Close();

    void CreateNeueZeile(int iPlus);
    int IndexOf(const std::string& sVar);
    Variant Peak(int iZeile, int iSpalte);
    bool PeakB(int iZeile, int iSpalte);
    TDateTime PeakD(int iZeile, int iSpalte);
    int PeakI(int iZeile, int iSpalte);
    double PeakR(int iZeile, int iSpalte);
    std::string PeakS(int iZeile, int iSpalte);
    void Poke(int iZeile, int iSpalte, const Variant& vWert);
    std::string ParamS(int Nr);
    void PokeBByName(const std::string& sVar, bool bWert);
    void PokeDByName(const std::string& sVar, TDateTime dWert);
    void PokeIByName(const std::string& sVar, int iWert);
    void PokeRByName(const std::string& sVar, double rWert);
    void PokeSByName(const std::string& sVar, const std::string& sWert);
    void PokeVByName(const std::string& sVar, const Variant& vWert);
    void ZellBByName(const std::string& sVar, bool bWert);
    void ZellDByName(const std::string& sVar, TDateTime dWert);
    void ZellIByName(const std::string& sVar, int iWert);
    void ZellRByName(const std::string& sVar, double rWert);
    void ZellSByName(const std::string& sVar, const std::string& sWert);
    void ZellVByName(const std::string& sVar, const Variant& vWert);
    void SetzePlanjahr(int iJahr);

    TDateTime Stand();
    void SetStand(TDateTime dWert);
    int SheetNr();
    void SetSheetNr(int iNr);
    const std::string& MusterDatei() const { return m_sMusterDatei; }
    const std::string& XlsDatei() const { return m_sXlsDatei; }
    const std::string& ErrorText() const { return m_sErrorText; }

    // The workbook the last successful Close of this process wrote; the engine run names it in
    // the response of an "XLSX" request. ForgetLastWrittenWorkbook clears it (per request).
    static const std::string& LastWrittenWorkbook();
    static void ForgetLastWrittenWorkbook();

private:
    TXlsCall() = default;

    std::unique_ptr<TCallQelDll> m_oDllCall;
    std::string m_sMusterDatei;
    std::string m_sXlsDatei;
    std::string m_sErrorText;
    bool m_bClosed = false;
};

}  // namespace vq
