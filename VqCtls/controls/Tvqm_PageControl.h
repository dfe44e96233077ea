#pragma once

#include <QTabWidget>
#include <functional>

namespace vq {

// The page control of the work forms: tabs with hot tracking, the active tab drawn in the
// active-tab colour ($FFE2C6 unless the kit's process-wide setting says otherwise), the others
// in the button-face colour. Every switch the user starts (a click on a tab, the wheel, the
// arrow keys on the tab bar, Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn, Ctrl+PgUp, a tab's mnemonic)
// and SetActivePageIndex ask first: while VqmPageBlocked is set the switch is refused,
// otherwise OnPageChanging may refuse it. Switching by keyboard or wheel passes over hidden and
// disabled pages. While OnChange runs the pages are blocked, so that its handler cannot cause
// another switch.
class Tvqm_PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit Tvqm_PageControl(QWidget* parent = nullptr);

    bool VqmPageBlocked() const { return m_bVqmPageBlocked; }
    void SetVqmPageBlocked(bool v) { m_bVqmPageBlocked = v; }
    bool VqmPageBusy() const { return m_bVqmPageBusy; }
    void SetVqmPageBusy(bool v) { m_bVqmPageBusy = v; }
    // True when a switch to page index is allowed now.
    bool CanChange(int index) const;
    // Switches to page index when allowed; answers whether the page is now index.
    bool SetActivePageIndex(int index);
    // The colour (0x00BBGGRR) the tab of page index is drawn in.
    int TabColor(int index) const;
    // The next visible, enabled page iStep (1 or -1) away from the active one, going round
    // from the last page to the first with bWrap; -1 when there is none.
    int NextPage(int iStep, bool bWrap) const;
    // Switches to NextPage when allowed; answers whether the page changed.
    bool StepPage(int iStep, bool bWrap);

    // Raised after the active page changed.
    std::function<void(Tvqm_PageControl*)> OnChange;
    // Asked before a switch the user wants; set AllowChange to false to refuse it.
    std::function<void(Tvqm_PageControl*, int newIndex, bool& AllowChange)> OnPageChanging;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void pageChanged();
    bool m_bVqmPageBlocked = false;
    bool m_bVqmPageBusy = false;
};

}  // namespace vq
