/*
 * Describes the MSV_Verweise table to the shared list and record machinery. The list class holds
 * the table name, seven typed columns and a list factory, and the record class is built from it
 * with a record factory. Rows are loaded by the base LoadRecords, which is given the record class.
 * Each record's values are reached through a field table whose order matches the columns.
 */
#include "dab_W260_MSV.h"

namespace vq {

namespace {

// File-local factory; the anonymous namespace avoids clashes with the same name in the other table
// files.
std::unique_ptr<TVQList> createList(const std::string& p_sDbTyp) {
    return std::make_unique<TVQList_TABLE_MSV_Verweise>(p_sDbTyp);
}

std::unique_ptr<TVQRecord> createRecord() {
    return std::make_unique<TVQRecord_TABLE_MSV_Verweise>();
}

}  // namespace

const TVQListClass& TVQList_TABLE_MSV_Verweise::Class() {
    // Built once, on the first call. The CHK column pairs with a bool field. The MEM column pairs
    // with a string field but has a third value of 0, unlike the two STR columns with 50 and 80.
    static const TVQListClass cls("MSV_VERWEISE",
                                  {
                                      {"MSV_ID", "INT", "0"},
                                      {"MSV_ID_Perm", "STR", "50"},
                                      {"MSV_Deaktiviert", "CHK", "0"},
                                      {"MSV_SEN", "STR", "80"},
                                      {"MSV_Memo", "MEM", "0"},
                                      {"MSV_Standkorr", "DAT", "0"},
                                      {"MSV_KrzKorr", "STR", "20"},
                                  },
                                  &createList);
    return cls;
}

TVQList_TABLE_MSV_Verweise::TVQList_TABLE_MSV_Verweise(const std::string& p_sDbTyp)
    : TVQList(p_sDbTyp) {
    m_sSelect = "SELECT * FROM MSV_Verweise";
}

TVQList_TABLE_MSV_Verweise::~TVQList_TABLE_MSV_Verweise() = default;

std::string TVQList_TABLE_MSV_Verweise::CreateList(TSQX& oSQX, const std::string& p_Where,
                                                   const std::string& p_Order, bool bNurSQL) {
    // Arguments pass unchanged; the record class makes each row an MSV_Verweise record.
    return LoadRecords(oSQX, p_Where, p_Order, bNurSQL, TVQRecord_TABLE_MSV_Verweise::Class());
}

std::string TVQList_TABLE_MSV_Verweise::GetTitle() const {
    return "Masterstruktur-Verweise";
}

const TVQRecordClass& TVQRecord_TABLE_MSV_Verweise::Class() {
    static const TVQRecordClass cls(TVQList_TABLE_MSV_Verweise::Class(), &createRecord);
    return cls;
}

const TVQRecord_TABLE_MSV_Verweise::Fields& TVQRecord_TABLE_MSV_Verweise::FieldTable() {
    // Seven pointers in the column order of Class(). A reordered column must be moved here too.
    static const Fields fields = {
        &TVQRecord_TABLE_MSV_Verweise::m_iMSV_ID,
        &TVQRecord_TABLE_MSV_Verweise::m_sMSV_ID_Perm,
        &TVQRecord_TABLE_MSV_Verweise::m_bMSV_Deaktiviert,
        &TVQRecord_TABLE_MSV_Verweise::m_sMSV_SEN,
        &TVQRecord_TABLE_MSV_Verweise::m_sMSV_Memo,
        &TVQRecord_TABLE_MSV_Verweise::m_dMSV_Standkorr,
        &TVQRecord_TABLE_MSV_Verweise::m_sMSV_KrzKorr,
    };
    return fields;
}

}  // namespace vq
