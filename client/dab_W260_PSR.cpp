/*
 * Describes the PSR_ProjektStruktur table to the shared list and record machinery, with five
 * columns. A lazily built list class holds the table name, the typed columns and a list factory,
 * and the record class is built from it with a record factory. Loading passes the where and order
 * parts, with the record class, to the base LoadRecords. Records map columns to members through a
 * field-pointer table in column order.
 */
#include "dab_W260_PSR.h"

namespace vq {

namespace {

// Anonymous namespace, so the identically named factories of the other table files stay separate.
std::unique_ptr<TVQList> createList(const std::string& p_sDbTyp) {
    return std::make_unique<TVQList_TABLE_PSR_ProjektStruktur>(p_sDbTyp);
}

std::unique_ptr<TVQRecord> createRecord() {
    return std::make_unique<TVQRecord_TABLE_PSR_ProjektStruktur>();
}

}  // namespace

const TVQListClass& TVQList_TABLE_PSR_ProjektStruktur::Class() {
    // Five columns, built once on first use. The FLT-typed PSR_Betrag pairs with m_rPSR_Betrag in
    // FieldTable.
    static const TVQListClass cls("PSR_PROJEKTSTRUKTUR",
                                  {
                                      {"PSR_ID", "INT", "0"},
                                      {"PSR_SEN", "STR", "80"},
                                      {"PSR_Betrag", "FLT", "0"},
                                      {"PSR_Standkorr", "DAT", "0"},
                                      {"PSR_KrzKorr", "STR", "20"},
                                  },
                                  &createList);
    return cls;
}

TVQList_TABLE_PSR_ProjektStruktur::TVQList_TABLE_PSR_ProjektStruktur(const std::string& p_sDbTyp)
    : TVQList(p_sDbTyp) {
    m_sSelect = "SELECT * FROM PSR_ProjektStruktur";
}

TVQList_TABLE_PSR_ProjektStruktur::~TVQList_TABLE_PSR_ProjektStruktur() = default;

std::string TVQList_TABLE_PSR_ProjektStruktur::CreateList(TSQX& oSQX, const std::string& p_Where,
                                                          const std::string& p_Order,
                                                          bool bNurSQL) {
    // Delegates to the base; only the record class differs between the table files.
    return LoadRecords(oSQX, p_Where, p_Order, bNurSQL,
                       TVQRecord_TABLE_PSR_ProjektStruktur::Class());
}

std::string TVQList_TABLE_PSR_ProjektStruktur::GetTitle() const {
    return "Projekt-Strukturelement-Regeln";
}

const TVQRecordClass& TVQRecord_TABLE_PSR_ProjektStruktur::Class() {
    static const TVQRecordClass cls(TVQList_TABLE_PSR_ProjektStruktur::Class(), &createRecord);
    return cls;
}

const TVQRecord_TABLE_PSR_ProjektStruktur::Fields&
TVQRecord_TABLE_PSR_ProjektStruktur::FieldTable() {
    // Each pointer sits at the index of its column in Class(); the five entries correspond one to
    // one.
    static const Fields fields = {
        &TVQRecord_TABLE_PSR_ProjektStruktur::m_iPSR_ID,
        &TVQRecord_TABLE_PSR_ProjektStruktur::m_sPSR_SEN,
        &TVQRecord_TABLE_PSR_ProjektStruktur::m_rPSR_Betrag,
        &TVQRecord_TABLE_PSR_ProjektStruktur::m_dPSR_Standkorr,
        &TVQRecord_TABLE_PSR_ProjektStruktur::m_sPSR_KrzKorr,
    };
    return fields;
}

}  // namespace vq
