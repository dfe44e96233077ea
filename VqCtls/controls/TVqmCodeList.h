#pragma once

#include "TVqm.h"

namespace vq {

// The code list shared by the code-list fields (three combo fields and the radio field): one
// entry per choice in display order, "code;text" (entries read from the value-list table carry
// a third token, the value). Tokens are trimmed. The editor's items are the texts in the same
// order, so item i belongs to entry i. VqmCodeIndex (1-based) names the entry selected by the
// finishing step; the code list itself is filled in place (VqmCodes(), VqmAddToList).
class TVqmCodeList : public TVqm {
    Q_OBJECT
public:
    using TVqm::TVqm;

    int VqmAddToList(const QString& sCode, const QString& sText);
    void VqmClearList();
    QString GetListItemText(int Index) const;
    QString GetListItemCode(int Index) const;
    QString VqmListItemText(int Index) const { return GetListItemText(Index); }
    QString VqmListItemCode(int Index) const { return GetListItemCode(Index); }
    int VqmListCount() const { return static_cast<int>(m_lCodes.size()); }
    // The code list, filled in place (writing it as a whole does nothing, as SetVqmCodes).
    QStringList& VqmCodes() { return m_lCodes; }
    int VqmCodeIndex() const { return m_iVqmCodeIndex; }
    void SetVqmCodeIndex(int v) { m_iVqmCodeIndex = v; }
    // The first entry whose trimmed code equals the decimal text of iCode; -1 when none.
    int IndexOfCode(int iCode) const;
    // Token n (1-based) of entry Index, trimmed; empty outside the list.
    QString EntryToken(int Index, int n) const;

    QString GetVqmText() const override;
    virtual int GetVqmValue() const;
    virtual void SetVqmValue(int v) = 0;
    int VqmValue() const { return GetVqmValue(); }
    QString VqmTextSQL(const std::string& sDbTyp) const override;
    bool GetVqmIsPlausiZwang() const override { return !m_bVqmZwang || GetVqmValue() > 0; }
    QString VqmValueOrgText() const { return m_sValueOrg; }
    int VqmValueOrgIndex() const { return m_iValueOrgIndex; }

    // The editor's side: item list, selection.
    virtual void RebuildItems() = 0;
    virtual void AddItem(const QString& sText) = 0;
    virtual int ItemCount() const = 0;
    virtual int SelectedIndex() const = 0;
    virtual void SelectIndex(int i) = 0;

protected:
    QString m_sValueOrg;
    int m_iValueOrgIndex = -1;
    int m_iVqmCodeIndex = -1;
    bool m_bFirstTime = true;
};

}  // namespace vq
