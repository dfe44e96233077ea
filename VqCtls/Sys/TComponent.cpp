#include "TComponent.h"

#include <algorithm>

#include "cmod_string.h"

namespace vq {

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    m_State |= csDestroying;
    DestroyComponents();
    if (m_pOwner) m_pOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int i) const {
    if (i < 0 || i >= ComponentCount()) return nullptr;
    return m_Components[static_cast<std::size_t>(i)];
}

int TComponent::ComponentIndex() const {
    if (!m_pOwner) return -1;
    const auto& list = m_pOwner->m_Components;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& sName) const {
    if (sName.empty()) return nullptr;
    for (TComponent* c : m_Components)
        if (SameText(c->m_sName, sName)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (!AComponent || AComponent == this || AComponent->m_pOwner == this) return;
    if (AComponent->m_pOwner) AComponent->m_pOwner->RemoveComponent(AComponent);
    m_Components.push_back(AComponent);
    AComponent->m_pOwner = this;
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->m_pOwner != this) return;
    // Announced while it is still listed, so that its siblings (and itself) can let go of links.
    Notification(AComponent, opRemove);
    auto it = std::find(m_Components.begin(), m_Components.end(), AComponent);
    if (it != m_Components.end()) m_Components.erase(it);
    AComponent->m_pOwner = nullptr;
}

void TComponent::DestroyComponents() {
    while (!m_Components.empty()) {
        TComponent* c = m_Components.back();
        // The siblings hear of each one going, so that no link to it outlives it.
        RemoveComponent(c);
        if (!m_Components.empty() && m_Components.back() == c) m_Components.pop_back();
        c->m_pOwner = nullptr;
        delete c;
    }
}

void TComponent::LoadedAll() {
    // A Loaded handler may create or free siblings; the index is checked on every step.
    for (std::size_t i = 0; i < m_Components.size(); ++i) m_Components[i]->Loaded();
}

void TComponent::SetDesigning(bool bValue) {
    if (bValue)
        m_State |= csDesigning;
    else
        m_State &= ~csDesigning;
    for (TComponent* c : m_Components) c->SetDesigning(bValue);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    for (std::size_t i = m_Components.size(); i-- > 0;) {
        if (i < m_Components.size()) m_Components[i]->Notification(AComponent, Operation);
    }
}

}  // namespace vq
