#pragma once

#include "TVqmCodeCombo.h"

namespace vq {

// Code-list field with a read-only text box in view mode and a combo box while editing; the
// combo is an editable list, or a fixed list with VqmNoTextEditing (decided by the finishing
// step). VqmValueOrg is the original entry's text.
class Tvqm_CMZ_ : public TVqmCodeCombo {
    Q_OBJECT
public:
    explicit Tvqm_CMZ_(QWidget* parent = nullptr);
    void Loaded() override;
    QString VqmValueOrg() const { return m_sValueOrg; }
    QString VqmGetTextZuCode(int iCode) const { return EntryToken(IndexOfCode(iCode), 2); }
};

}  // namespace vq
