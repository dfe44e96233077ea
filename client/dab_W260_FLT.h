#pragma once

#include <string>

#include "dede_VQ_odv.h"

namespace vq {

// A row of FLT_Filter: it hides one level-5 element below one level-4 code and one level-3
// code while FLT_Wert is not 0.
// Values are read and written through the properties or by column number (typed access of
// the base); the column table is that of TVQList_TABLE_FLT_Filter.
class TVQRecord_TABLE_FLT_Filter : public TVQTableRecord<TVQRecord_TABLE_FLT_Filter> {
public:
    static const TVQRecordClass& Class();
    // Pointers to the fields in column order.
    static const Fields& FieldTable();

    int FLT_ID() const { return m_iFLT_ID; }
    void SetFLT_ID(int v) { m_iFLT_ID = v; }
    int FLT_Ebene() const { return m_iFLT_Ebene; }
    void SetFLT_Ebene(int v) { m_iFLT_Ebene = v; }
    int FLT_Code() const { return m_iFLT_Code; }
    void SetFLT_Code(int v) { m_iFLT_Code = v; }
    int FLT_ErgebnisEbene() const { return m_iFLT_ErgebnisEbene; }
    void SetFLT_ErgebnisEbene(int v) { m_iFLT_ErgebnisEbene = v; }
    int FLT_ErgebnisCode() const { return m_iFLT_ErgebnisCode; }
    void SetFLT_ErgebnisCode(int v) { m_iFLT_ErgebnisCode = v; }
    int FLT_FilterEbene() const { return m_iFLT_FilterEbene; }
    void SetFLT_FilterEbene(int v) { m_iFLT_FilterEbene = v; }
    int FLT_FilterCode() const { return m_iFLT_FilterCode; }
    void SetFLT_FilterCode(int v) { m_iFLT_FilterCode = v; }
    int FLT_Wert() const { return m_iFLT_Wert; }
    void SetFLT_Wert(int v) { m_iFLT_Wert = v; }
    TDateTime FLT_Standkorr() const { return m_dFLT_Standkorr; }
    void SetFLT_Standkorr(TDateTime v) { m_dFLT_Standkorr = v; }
    const std::string& FLT_KrzKorr() const { return m_sFLT_KrzKorr; }
    void SetFLT_KrzKorr(const std::string& v) { m_sFLT_KrzKorr = v; }

private:
    int m_iFLT_ID = 0;
    int m_iFLT_Ebene = 0;
    int m_iFLT_Code = 0;
    int m_iFLT_ErgebnisEbene = 0;
    int m_iFLT_ErgebnisCode = 0;
    int m_iFLT_FilterEbene = 0;
    int m_iFLT_FilterCode = 0;
    int m_iFLT_Wert = 0;
    TDateTime m_dFLT_Standkorr = 0;
    std::string m_sFLT_KrzKorr;
};

// The rows of FLT_Filter one SELECT returned (head "SELECT * FROM FLT_Filter").
class TVQList_TABLE_FLT_Filter : public TVQList {
public:
    explicit TVQList_TABLE_FLT_Filter(const std::string& p_sDbTyp);
    ~TVQList_TABLE_FLT_Filter() override;

    static const TVQListClass& Class();
    const TVQListClass& ClassType() const override { return Class(); }
    std::string CreateList(TSQX& oSQX, const std::string& p_Where, const std::string& p_Order,
                           bool bNurSQL) override;
    std::string GetTitle() const override;
};

}  // namespace vq
