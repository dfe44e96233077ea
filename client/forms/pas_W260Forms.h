#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "DateTime.h"

class QTabWidget;
class QWidget;

namespace report {
class MemTable;
}

namespace vq {

class TfrbW260;

// The form host of the main window: only the active page of a page control has its work form.
// LinkForm creates the form of the active page (hidden, without border, filling the page's
// panel, linked to the host, shown, then FormInit) and frees the forms of all other pages
// (FormFini, then freed). Control 2 is an optional second page control whose tabs follow the
// page of control 1; this program has none. Nothing here shows messages.
class TVqW260Forms {
public:
    // CreateForms: both controls (control 2 may be nullptr), the pages to activate first.
    TVqW260Forms(QTabWidget* pPageControl1, QTabWidget* pPageControl2, int iAkt1, int iAkt2);
    ~TVqW260Forms();
    TVqW260Forms(const TVqW260Forms&) = delete;
    TVqW260Forms& operator=(const TVqW260Forms&) = delete;

    void LinkForm(int iPageNr);
    void FreeForm(int iPageNr, int iLfd);
    void FreeAllForms(int iPageNr);
    void MerkeAltePageIndices();
    void ZeigeTabsheets2();
    void ZeigeDaten(int iPageNr);
    void SetNaviModus(int iPageNr, bool bOn);
    void BeginEdit(int iPageNr, bool bNeu);

    int GetActivePageIndex(int iPageNr) const;
    void SetActivePageIndex(int iPageNr, int iIndex);
    TfrbW260* GetActiveForm(int iPageNr) const;
    report::MemTable* GetActiveMemData(int iPageNr) const;
    QWidget* GetActiveDxDbGrid1() const;
    QWidget* GetActiveDxDbGrid2() const;

    // A field of the memory table of the active form of that control; the default when there
    // is no table or no such field.
    std::string gS(int iPageNr, const std::string& sVariable, const std::string& sDefault) const;
    int gI(int iPageNr, const std::string& sVariable, int iDefault) const;
    bool gB(int iPageNr, const std::string& sVariable, bool bDefault) const;
    double gR(int iPageNr, const std::string& sVariable, double rDefault) const;
    TDateTime gD(int iPageNr, const std::string& sVariable, TDateTime dDefault) const;

    int AltePage1() const { return m_iAlt1; }
    int AltePage2() const { return m_iAlt2; }
    bool Startup() const { return m_bStartup; }
    bool AllowChange() const { return m_bAllowChange; }
    void SetAllowChange(bool b) { m_bAllowChange = b; }
    int ActivePageIndex1() const { return GetActivePageIndex(1); }
    int ActivePageIndex2() const { return GetActivePageIndex(2); }
    void SetActivePageIndex1(int i) { SetActivePageIndex(1, i); }
    void SetActivePageIndex2(int i) { SetActivePageIndex(2, i); }
    TfrbW260* ActiveForm1() const { return GetActiveForm(1); }
    TfrbW260* ActiveForm2() const { return GetActiveForm(2); }
    int ActiveId1() const;
    int ActiveId2() const;
    int ActiveNr1() const;
    int ActiveNr2() const;
    report::MemTable* ActiveMemData1() const { return GetActiveMemData(1); }
    report::MemTable* ActiveMemData2() const { return GetActiveMemData(2); }

private:
    struct FormList {
        std::vector<TfrbW260*> forms;  // per page, nullptr while the page has no form
    };
    QTabWidget* control(int iPageNr) const;
    FormList* list(int iPageNr);
    const FormList* list(int iPageNr) const;
    // The memory table of the active form when it has the field sVariable.
    const report::MemTable* memTable(int iPageNr, const std::string& sVariable) const;
    // The work form of a page, by control and page index; nullptr for a page without one.
    static TfrbW260* CreateFormOfPage(int iPageNr, int iIndex);

    QTabWidget* m_oPageControl1 = nullptr;
    QTabWidget* m_oPageControl2 = nullptr;
    int m_iAlt1 = 0;
    int m_iAlt2 = 0;
    FormList m_lForms1;
    FormList m_lForms2;
    QStringList m_lLastPage2;
    bool m_bStartup = false;
    bool m_bAllowChange = false;
};

}  // namespace vq
