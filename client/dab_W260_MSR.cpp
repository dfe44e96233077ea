/*
 * Describes the MSR_MasterRegeln table to the shared list and record machinery. A static list
 * class holds the table name, twelve typed columns and a list factory, and the record class is
 * built from it with a record factory. A list loads rows through the base LoadRecords, which is
 * given the record class so it knows what to create. Records reach their values through a
 * field-pointer table kept in the same order as the columns.
 */
#include "dab_W260_MSR.h"

namespace vq {

namespace {

// Internal linkage keeps this factory private to this file, so the identical helpers in the other
// table files do not collide. The caller receives ownership as a TVQList.
std::unique_ptr<TVQList> createList(const std::string& p_sDbTyp) {
    return std::make_unique<TVQList_TABLE_MSR_MasterRegeln>(p_sDbTyp);
}

std::unique_ptr<TVQRecord> createRecord() {
    return std::make_unique<TVQRecord_TABLE_MSR_MasterRegeln>();
}

}  // namespace

const TVQListClass& TVQList_TABLE_MSR_MasterRegeln::Class() {
    // Initialised once, on the first call. Of the twelve entries, only the two STR columns carry a
    // non-zero third value: 80 for MSR_Text and 20 for MSR_KrzKorr.
    static const TVQListClass cls("MSR_MASTERREGELN",
                                  {
                                      {"MSR_ID", "INT", "0"},
                                      {"MSR_Nr_Struktur", "INT", "0"},
                                      {"MSR_Ebene", "INT", "0"},
                                      {"MSR_MST_IX", "INT", "0"},
                                      {"MSR_Lfd", "INT", "0"},
                                      {"MSR_Text", "STR", "80"},
                                      {"MSR_MST_IX_Parent", "INT", "0"},
                                      {"MSR_IX_Kostenart", "INT", "0"},
                                      {"MSR_IX_Kostenart2", "INT", "0"},
                                      {"MSR_MST_ID", "INT", "0"},
                                      {"MSR_Standkorr", "DAT", "0"},
                                      {"MSR_KrzKorr", "STR", "20"},
                                  },
                                  &createList);
    return cls;
}

TVQList_TABLE_MSR_MasterRegeln::TVQList_TABLE_MSR_MasterRegeln(const std::string& p_sDbTyp)
    : TVQList(p_sDbTyp) {
    m_sSelect = "SELECT * FROM MSR_MasterRegeln";
}

TVQList_TABLE_MSR_MasterRegeln::~TVQList_TABLE_MSR_MasterRegeln() = default;

std::string TVQList_TABLE_MSR_MasterRegeln::CreateList(TSQX& oSQX, const std::string& p_Where,
                                                       const std::string& p_Order, bool bNurSQL) {
    // The where, order and bNurSQL arguments go through unchanged. The record class decides that
    // each row becomes an MSR_MasterRegeln record.
    return LoadRecords(oSQX, p_Where, p_Order, bNurSQL, TVQRecord_TABLE_MSR_MasterRegeln::Class());
}

std::string TVQList_TABLE_MSR_MasterRegeln::GetTitle() const {
    return "Regeln für die Master-Struktur";
}

const TVQRecordClass& TVQRecord_TABLE_MSR_MasterRegeln::Class() {
    // Initialising this static first builds the list class it refers to, so the pair exists
    // however either one is reached first.
    static const TVQRecordClass cls(TVQList_TABLE_MSR_MasterRegeln::Class(), &createRecord);
    return cls;
}

const TVQRecord_TABLE_MSR_MasterRegeln::Fields& TVQRecord_TABLE_MSR_MasterRegeln::FieldTable() {
    // Index n must point at the field of column n in Class(). A column added to one list needs its
    // pointer at the same position here, or values land in the wrong member.
    static const Fields fields = {
        &TVQRecord_TABLE_MSR_MasterRegeln::m_iMSR_ID,
        &TVQRecord_TABLE_MSR_MasterRegeln::m_iMSR_Nr_Struktur,
        &TVQRecord_TABLE_MSR_MasterRegeln::m_iMSR_Ebene,
        &TVQRecord_TABLE_MSR_MasterRegeln::m_iMSR_MST_IX,
        &TVQRecord_TABLE_MSR_MasterRegeln::m_iMSR_Lfd,
        &TVQRecord_TABLE_MSR_MasterRegeln::m_sMSR_Text,
        &TVQRecord_TABLE_MSR_MasterRegeln::m_iMSR_MST_IX_Parent,
        &TVQRecord_TABLE_MSR_MasterRegeln::m_iMSR_IX_Kostenart,
        &TVQRecord_TABLE_MSR_MasterRegeln::m_iMSR_IX_Kostenart2,
        &TVQRecord_TABLE_MSR_MasterRegeln::m_iMSR_MST_ID,
        &TVQRecord_TABLE_MSR_MasterRegeln::m_dMSR_Standkorr,
        &TVQRecord_TABLE_MSR_MasterRegeln::m_sMSR_KrzKorr,
    };
    return fields;
}

}  // namespace vq
