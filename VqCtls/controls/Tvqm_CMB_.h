#pragma once

#include "TVqmCodeCombo.h"

namespace vq {

// Code-list field on an editable combo box, shown in both modes (disabled outside edit mode).
// VqmValueOrg is the text of the original entry.
class Tvqm_CMB_ : public TVqmCodeCombo {
    Q_OBJECT
public:
    explicit Tvqm_CMB_(QWidget* parent = nullptr);
    QString VqmValueOrg() const { return m_sValueOrg; }
};

}  // namespace vq
