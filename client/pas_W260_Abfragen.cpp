#include "pas_W260_Abfragen.h"

#include "cprg_VQ_SQX.h"

namespace vq {

namespace {

TStandardText StandardTextDerZeile(TSQX& sqx) {
    TStandardText t;
    t.iId = sqx.gI("MST_ID");
    t.iStruktur = sqx.gI("MST_Nr_Struktur");
    t.iEbene = sqx.gI("MST_Ebene");
    t.iCode = sqx.gI("MST_Code");
    t.sText = sqx.gS("MST_Text");
    t.dStandkorr = sqx.gD("MST_Standkorr");
    t.sKrzKorr = sqx.gS("MST_KrzKorr");
    return t;
}

template <class Row>
std::string LeseListe(TSQX& oSQX, const std::string& sql, std::vector<Row>& out,
                      Row (*fRow)(TSQX&)) {
    out.clear();
    const std::string error = LeseZeilen(oSQX, sql, [&] { out.push_back(fRow(oSQX)); });
    if (!error.empty()) out.clear();
    return error;
}

}  // namespace

std::string LeseZeilen(TSQX& oSQX, const std::string& sql, const std::function<void()>& fRow) {
    std::string error = oSQX.QueryOpen(sql);
    while (error.empty() && !oSQX.Eof()) {
        fRow();
        error = oSQX.Next();
    }
    oSQX.QueryClose();
    return error;
}

std::string LeseStandardTexte(TSQX& oSQX, int iStrukt, int iEbene,
                              std::vector<TStandardText>& out) {
    return LeseListe(oSQX,
                     "SELECT * FROM MST_MasterTexte WHERE (MST_Nr_Struktur=" + oSQX.vI(iStrukt) +
                         ") AND (MST_Ebene=" + oSQX.vI(iEbene) + ") ORDER BY MST_Code",
                     out, &StandardTextDerZeile);
}

std::string LeseAlleStandardTexte(TSQX& oSQX, std::vector<TStandardText>& out) {
    return LeseListe(oSQX, "SELECT * FROM MST_MasterTexte ORDER BY MST_Ebene,MST_Code", out,
                     &StandardTextDerZeile);
}

std::string NeueStandardTextNummer(TSQX& oSQX, int iStrukt, int iEbene, int& iNummer) {
    iNummer = 0;
    int iMax = 0;
    const std::string error =
        LeseZeilen(oSQX,
                   "SELECT MAX(MST_Code) AS maxy FROM MST_MasterTexte WHERE (MST_Nr_Struktur=" +
                       oSQX.vI(iStrukt) + ") AND (MST_Ebene=" + oSQX.vI(iEbene) + ")",
                   // A level without texts reads as NULL, that is 0.
                   [&] { iMax = oSQX.gI("maxy"); });
    if (error.empty()) iNummer = iMax + 1;
    return error;
}

std::string ZaehleRegelnZuText(TSQX& oSQX, int iMstId, int& iAnzahl) {
    iAnzahl = 0;
    return LeseZeilen(
        oSQX, "SELECT COUNT(*) as anzy FROM MSR_MasterRegeln WHERE MSR_MST_ID=" + oSQX.vI(iMstId),
        [&] { iAnzahl = oSQX.gI("anzy"); });
}

std::string LeseAktionsLog(TSQX& oSQX, std::vector<TAktionsLogZeile>& out) {
    return LeseListe<TAktionsLogZeile>(
        oSQX, "SELECT * FROM SYL_Logging ORDER BY SYL_Standkorr DESC", out, [](TSQX& sqx) {
            TAktionsLogZeile z;
            z.iId = sqx.gI("SYL_ID");
            z.sAktion = sqx.gS("SYL_Aktion");
            z.sClientProgramm = sqx.gS("SYL_ClientProgramm");
            z.sClientVersion = sqx.gS("SYL_ClientVersion");
            z.sComputer = sqx.gS("SYL_Computer");
            z.sKrzKorr = sqx.gS("SYL_KrzKorr");
            z.sMacAdresse = sqx.gS("SYL_MacAdresse");
            z.sTabelle = sqx.gS("SYL_Tabelle");
            z.sWertAlt = sqx.gS("SYL_Wert_Alt");
            z.sWertNeu = sqx.gS("SYL_Wert_Neu");
            z.iRecordId = sqx.gI("SYL_Record_ID");
            z.dStandkorr = sqx.gD("SYL_Standkorr");
            return z;
        });
}

}  // namespace vq
