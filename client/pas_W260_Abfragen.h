#pragma once

#include <functional>
#include <string>
#include <vector>

#include "DateTime.h"
#include "dab_W260_MST.h"

namespace vq {

class TSQX;

// The reads of the client's lists that are not planning tables in memory: standard texts of a
// level, every standard text, the action log. Each fills its rows from one query and answers
// the database's error text, empty on success; a row that cannot be read is an error as a
// query that cannot be opened is, and leaves the rows empty. Nothing here shows a message.

// Opens sql on oSQX, calls fRow on each row, closes the query. The error text of the query or of
// the first row that could not be read.
std::string LeseZeilen(TSQX& oSQX, const std::string& sql, const std::function<void()>& fRow);

// The standard texts of one structure and level, by code, as records of the table class.
std::string LeseStandardTexte(TSQX& oSQX, int iStrukt, int iEbene,
                              TVQList_TABLE_MST_MasterTexte& out);
// Every standard text, by level and code.
std::string LeseAlleStandardTexte(TSQX& oSQX, TVQList_TABLE_MST_MasterTexte& out);
// Record i (from 0) of such a list.
const TVQRecord_TABLE_MST_MasterTexte& StandardTextAt(const TVQList_TABLE_MST_MasterTexte& oListe,
                                                      int i);
// The next number of a column: the largest value stored (in the rows sWhere chooses, a
// condition without "WHERE"; empty for all) + 1, and 1 where there is none.
std::string NaechsteNummer(TSQX& oSQX, const std::string& sTable, const std::string& sVar,
                           const std::string& sWhere, int& iNummer);
// The code a new standard text of that structure and level would get now: the largest stored
// one + 1 (1 for a level without texts).
std::string NeueStandardTextNummer(TSQX& oSQX, int iStrukt, int iEbene, int& iNummer);

// How many rules are made from the standard text iMstId.
std::string ZaehleRegelnZuText(TSQX& oSQX, int iMstId, int& iAnzahl);

// A row of the action log SYL_Logging.
struct TAktionsLogZeile {
    int iId = 0;
    std::string sAktion;
    std::string sClientProgramm;
    std::string sClientVersion;
    std::string sComputer;
    std::string sKrzKorr;
    std::string sMacAdresse;
    std::string sTabelle;
    std::string sWertAlt;
    std::string sWertNeu;
    int iRecordId = 0;
    TDateTime dStandkorr = 0;
};

// The action log, newest first.
std::string LeseAktionsLog(TSQX& oSQX, std::vector<TAktionsLogZeile>& out);

}  // namespace vq
