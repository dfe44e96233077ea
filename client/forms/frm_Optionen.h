#pragma once

#include <functional>
#include <memory>

#include "dat_W260Client.h"
#include "frb_W260.h"

namespace Ui {
class frmOptionen;
}

namespace vq {

using TColor = int;

// The work form of the main page "Hilfe && Einstellungen": the user's highlight colour of
// trees, tables and menus and the colours of the five cost-structure levels, each kept in the
// per-user input file as soon as it is chosen; the installation's contact links (section
// "KONTAKT" of the login file, empty where none are set).
class TfrmOptionen : public TfrbW260 {
    Q_OBJECT
public:
    explicit TfrmOptionen(QWidget* parent = nullptr);
    ~TfrmOptionen() override;

    void FormInit() override;
    void FormFini() override;

    void btnFarbeClick();
    void btnStandardClick();
    void btnFarbeKopClick(int n);

    // The colour dialog (ColorDialog1): starts with the given colour; false when cancelled.
    std::function<bool(TColor& c)> ColorDialog1;

    // The colour a sample shows.
    static TColor SampleColor(const QWidget* sample);

    Ui::frmOptionen* ui() const { return m_ui.get(); }

private:
    void LinkLabelClick(const QString& link);

    std::unique_ptr<Ui::frmOptionen> m_ui;
    TColor clKopLevel1 = 0, clKopLevel2 = 0, clKopLevel3 = 0, clKopLevel4 = 0, clKopLevel5 = 0;
    TColor* kopLevel(int n);
};

}  // namespace vq
