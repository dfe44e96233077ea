/*
 * Keeps one work form alive for the current page of up to two tab controls and routes requests to
 * that form. The constructor sizes the per-page slots, selects the start pages and lets pending
 * events run while Startup() reports true. LinkForm, called for a control, frees the forms of its
 * other pages and creates the form of the current one. GetActiveForm, the Active* accessors and
 * the gS to gD field readers all resolve the current page's form and fall back to nullptr, 0 or
 * the given default when that page has none.
 */
#include "pas_W260Forms.h"

#include <QCoreApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Variant.h"
#include "frb_W260.h"
#include "frm_MasterStruktur.h"
#include "frm_Optionen.h"
#include "frm_ProjektStruktur.h"
#include "mem_table.h"

namespace vq {

TVqW260Forms::TVqW260Forms(QTabWidget* pPageControl1, QTabWidget* pPageControl2, int iAkt1,
                           int iAkt2)
    : m_oPageControl1(pPageControl1), m_oPageControl2(pPageControl2), m_iAlt1(iAkt1),
      m_iAlt2(iAkt2) {
    if (m_oPageControl1) {
        // One slot per page, all empty: forms exist only once LinkForm creates them.
        m_lForms1.forms.assign(static_cast<size_t>(m_oPageControl1->count()), nullptr);
        // One entry per page of control 1, holding as text the control-2 page last used there; "0"
        // until recorded.
        for (int i = 0; i < m_oPageControl1->count(); ++i) m_lLastPage2.append("0");
    }
    if (m_oPageControl2)
        m_lForms2.forms.assign(static_cast<size_t>(m_oPageControl2->count()), nullptr);
    // Startup() is true only while the start pages are set and the queued events are processed.
    m_bStartup = true;
    SetActivePageIndex(1, m_iAlt1);
    SetActivePageIndex(2, m_iAlt2);
    ZeigeTabsheets2();
    if (m_iAlt1 >= 0 && m_iAlt1 < m_lLastPage2.size())
        m_lLastPage2[m_iAlt1] = QString::number(m_iAlt2);
    QCoreApplication::processEvents();
    m_bStartup = false;
}

TVqW260Forms::~TVqW260Forms() {
    // The forms of control 2 are finished and deleted before those of control 1.
    FreeAllForms(2);
    FreeAllForms(1);
}

QTabWidget* TVqW260Forms::control(int iPageNr) const {
    // Only 1 and 2 name a control; for any other number every caller does nothing or returns its
    // default.
    return iPageNr == 1 ? m_oPageControl1 : iPageNr == 2 ? m_oPageControl2 : nullptr;
}

TVqW260Forms::FormList* TVqW260Forms::list(int iPageNr) {
    return iPageNr == 1 ? &m_lForms1 : iPageNr == 2 ? &m_lForms2 : nullptr;
}

const TVqW260Forms::FormList* TVqW260Forms::list(int iPageNr) const {
    return iPageNr == 1 ? &m_lForms1 : iPageNr == 2 ? &m_lForms2 : nullptr;
}

TfrbW260* TVqW260Forms::CreateFormOfPage(int iPageNr, int iIndex) {
    // Only control 1 has work forms, for its first three pages; any other page stays empty.
    if (iPageNr == 1 && iIndex == 0) return new TfrmMasterStruktur();
    if (iPageNr == 1 && iIndex == 1) return new TfrmProjektStruktur();
    if (iPageNr == 1 && iIndex == 2) return new TfrmOptionen();
    return nullptr;
}

void TVqW260Forms::LinkForm(int iPageNr) {
    QTabWidget* pc = control(iPageNr);
    FormList* fl = list(iPageNr);
    if (!pc || !fl) return;
    // A control without a current page (-1) is handled as if its first page were current.
    const int index = std::max(0, pc->currentIndex());
    // FreeForm counts pages from 1, hence i + 1.
    for (int i = 0; i < static_cast<int>(fl->forms.size()); ++i)
        if (i != index) FreeForm(iPageNr, i + 1);
    // An existing form of the current page is kept, so calling LinkForm again without a page
    // change does nothing more.
    if (index >= static_cast<int>(fl->forms.size()) || fl->forms[static_cast<size_t>(index)])
        return;
    TfrbW260* form = CreateFormOfPage(iPageNr, index);
    if (!form) return;
    fl->forms[static_cast<size_t>(index)] = form;
    // The form is hidden and made a plain child widget before it is placed, so it does not appear
    // as a window of its own.
    form->hide();
    form->setWindowFlags(Qt::Widget);
    // The page's panel is the first widget on its sheet.
    QWidget* sheet = pc->widget(index);
    QWidget* panel = sheet ? sheet->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                           : nullptr;
    if (!panel) panel = sheet;
    if (panel) {
        // A panel without a layout gets one without margins, so the added form fills it.
        if (!panel->layout()) {
            auto* layout = new QVBoxLayout(panel);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        form->setParent(panel);
        panel->layout()->addWidget(form);
    }
    // The host link is set before show and FormInit, so the form can reach the host while it
    // starts.
    form->ParentVqForm = this;
    form->show();
    form->FormInit();
}

void TVqW260Forms::FreeForm(int iPageNr, int iLfd) {
    FormList* fl = list(iPageNr);
    // iLfd counts from 1; e.g. iLfd 2 frees the form of page index 1. Numbers out of range and
    // empty slots do nothing.
    if (!fl || iLfd < 1 || iLfd > static_cast<int>(fl->forms.size())) return;
    TfrbW260*& form = fl->forms[static_cast<size_t>(iLfd - 1)];
    if (!form) return;
    TfrbW260* gone = form;
    // The slot is cleared before FormFini, so a lookup during finishing finds no active form and a
    // nested call for the same slot returns at once.
    form = nullptr;
    gone->FormFini();
    delete gone;
}

void TVqW260Forms::FreeAllForms(int iPageNr) {
    FormList* fl = list(iPageNr);
    if (!fl) return;
    for (int i = 1; i <= static_cast<int>(fl->forms.size()); ++i) FreeForm(iPageNr, i);
    // Afterwards the control has no slots, so neither LinkForm nor GetActiveForm finds a form for
    // it.
    fl->forms.clear();
}

void TVqW260Forms::MerkeAltePageIndices() {
    // Without control 1 the old page counts as 0; without control 2 the old page 2 stays as it
    // was.
    m_iAlt1 = m_oPageControl1 ? m_oPageControl1->currentIndex() : 0;
    if (m_oPageControl2) m_iAlt2 = m_oPageControl2->currentIndex();
    if (m_iAlt1 >= 0 && m_iAlt1 < m_lLastPage2.size())
        m_lLastPage2[m_iAlt1] = QString::number(m_iAlt2);
}

void TVqW260Forms::ZeigeTabsheets2() {
    if (!m_oPageControl2 || !m_oPageControl1) return;
    // The pages of control 2 carry the level-1 page they belong to in their "Tag" property.
    const int tag = m_oPageControl1->currentIndex() + 1;
    for (int i = 0; i < m_oPageControl2->count(); ++i) {
        QWidget* page = m_oPageControl2->widget(i);
        m_oPageControl2->setTabVisible(i, page && page->property("Tag").toInt() == tag);
    }
}

void TVqW260Forms::ZeigeDaten(int iPageNr) {
    TfrbW260* form1 = GetActiveForm(1);
    if (iPageNr == 1) {
        // The form of control 1 is refreshed with its own last filter and record number.
        if (form1) form1->ZeigeDaten(form1->LastFilter, form1->LastRecNr);
    } else if (iPageNr == 2) {
        TfrbW260* form2 = GetActiveForm(2);
        // The form of control 2 is given control 1's last record number together with its own, and
        // is skipped unless both forms exist.
        if (form1 && form2) form2->ZeigeDaten(form1->LastRecNr, form2->LastRecNr);
    }
}

void TVqW260Forms::SetNaviModus(int iPageNr, bool bOn) {
    if (TfrbW260* form = GetActiveForm(iPageNr)) form->SetNaviModus(bOn);
}

void TVqW260Forms::BeginEdit(int iPageNr, bool bNeu) {
    if (TfrbW260* form = GetActiveForm(iPageNr)) form->BeginEdit(bNeu);
}

int TVqW260Forms::GetActivePageIndex(int iPageNr) const {
    QTabWidget* pc = control(iPageNr);
    // Without a control the result is 0; an empty control gives -1 from currentIndex.
    return pc ? pc->currentIndex() : 0;
}

void TVqW260Forms::SetActivePageIndex(int iPageNr, int iIndex) {
    if (QTabWidget* pc = control(iPageNr)) pc->setCurrentIndex(iIndex);
}

TfrbW260* TVqW260Forms::GetActiveForm(int iPageNr) const {
    QTabWidget* pc = control(iPageNr);
    const FormList* fl = list(iPageNr);
    if (!pc || !fl) return nullptr;
    const int index = pc->currentIndex();
    // No current page, or a page whose form has not been linked, gives nullptr.
    if (index < 0 || index >= static_cast<int>(fl->forms.size())) return nullptr;
    return fl->forms[static_cast<size_t>(index)];
}

report::MemTable* TVqW260Forms::GetActiveMemData(int iPageNr) const {
    TfrbW260* form = GetActiveForm(iPageNr);
    return form ? form->GetDxMemData() : nullptr;
}

QWidget* TVqW260Forms::GetActiveDxDbGrid1() const {
    TfrbW260* form = GetActiveForm(1);
    return form ? form->GetDxDbGrid() : nullptr;
}

QWidget* TVqW260Forms::GetActiveDxDbGrid2() const {
    TfrbW260* form = GetActiveForm(2);
    return form ? form->GetDxDbGrid() : nullptr;
}

int TVqW260Forms::ActiveId1() const {
    TfrbW260* form = GetActiveForm(1);
    // Without an active form the id is 0; the record numbers below behave the same way.
    return form ? form->GetAktId() : 0;
}

int TVqW260Forms::ActiveId2() const {
    TfrbW260* form = GetActiveForm(2);
    return form ? form->GetAktId() : 0;
}

int TVqW260Forms::ActiveNr1() const {
    TfrbW260* form = GetActiveForm(1);
    return form ? form->GetAktRec() : 0;
}

int TVqW260Forms::ActiveNr2() const {
    TfrbW260* form = GetActiveForm(2);
    return form ? form->GetAktRec() : 0;
}

const report::MemTable* TVqW260Forms::memTable(int iPageNr, const std::string& sVariable) const {
    const report::MemTable* table = GetActiveMemData(iPageNr);
    // A table without the field counts as no table, so the readers below fall back to their
    // default; e.g. gI(1, name, 7) returns 7 when the active form's table lacks that field.
    return table && table->findField(sVariable) >= 0 ? table : nullptr;
}

std::string TVqW260Forms::gS(int iPageNr, const std::string& sVariable,
                             const std::string& sDefault) const {
    const report::MemTable* t = memTable(iPageNr, sVariable);
    return t ? t->field(sVariable).asText() : sDefault;
}

int TVqW260Forms::gI(int iPageNr, const std::string& sVariable, int iDefault) const {
    const report::MemTable* t = memTable(iPageNr, sVariable);
    return t ? static_cast<int>(t->field(sVariable).asInteger()) : iDefault;
}

bool TVqW260Forms::gB(int iPageNr, const std::string& sVariable, bool bDefault) const {
    const report::MemTable* t = memTable(iPageNr, sVariable);
    return t ? t->field(sVariable).asBoolean() : bDefault;
}

double TVqW260Forms::gR(int iPageNr, const std::string& sVariable, double rDefault) const {
    const report::MemTable* t = memTable(iPageNr, sVariable);
    return t ? t->field(sVariable).asReal() : rDefault;
}

TDateTime TVqW260Forms::gD(int iPageNr, const std::string& sVariable, TDateTime dDefault) const {
    const report::MemTable* t = memTable(iPageNr, sVariable);
    return t ? t->field(sVariable).asDateTime() : dDefault;
}

}  // namespace vq
