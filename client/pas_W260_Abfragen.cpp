/*
 * Query helpers for the client's lists. Each builds SQL text from the caller's values and hands it
 * either to the table list's CreateList or to LeseZeilen, which runs the query and calls a row
 * callback. Output parameters are reset before the query runs, and every helper returns the
 * database's error text unchanged, empty on success.
 */
#include "pas_W260_Abfragen.h"

#include "cprg_VQ_SQX.h"

namespace vq {

std::string LeseZeilen(TSQX& oSQX, const std::string& sql, const std::function<void()>& fRow) {
    std::string error = oSQX.QueryOpen(sql);
    // The loop stops at the first failing Next, so fRow never sees a row after an error.
    // QueryClose runs in every case, even when QueryOpen itself failed.
    while (error.empty() && !oSQX.Eof()) {
        fRow();
        error = oSQX.Next();
    }
    oSQX.QueryClose();
    return error;
}

std::string LeseStandardTexte(TSQX& oSQX, int iStrukt, int iEbene,
                              TVQList_TABLE_MST_MasterTexte& out) {
    return out.CreateList(
        oSQX,
        "WHERE (MST_Nr_Struktur=" + oSQX.vI(iStrukt) + ") AND (MST_Ebene=" + oSQX.vI(iEbene) + ")",
        "ORDER BY MST_Code", false);
}

std::string LeseAlleStandardTexte(TSQX& oSQX, TVQList_TABLE_MST_MasterTexte& out) {
    return out.CreateList(oSQX, "", "ORDER BY MST_Ebene,MST_Code", false);
}

const TVQRecord_TABLE_MST_MasterTexte& StandardTextAt(const TVQList_TABLE_MST_MasterTexte& oListe,
                                                      int i) {
    // The list is filled with records of its own table only; its positions count from 1.
    return static_cast<const TVQRecord_TABLE_MST_MasterTexte&>(*oListe.RecordByIndex(i + 1));
}

std::string NaechsteNummer(TSQX& oSQX, const std::string& sTable, const std::string& sVar,
                           const std::string& sWhere, int& iNummer) {
    // Resetting first means a failed query leaves 0, not a stale value from the caller.
    iNummer = 0;
    int iMax = 0;
    const std::string error = LeseZeilen(oSQX,
                                         "SELECT MAX(" + sVar + ") AS maxy FROM " + sTable +
                                             (sWhere.empty() ? std::string() : " WHERE " + sWhere),
                                         // No row to take it from reads as NULL, that is 0.
                                         [&] { iMax = oSQX.gI("maxy"); });
    // For example, a stored maximum of 7 gives 8, and an empty selection gives 1. On error iNummer
    // stays 0, which no successful call returns.
    if (error.empty()) iNummer = iMax + 1;
    return error;
}

std::string NeueStandardTextNummer(TSQX& oSQX, int iStrukt, int iEbene, int& iNummer) {
    return NaechsteNummer(
        oSQX, "MST_MasterTexte", "MST_Code",
        "(MST_Nr_Struktur=" + oSQX.vI(iStrukt) + ") AND (MST_Ebene=" + oSQX.vI(iEbene) + ")",
        iNummer);
}

std::string ZaehleRegelnZuText(TSQX& oSQX, int iMstId, int& iAnzahl) {
    // A failed count leaves 0, so the caller must check the error text before trusting the number.
    iAnzahl = 0;
    return LeseZeilen(
        oSQX, "SELECT COUNT(*) as anzy FROM MSR_MasterRegeln WHERE MSR_MST_ID=" + oSQX.vI(iMstId),
        [&] { iAnzahl = oSQX.gI("anzy"); });
}

std::string LeseAktionsLog(TSQX& oSQX, std::vector<TAktionsLogZeile>& out) {
    out.clear();
    const std::string error =
        LeseZeilen(oSQX, "SELECT * FROM SYL_Logging ORDER BY SYL_Standkorr DESC", [&] {
            TAktionsLogZeile& z = out.emplace_back();
            z.iId = oSQX.gI("SYL_ID");
            z.sAktion = oSQX.gS("SYL_Aktion");
            z.sClientProgramm = oSQX.gS("SYL_ClientProgramm");
            z.sClientVersion = oSQX.gS("SYL_ClientVersion");
            z.sComputer = oSQX.gS("SYL_Computer");
            z.sKrzKorr = oSQX.gS("SYL_KrzKorr");
            z.sMacAdresse = oSQX.gS("SYL_MacAdresse");
            z.sTabelle = oSQX.gS("SYL_Tabelle");
            z.sWertAlt = oSQX.gS("SYL_Wert_Alt");
            z.sWertNeu = oSQX.gS("SYL_Wert_Neu");
            z.iRecordId = oSQX.gI("SYL_Record_ID");
            z.dStandkorr = oSQX.gD("SYL_Standkorr");
        });
    // Rows appended before a later Next failed are dropped. The caller gets either the whole log
    // or an empty list, never a partial one.
    if (!error.empty()) out.clear();
    return error;
}

}  // namespace vq
