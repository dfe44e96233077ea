#pragma once

#include <QTabWidget>
#include <functional>

namespace vq {

// The page control of the work forms: tabs with hot tracking, the active tab drawn in the
// active-tab colour ($FFE2C6 unless the kit's process-wide setting says otherwise), the others
// in the button-face colour. While VqmPageBlocked is set the tab bar refuses every switch by
// the user (mouse, wheel, keyboard, Ctrl+Tab) and SetActivePageIndex refuses too; otherwise
// OnPageChanging may refuse a switch. While OnChange runs the pages are blocked, so that its
// handler cannot cause another switch.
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
