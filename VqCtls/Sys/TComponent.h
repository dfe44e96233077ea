#pragma once

#include <string>
#include <vector>

namespace vq {

class TComponent;

enum TOperation { opInsert, opRemove };

// Component states. There is no designer: csDesigning stays off at run time unless a caller
// sets it.
using TComponentState = unsigned;
inline constexpr TComponentState csDesigning = 1;
inline constexpr TComponentState csDestroying = 2;

// The non-visual component model the data modules are built from: a component has a name and
// an owner, the owner keeps an ordered list of what it owns and frees what it still owns when it
// goes. The owner's creator calls LoadedAll once the owner is set up ("resource loaded"), which
// gives every owned component its Loaded call. Each insertion into and removal from an owner's
// list is announced to the owner's components through Notification, so that components holding
// links to a sibling can drop them. Nothing here throws.
class TComponent {
public:
    // Inserts the new component at the end of AOwner's list (no owner: a free component that
    // its creator deletes).
    explicit TComponent(TComponent* AOwner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return m_pOwner; }
    const std::string& Name() const { return m_sName; }
    void SetName(const std::string& sName) { m_sName = sName; }

    int ComponentCount() const { return static_cast<int>(m_Components.size()); }
    // nullptr when i is out of range.
    TComponent* Components(int i) const;
    // Position in the owner's list; -1 without an owner.
    int ComponentIndex() const;
    // The owned component of that name (compared without regard to case); nullptr if none.
    TComponent* FindComponent(const std::string& sName) const;

    // Takes AComponent over (out of its previous owner's list) and appends it to this list.
    void InsertComponent(TComponent* AComponent);
    // Takes AComponent out of this list without freeing it; the caller then owns it.
    void RemoveComponent(TComponent* AComponent);
    // Frees every owned component, the last one first. A derived owner whose components refer
    // to its own members calls this at the start of its destructor.
    void DestroyComponents();

    // Calls Loaded on every owned component, in list order.
    void LoadedAll();

    TComponentState ComponentState() const { return m_State; }
    bool Designing() const { return (m_State & csDesigning) != 0; }
    void SetDesigning(bool bValue);

    // Called after the owner's resource has been read; nothing in the base.
    virtual void Loaded() {}

protected:
    // AComponent was inserted into or is being removed from the owner's list. The base hands
    // the news on to this component's own components; overrides call it.
    virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
    TComponent* m_pOwner = nullptr;
    std::string m_sName;
    std::vector<TComponent*> m_Components;
    TComponentState m_State = 0;
};

}  // namespace vq
