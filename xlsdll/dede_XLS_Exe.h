#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DateTime.h"
#include "Variant.h"
#include "cmod_string.h"
#include "xlsx_workbook.h"

namespace vq {

// The workbook object of the spreadsheet library: one template opened in the workbook engine,
// described by the template's ".ini" file (section "Datei": content rows, column variables,
// named cells, stand and plan-year cells, row ranges deleted on saving, free parameters, an
// output name). The caller adds rows copied from the template's content rows, writes values by
// column variable or named cell, reads cells, and finally saves.
//
// Init, Save and Fini return the engine's error text (empty on success); writes and reads of
// single cells report nothing: unknown names and cells the engine refuses are passed over.
class TXlsPatch {
public:
    // CreateEx: template path, output path, the engine to work on (not owned), or nullptr for
    // an engine of its own.
    TXlsPatch(const std::string& p_sXlsMuster, const std::string& p_sXlsDatei,
              sheet::XlsxWorkbook* p_oImport);
    ~TXlsPatch();
    TXlsPatch(const TXlsPatch&) = delete;
    TXlsPatch& operator=(const TXlsPatch&) = delete;

    std::string Init();
    std::string Save();
    std::string Fini();

    void CreateNeueZeile(int p_iQuellZeile);
    void PokeByName(const std::string& p_sName, const Variant& vWert);
    void ZellByName(const std::string& p_sName, const Variant& vWert);
    void Poke(int iZeile, int iSpalte, const Variant& vWert);
    Variant Peak(int iZeile, int iSpalte);
    bool PeakB(int iZeile, int iSpalte);
    TDateTime PeakD(int iZeile, int iSpalte);
    int PeakI(int iZeile, int iSpalte);
    double PeakR(int iZeile, int iSpalte);
    std::string PeakS(int iZeile, int iSpalte);
    std::string ParamS(int Nr);
    void SetzePlanjahr(int p_iJahr);
    int IndexOf(const std::string& p_sName);

    int QuellZeile() const { return m_iQuellZeile; }
    int QuellAnzahl() const { return m_iQuellAnz; }
    const std::string& XlsDatei() const { return m_sXlsDatei; }
    const std::string& XlsMuster() const { return m_sXlsMuster; }
    TDateTime Stand() const { return m_Stand; }
    void SetStand(TDateTime d) { m_Stand = d; }
    int SheetNr();
    void SetSheetNr(int Value);
    int AktZeile() const { return m_iAktZeile; }

private:
    void ReadDescription(const std::string& sIni);
    void WriteStandCell();

    int m_iQuellZeile = 1;
    int m_iQuellAnz = 1;
    int m_iAnfZeileMinus1 = 0;
    int m_iAktZeile = 1;
    int m_iSheetNr = 0;
    TStringList m_SLZellName, m_SLZellSheet, m_SLZellZeile, m_SLZellSpalte;
    TStringList m_SLVarName, m_SLVarSpalte, m_SLVarFaktor;
    // The column and divisor of each column variable as numbers: every row writes them.
    std::vector<int> m_varSpalte;
    std::vector<double> m_varFaktor;
    TStringList m_SLParameter;
    TStringList m_SLLoeschAnf, m_SLLoeschEnd;
    std::string m_sXlsFormular;
    std::string m_sXlsMuster;
    std::string m_sXlsDatei;
    std::string m_sStand;
    TDateTime m_Stand = 0;
    std::string m_sPlanjahr;
    sheet::XlsxWorkbook* m_oFlexCelImport1 = nullptr;  // the workbook engine
    std::unique_ptr<sheet::XlsxWorkbook> m_ownImport;  // set when m_bCreated
    bool m_bOpen = false;
    bool m_bCreated = false;
    bool m_bSchonMal = false;
};

}  // namespace vq
