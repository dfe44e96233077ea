#include "cmod_SYL.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "cmod_fil.h"
#include "cmod_string.h"
#include "cmod_sys.h"
#include "cprg_UserLogin.h"
#include "cprg_VQ_SQX.h"
#include "system_info.h"

namespace vq {

namespace {

const char* const kErrorTitle = "Es ist ein Fehler aufgetreten:";

// Lengths of the text columns of SYL_Logging.
constexpr int kLenShort = 20;  // action, program, version, user, MAC address
constexpr int kLenName = 50;   // computer, table
constexpr int kLenValue = 80;  // old and new value

// How often a row is tried under the next number when its number was taken meanwhile.
constexpr int kVersuche = 20;

std::string reported(const std::string& sError) {
    ShowWarningText(sError, kErrorTitle);
    return sError;
}

std::string Groesste(TSQX& sqx, int& iMax) {
    const std::string sError = sqx.QueryOpen("SELECT max(SYL_ID) as maxy FROM SYL_Logging");
    if (!sError.empty()) return sError;
    iMax = sqx.gI("maxy");
    sqx.QueryClose();
    return {};
}

// The row under the number iId: none, this one (its values as written), or another writer's.
enum class Zeile { Keine, Diese, Andere, Unbekannt };

// The count of the log rows under the number iId that meet sWhere as well (empty: all). The
// rows are read as committed now: a server transaction's plain reads keep the state of its
// start, which knows nothing of another writer's row under the number.
bool ZaehleUnter(TSQX& sqx, int iId, const std::string& sWhere, int& n) {
    n = 0;
    if (!sqx.QueryOpen("SELECT COUNT(*) as anzy FROM SYL_Logging WHERE SYL_ID=" + sqx.vI(iId) +
                       (sWhere.empty() ? std::string() : " AND " + sWhere) + sqx.fLockingRead())
             .empty())
        return false;
    n = sqx.gI("anzy");
    sqx.QueryClose();
    return true;
}

Zeile ZeileUnter(TSQX& sqx, int iId, const std::string& sDiese) {
    int alle = 0, diese = 0;
    if (!ZaehleUnter(sqx, iId, "", alle) || !ZaehleUnter(sqx, iId, sDiese, diese))
        return Zeile::Unbekannt;
    if (alle == 0) return Zeile::Keine;
    return diese > 0 ? Zeile::Diese : Zeile::Andere;
}

}  // namespace

std::string TSYL::Log(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                      const std::string& sWertAlt, const std::string& sWertNeu) {
    const std::string sError = Write(sAktion, sTabelle, iRecord, sWertAlt, sWertNeu);
    return sError.empty() ? sError : reported(sError);
}

std::string TSYL::Diese(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                        const std::string& sWertAlt, const std::string& sWertNeu,
                        TDateTime dJetzt) const {
    if (!m_oSQX) return "(1=0)";
    return Diese(*m_oSQX, dJetzt, os::programPath(), sAktion, sTabelle, iRecord, sWertAlt,
                 sWertNeu);
}

std::string TSYL::Write(const std::string& sAktion, const std::string& sTabelle, int iRecord,
                        const std::string& sWertAlt, const std::string& sWertNeu, TDateTime dZeit,
                        TDbFehlschlag* pFehlschlag) {
    if (!m_oSQX) return "Aktions-Log: keine Datenbank-Komponente.";
    TSQX& sqx = *m_oSQX;
    const std::string sProgram = os::programPath();
    const TDateTime dJetzt = dZeit != 0 ? dZeit : Now();
    TDbFehlschlag fehlschlag;
    if (!pFehlschlag) pFehlschlag = &fehlschlag;

    // A failed maximum must not stand for an empty table: the row would get a wrong id.
    int iMax = 0;
    std::string sError = Groesste(sqx, iMax);
    *pFehlschlag = sqx.Fehlschlag();
    if (!sError.empty()) return sError;
    int iId = iMax + 1;
    bool nochEinmal = true;
    for (int versuch = 1;; ++versuch) {
        sError = sqx.Execute(
            Insert(sqx, iId, dJetzt, sProgram, sAktion, sTabelle, iRecord, sWertAlt, sWertNeu));
        // What became of the insert; the looks below into what it left do not change it.
        *pFehlschlag = sqx.Fehlschlag();
        if (sError.empty()) return sError;
        const sqldrv::Connection::Loss verlust = pFehlschlag->eVerlust;
        // A transaction went with the connection: the change it belongs to decides.
        if (verlust != sqldrv::Connection::Loss::None && sqx.InTransaction()) return sError;
        // What the failure left: this row all the same (a table without transactions keeps it
        // when a trigger after the insert fails; a lost answer), another writer's row under
        // the number, or nothing. After a lost connection the read connects anew, and the
        // server has ended the lost session first: a row not there now does not come later.
        const Zeile zeile = ZeileUnter(
            sqx, iId, Diese(sqx, dJetzt, sProgram, sAktion, sTabelle, iRecord, sWertAlt, sWertNeu));
        if (zeile == Zeile::Diese) {
            *pFehlschlag = {};
            return {};
        }
        if (zeile == Zeile::Keine && nochEinmal && verlust != sqldrv::Connection::Loss::None) {
            // The row did not get in before the connection went: it is written once more.
            nochEinmal = false;
            continue;
        }
        if (zeile != Zeile::Andere || versuch >= kVersuche) return sError;
        // The maximum read again may still be the old one (a server transaction reads the state
        // of its start): the next number is at least the one after the taken one.
        if (!Groesste(sqx, iMax).empty()) iMax = 0;
        iId = std::max(iId + 1, iMax + 1);
    }
}

std::string TSYL::Diese(TSQX& sqx, TDateTime dJetzt, const std::string& sProgram,
                        const std::string& sAktion, const std::string& sTabelle, int iRecord,
                        const std::string& sWertAlt, const std::string& sWertNeu) {
    const std::string sUser = sqx.UserLogin() ? sqx.UserLogin()->UserNameForDb() : std::string();
    return "(" + sqx.fTextGleich("SYL_Aktion", StrLeft(sAktion, kLenShort)) + " AND " +
           sqx.fTextGleich("SYL_Tabelle", StrLeft(sTabelle, kLenName)) +
           " AND SYL_Record_ID=" + sqx.vI(iRecord) + " AND " +
           sqx.fTextGleich("SYL_Wert_Alt", StrLeft(sWertAlt, kLenValue)) + " AND " +
           sqx.fTextGleich("SYL_Wert_Neu", StrLeft(sWertNeu, kLenValue)) + " AND " +
           sqx.fTextGleich("SYL_KrzKorr", StrLeft(sUser, kLenShort)) + " AND " +
           sqx.fTextGleich("SYL_Computer", StrLeft(GetComputerNameText(), kLenName)) + " AND " +
           sqx.fTextGleich("SYL_Clientprogramm", StrLeft(FileNameWithExt(sProgram), kLenShort)) +
           " AND SYL_Standkorr=" + sqx.vD(dJetzt) + ")";
}

std::string TSYL::Insert(TSQX& sqx, int iId, TDateTime dJetzt, const std::string& sProgram,
                         const std::string& sAktion, const std::string& sTabelle, int iRecord,
                         const std::string& sWertAlt, const std::string& sWertNeu) {
    const std::string sUser = sqx.UserLogin() ? sqx.UserLogin()->UserNameForDb() : std::string();
    const std::vector<std::pair<const char*, std::string>> columns = {
        {"SYL_ID", sqx.vI(iId)},
        {"SYL_Aktion", sqx.vX(sAktion, kLenShort)},
        {"SYL_Clientprogramm", sqx.vX(FileNameWithExt(sProgram), kLenShort)},
        {"SYL_Clientversion", sqx.vX(FileVersionText(sProgram), kLenShort)},
        {"SYL_Standkorr", sqx.vD(dJetzt)},
        {"SYL_KrzKorr", sqx.vX(sUser, kLenShort)},
        {"SYL_Computer", sqx.vX(GetComputerNameText(), kLenName)},
        {"SYL_MacAdresse", sqx.vX(GetMacAddress(), kLenShort)},
        {"SYL_Tabelle", sqx.vX(sTabelle, kLenName)},
        {"SYL_Record_ID", sqx.vI(iRecord)},
        {"SYL_Wert_Alt", sqx.vX(sWertAlt, kLenValue)},
        {"SYL_Wert_Neu", sqx.vX(sWertNeu, kLenValue)},
    };
    std::string sNames, sValues;
    for (const auto& [name, literal] : columns) {
        if (!sNames.empty()) {
            sNames += ",";
            sValues += ",";
        }
        sNames += name;
        sValues += literal;
    }
    return "INSERT INTO SYL_Logging (" + sNames + ") VALUES (" + sValues + ")";
}

std::string SylLogAction(TSQX* oSQX, const std::string& sAktion, const std::string& sTabelle,
                         int iRecord, const std::string& sWertAlt, const std::string& sWertNeu) {
    // The unit's one writer, freed when the program ends.
    static std::unique_ptr<TSYL> s_oSYL;
    if (!s_oSYL)
        s_oSYL = std::make_unique<TSYL>(oSQX);
    else
        s_oSYL->SetSQX(oSQX);
    return s_oSYL->Log(sAktion, sTabelle, iRecord, sWertAlt, sWertNeu);
}

}  // namespace vq
