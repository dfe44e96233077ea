/*
 * Describes the FLT_Filter table to the shared list and record machinery. One list class is built
 * lazily; it holds the table name, the ten columns and a list factory, and the record class is
 * built on top of it with a record factory. A list loads rows by handing its where and order
 * parts, together with the record class, to the base LoadRecords. Each record exposes its values
 * through a field-pointer table whose order follows the column list.
 */
#include "dab_W260_FLT.h"

namespace vq {

namespace {

// Lives in an anonymous namespace, so the same factory names in the other table files do not clash
// at link time. It returns ownership as a base-class pointer.
std::unique_ptr<TVQList> createList(const std::string& p_sDbTyp) {
    return std::make_unique<TVQList_TABLE_FLT_Filter>(p_sDbTyp);
}

std::unique_ptr<TVQRecord> createRecord() {
    return std::make_unique<TVQRecord_TABLE_FLT_Filter>();
}

}  // namespace

const TVQListClass& TVQList_TABLE_FLT_Filter::Class() {
    // Built once, on the first call, and kept for the life of the program. Each entry is a name, a
    // type code and a third value that is non-zero here only for the STR column. The column order
    // must match FieldTable entry by entry.
    static const TVQListClass cls("FLT_FILTER",
                                  {
                                      {"FLT_ID", "INT", "0"},
                                      {"FLT_Ebene", "INT", "0"},
                                      {"FLT_Code", "INT", "0"},
                                      {"FLT_ErgebnisEbene", "INT", "0"},
                                      {"FLT_ErgebnisCode", "INT", "0"},
                                      {"FLT_FilterEbene", "INT", "0"},
                                      {"FLT_FilterCode", "INT", "0"},
                                      {"FLT_Wert", "INT", "0"},
                                      {"FLT_Standkorr", "DAT", "0"},
                                      {"FLT_KrzKorr", "STR", "20"},
                                  },
                                  &createList);
    return cls;
}

TVQList_TABLE_FLT_Filter::TVQList_TABLE_FLT_Filter(const std::string& p_sDbTyp)
    : TVQList(p_sDbTyp) {
    m_sSelect = "SELECT * FROM FLT_Filter";
}

TVQList_TABLE_FLT_Filter::~TVQList_TABLE_FLT_Filter() = default;

std::string TVQList_TABLE_FLT_Filter::CreateList(TSQX& oSQX, const std::string& p_Where,
                                                 const std::string& p_Order, bool bNurSQL) {
    // Passing the record class makes the base build FLT_Filter records. The where, order and
    // bNurSQL arguments pass through unchanged.
    return LoadRecords(oSQX, p_Where, p_Order, bNurSQL, TVQRecord_TABLE_FLT_Filter::Class());
}

std::string TVQList_TABLE_FLT_Filter::GetTitle() const {
    return "Filter-Vorschriften für unsichtbare Elemente (typischerweise in Ebene 5)";
}

const TVQRecordClass& TVQRecord_TABLE_FLT_Filter::Class() {
    static const TVQRecordClass cls(TVQList_TABLE_FLT_Filter::Class(), &createRecord);
    return cls;
}

const TVQRecord_TABLE_FLT_Filter::Fields& TVQRecord_TABLE_FLT_Filter::FieldTable() {
    // Ten pointers, each at the index of its column in Class(). The DAT column pairs with the
    // TDateTime field.
    static const Fields fields = {
        &TVQRecord_TABLE_FLT_Filter::m_iFLT_ID,
        &TVQRecord_TABLE_FLT_Filter::m_iFLT_Ebene,
        &TVQRecord_TABLE_FLT_Filter::m_iFLT_Code,
        &TVQRecord_TABLE_FLT_Filter::m_iFLT_ErgebnisEbene,
        &TVQRecord_TABLE_FLT_Filter::m_iFLT_ErgebnisCode,
        &TVQRecord_TABLE_FLT_Filter::m_iFLT_FilterEbene,
        &TVQRecord_TABLE_FLT_Filter::m_iFLT_FilterCode,
        &TVQRecord_TABLE_FLT_Filter::m_iFLT_Wert,
        &TVQRecord_TABLE_FLT_Filter::m_dFLT_Standkorr,
        &TVQRecord_TABLE_FLT_Filter::m_sFLT_KrzKorr,
    };
    return fields;
}

}  // namespace vq
