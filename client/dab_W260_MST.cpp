/*
 * Describes the MST_MasterTexte table to the shared list and record machinery. A lazily built list
 * class names the table, lists seven typed columns and carries a list factory. The record class is
 * built from that list class with a record factory. Loading goes through the base LoadRecords with
 * the record class, and each record's values are addressed through a field table in column order.
 */
#include "dab_W260_MST.h"

namespace vq {

namespace {

// Anonymous namespace, so this factory name can repeat in every table file.
std::unique_ptr<TVQList> createList(const std::string& p_sDbTyp) {
    return std::make_unique<TVQList_TABLE_MST_MasterTexte>(p_sDbTyp);
}

std::unique_ptr<TVQRecord> createRecord() {
    return std::make_unique<TVQRecord_TABLE_MST_MasterTexte>();
}

}  // namespace

const TVQListClass& TVQList_TABLE_MST_MasterTexte::Class() {
    // Seven columns. Only the STR columns have a non-zero third value: 80 for MST_Text and 20 for
    // MST_KrzKorr. Their order must match FieldTable.
    static const TVQListClass cls("MST_MASTERTEXTE",
                                  {
                                      {"MST_ID", "INT", "0"},
                                      {"MST_Nr_Struktur", "INT", "0"},
                                      {"MST_Ebene", "INT", "0"},
                                      {"MST_Code", "INT", "0"},
                                      {"MST_Text", "STR", "80"},
                                      {"MST_Standkorr", "DAT", "0"},
                                      {"MST_KrzKorr", "STR", "20"},
                                  },
                                  &createList);
    return cls;
}

TVQList_TABLE_MST_MasterTexte::TVQList_TABLE_MST_MasterTexte(const std::string& p_sDbTyp)
    : TVQList(p_sDbTyp) {
    // Assigned in the body, after the TVQList constructor has run, so this head is what stands
    // once construction ends.
    m_sSelect = "SELECT * FROM MST_MasterTexte";
}

TVQList_TABLE_MST_MasterTexte::~TVQList_TABLE_MST_MasterTexte() = default;

std::string TVQList_TABLE_MST_MasterTexte::CreateList(TSQX& oSQX, const std::string& p_Where,
                                                      const std::string& p_Order, bool bNurSQL) {
    return LoadRecords(oSQX, p_Where, p_Order, bNurSQL, TVQRecord_TABLE_MST_MasterTexte::Class());
}

std::string TVQList_TABLE_MST_MasterTexte::GetTitle() const {
    return "Texte der Regeln";
}

const TVQRecordClass& TVQRecord_TABLE_MST_MasterTexte::Class() {
    static const TVQRecordClass cls(TVQList_TABLE_MST_MasterTexte::Class(), &createRecord);
    return cls;
}

const TVQRecord_TABLE_MST_MasterTexte::Fields& TVQRecord_TABLE_MST_MasterTexte::FieldTable() {
    // One pointer per column, at the same index as in Class(); the seven entries line up one to
    // one.
    static const Fields fields = {
        &TVQRecord_TABLE_MST_MasterTexte::m_iMST_ID,
        &TVQRecord_TABLE_MST_MasterTexte::m_iMST_Nr_Struktur,
        &TVQRecord_TABLE_MST_MasterTexte::m_iMST_Ebene,
        &TVQRecord_TABLE_MST_MasterTexte::m_iMST_Code,
        &TVQRecord_TABLE_MST_MasterTexte::m_sMST_Text,
        &TVQRecord_TABLE_MST_MasterTexte::m_dMST_Standkorr,
        &TVQRecord_TABLE_MST_MasterTexte::m_sMST_KrzKorr,
    };
    return fields;
}

}  // namespace vq
