/*
 * Shared pieces for the control tests: the application, an empty form with its components
 * attached, a test table class, its CREATE TABLE text and a date-time helper. TVQList_Tst::Class
 * describes the table's columns and can make a list for a database type. TVQRecord_Tst::Class
 * joins that list class to a factory for records. FieldTable lists the record's members in the
 * same order as the columns.
 */
#include "controls_support.h"

#include "VqmFormComponents.h"
#include "qt_app.h"

namespace vqtest {

QApplication& app() { return testsupport::qtApp(); }

std::unique_ptr<QWidget> newForm() {
    // Called first so that the application exists before any widget is made.
    app();
    auto form = std::make_unique<QWidget>();
    vq::VqmFormComponents::Attach(form.get());
    return form;
}

namespace {
class TVQList_Tst : public vq::TVQList {
public:
    explicit TVQList_Tst(const std::string& dbTyp) : TVQList(dbTyp) {
        m_sSelect = "SELECT * FROM TST_Test";
    }
    // Built once, on the first call, and the same object is returned after that; its eleven
    // columns follow the order of FieldTable and kTstTable.
    static const vq::TVQListClass& Class() {
        static const vq::TVQListClass cls("TST_TEST",
                                          {{"TST_ID", "INT", "0"},
                                           {"TST_ID_Perm", "STR", "50"},
                                           {"TST_Lfd", "INT", "0"},
                                           {"TST_Text", "STR", "40"},
                                           {"TST_Memo", "MEM", "0"},
                                           {"TST_Betrag", "FLT", "0"},
                                           {"TST_Datum", "DAT", "0"},
                                           {"TST_Ja", "CHK", "0"},
                                           {"TST_Art", "INT", "0"},
                                           {"TST_Standkorr", "DAT", "0"},
                                           {"TST_KrzKorr", "STR", "20"}},
                                          [](const std::string& t) -> std::unique_ptr<vq::TVQList> {
                                              // The class uses this factory to make a TVQList_Tst
                                              // for the database type it is given.
                                              return std::make_unique<TVQList_Tst>(t);
                                          });
        return cls;
    }
    const vq::TVQListClass& ClassType() const override { return Class(); }
};
}  // namespace

const vq::TVQRecordClass& TVQRecord_Tst::Class() {
    // Calling TVQList_Tst::Class here builds the list class before the record class that refers to
    // it.
    static const vq::TVQRecordClass cls(
        TVQList_Tst::Class(),
        []() -> std::unique_ptr<vq::TVQRecord> { return std::make_unique<TVQRecord_Tst>(); });
    return cls;
}

const TVQRecord_Tst::Fields& TVQRecord_Tst::FieldTable() {
    static const Fields fields = {
        &TVQRecord_Tst::m_iTST_ID,      &TVQRecord_Tst::m_sTST_ID_Perm,
        &TVQRecord_Tst::m_iTST_Lfd,     &TVQRecord_Tst::m_sTST_Text,
        &TVQRecord_Tst::m_sTST_Memo,    &TVQRecord_Tst::m_rTST_Betrag,
        &TVQRecord_Tst::m_dTST_Datum,   &TVQRecord_Tst::m_bTST_Ja,
        &TVQRecord_Tst::m_iTST_Art,     &TVQRecord_Tst::m_dTST_Standkorr,
        &TVQRecord_Tst::m_sTST_KrzKorr,
    };
    return fields;
}

const char* const kTstTable =
    "CREATE TABLE TST_Test (TST_ID INTEGER NOT NULL PRIMARY KEY, TST_ID_Perm TEXT(50), "
    "TST_Lfd INTEGER, TST_Text TEXT(40), TST_Memo LONGTEXT, TST_Betrag DOUBLE, "
    "TST_Datum DATETIME, TST_Ja BIT, TST_Art INTEGER, TST_Standkorr DATETIME, "
    "TST_KrzKorr TEXT(20))";

vq::TDateTime dt(int y, int m, int d, int h, int n, int s) {
    // The value starts at 0 and milliseconds are always passed as 0, so dt(2015, 3, 7, 14, 5, 9)
    // names that second exactly.
    vq::TDateTime out = 0;
    vq::TryEncodeDateTime(vq::DateParts{y, m, d, h, n, s, 0}, out);
    return out;
}

}  // namespace vqtest
