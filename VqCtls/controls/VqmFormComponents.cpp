/*
 * Keeps each form's component list as a hidden child QObject of the form, so the list lives and
 * dies with the form. A registered component carries a dynamic property pointing back to its list,
 * which is how FormOf answers without searching. The list holds QPointers, so deleted components
 * turn null and Registered skips them.
 */
#include "VqmFormComponents.h"

#include <QWidget>

#include "TCustomVqm.h"

namespace vq {
namespace {
const char* const kListName = "__vqm_form_components";
const char* const kFormProperty = "__vqm_form";
}  // namespace

VqmFormComponents::VqmFormComponents(QWidget* form) : QObject(form) {
    setObjectName(kListName);
}

// Only the form's direct children are searched, so Attach gives a form at most one list.
VqmFormComponents* VqmFormComponents::Attach(QWidget* form) {
    if (!form) return nullptr;
    for (QObject* child : form->children())
        if (auto* list = qobject_cast<VqmFormComponents*>(child)) return list;
    return new VqmFormComponents(form);
}

// Looks at w first, then at each ancestor. When none has a list, it attaches one to the top-level
// window as a side effect.
VqmFormComponents* VqmFormComponents::OwnerOf(QWidget* w) {
    if (!w) return nullptr;
    for (QWidget* p = w; p; p = p->parentWidget())
        for (QObject* child : p->children())
            if (auto* list = qobject_cast<VqmFormComponents*>(child)) return list;
    return Attach(w->window());
}

QWidget* VqmFormComponents::FormOf(const QObject* component) {
    if (!component) return nullptr;
    auto* list = qvariant_cast<QObject*>(component->property(kFormProperty));
    auto* owner = qobject_cast<VqmFormComponents*>(list);
    return owner ? owner->Form() : nullptr;
}

void VqmFormComponents::Register(QObject* component, QWidget* parent) {
    // A component already in any list stays there; a null parent registers nothing.
    if (!component || FormOf(component)) return;
    if (auto* list = OwnerOf(parent)) list->Add(component);
}

QWidget* VqmFormComponents::Form() const {
    return qobject_cast<QWidget*>(parent());
}

void VqmFormComponents::Add(QObject* component) {
    if (!component) return;
    for (const auto& p : m_List)
        if (p == component) return;
    m_List.append(QPointer<QObject>(component));
    component->setProperty(kFormProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

QList<QObject*> VqmFormComponents::Registered() const {
    QList<QObject*> out;
    for (const auto& p : m_List)
        if (p) out.append(p.data());
    return out;
}

// findChildren is recursive, so unregistered vqm_ objects of nested frames come in too. Objects
// registered with any list, even another form's, are left out.
QList<QObject*> VqmFormComponents::Components() const {
    QList<QObject*> out = Registered();
    if (QWidget* form = Form()) {
        for (QObject* o : form->findChildren<QObject*>()) {
            if (!o->objectName().startsWith("vqm_", Qt::CaseInsensitive)) continue;
            if (FormOf(o) || out.contains(o)) continue;
            out.append(o);
        }
    }
    return out;
}

QObject* VqmFormComponents::FindComponent(const QString& name) const {
    for (QObject* o : Components())
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0) return o;
    return nullptr;
}

// Only registered components that are TCustomVqm are finished; Qt widgets found by name are not.
void VqmFormComponents::LoadedAll() {
    for (QObject* o : Registered()) {
        if (auto* vqm = dynamic_cast<TCustomVqm*>(o)) {
            vqm->Loaded();
            // The editors follow the mode the control is in: a form shown in view mode cannot
            // be typed into before its editing begins.
            vqm->SetVqmEditMode(vqm->VqmEditMode());
        }
    }
}

}  // namespace vq
