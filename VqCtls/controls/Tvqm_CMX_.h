#pragma once

#include "TVqmCodeCombo.h"

namespace vq {

class TSQX;

// Code-list field filled from the value-list table LIX_Listen (VqmLixFill, list VqmListname):
// a fixed-list combo box while editing, a read-only text box in view mode. Entries read from
// the table carry their value as third token. VqmValueOrg is the original entry's text read as
// integer.
class Tvqm_CMX_ : public TVqmCodeCombo {
    Q_OBJECT
public:
    explicit Tvqm_CMX_(QWidget* parent = nullptr);

    virtual int GetVqmValueOrg() const;
    virtual void SetVqmValueOrg(int v) { m_sValueOrg = QString::number(v); }
    int VqmValueOrg() const { return GetVqmValueOrg(); }

    // Text and value (tokens 2 and 3) of the first entry with code iCode; empty when none.
    QString VqmGetTextZuCode(int iCode) const;
    QString VqmGetWertZuCode(int iCode) const;
    // Gives the entry with code iCode the text sText (item text too); nothing when none.
    void VqmSetTextZuCode(int iCode, const QString& sText);
    // Appends the rows of the value list VqmListname in LIX_Lfd order (at most iMax rows when
    // iMax > 0), after a "---" entry of code 0 with bMitMinus; the list's caption becomes the
    // field's caption. A database error leaves the list as it was and shows nothing.
    void VqmLixFill(TSQX& poSQX, bool bMitMinus, int iMax);
};

}  // namespace vq
