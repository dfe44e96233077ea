#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace vq {

// The components of one form in the order they were created. A form's own order decides which
// control a name lookup finds first, the column order of the field manager's statements and the
// order in which controls are finished; Qt keeps children per parent widget only, so the kit
// keeps this list itself.
//
// The list hangs on the form as a hidden child object. A form that may later be placed inside
// another window calls Attach(this) first thing in its constructor, so that its controls
// register with it and not with the window it is placed in; otherwise a control registers with
// the nearest ancestor that has a list, else with its top-level widget. Every control of the
// kit (field controls, button bar, page control, radio group, field manager) registers itself;
// deleted components drop out on their own.
class VqmFormComponents : public QObject {
    Q_OBJECT
public:
    // The list of form (created when missing).
    static VqmFormComponents* Attach(QWidget* form);
    // The list a component under w belongs to: w's own or the nearest ancestor's, else a new
    // one on w's top-level widget. nullptr for nullptr.
    static VqmFormComponents* OwnerOf(QWidget* w);
    // The form a registered component belongs to; nullptr when it is not registered.
    static QWidget* FormOf(const QObject* component);
    // Registers component with the list of the form under parent (no-op when registered).
    static void Register(QObject* component, QWidget* parent);

    QWidget* Form() const;
    void Add(QObject* component);
    // The registered components in creation order, then the form's other descendants whose
    // object names start with "vqm_" (any letter case) in the form's child order: plain Qt
    // widgets of a form designed in Qt Designer take part in name binding that way.
    QList<QObject*> Components() const;
    // The registered components only, in creation order.
    QList<QObject*> Registered() const;
    // The first component (as Components orders them) of that name, compared without regard
    // to letter case; nullptr if none.
    QObject* FindComponent(const QString& name) const;
    // The finishing step after the form's controls exist: every field control of the form, in
    // creation order, takes its starting colours, code lists and geometry (see TCustomVqm),
    // and its editors follow its mode (read-only in view mode).
    void LoadedAll();

private:
    explicit VqmFormComponents(QWidget* form);
    QList<QPointer<QObject>> m_List;
};

}  // namespace vq
