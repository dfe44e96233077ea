#pragma once

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>

#include "dede_VQ_odv.h"

namespace vqtest {

// The application of the control tests (offscreen platform, see test_main).
QApplication& app();

// A form as the work forms hold one: a top-level widget keeping its components' order.
std::unique_ptr<QWidget> newForm();

// A table class with a column of every type and every role: key, permanent id, running
// number, text, memo, amount, date, yes/no, code, change time and change user.
class TVQRecord_Tst : public vq::TVQTableRecord<TVQRecord_Tst> {
public:
    static const vq::TVQRecordClass& Class();
    static const Fields& FieldTable();

    int m_iTST_ID = 0;
    std::string m_sTST_ID_Perm;
    int m_iTST_Lfd = 0;
    std::string m_sTST_Text;
    std::string m_sTST_Memo;
    double m_rTST_Betrag = 0;
    vq::TDateTime m_dTST_Datum = 0;
    bool m_bTST_Ja = false;
    int m_iTST_Art = 0;
    vq::TDateTime m_dTST_Standkorr = 0;
    std::string m_sTST_KrzKorr;
};

// The CREATE TABLE of the class above (Jet dialect).
extern const char* const kTstTable;

// A date-time from its parts.
vq::TDateTime dt(int y, int m, int d, int h = 0, int n = 0, int s = 0);

}  // namespace vqtest
