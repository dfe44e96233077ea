#pragma once

#include "Tvqm_CHK_.h"

namespace vq {

// Yes/no field with its caption inside the check box (beside a smaller picture) instead of a
// caption label: Label_Caption becomes the box's caption. Otherwise as Tvqm_CHK_.
class Tvqm_CHB_ : public Tvqm_CHK_ {
    Q_OBJECT
public:
    explicit Tvqm_CHB_(QWidget* parent = nullptr);

    void ArrangeParts() override;
    void EditorClick(QObject* Sender) override;
    QString Caption() const { return m_sCaption; }
    void SetCaption(const QString& v);

protected:
    int glyphSize() const override { return 15; }
    QString m_sCaption;
};

}  // namespace vq
