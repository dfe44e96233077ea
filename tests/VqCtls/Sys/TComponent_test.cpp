/*
 * Tests how a component owner keeps its owned components: in insertion order, found by name
 * regardless of case, taken out without being freed, and freed last first when the owner goes.
 * Probe records notifications, Loaded calls and its own freeing into one log shared by a test's
 * probes, so each test can compare the exact order of events.
 */
#include "TComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vq {
namespace {

// Records what it hears and when it goes, into a log shared by all probes of a test.
struct Probe : TComponent {
    Probe(TComponent* owner, const std::string& name, std::vector<std::string>& log)
        : TComponent(owner), log(log) {
        SetName(name);
    }
    ~Probe() override { log.push_back("free " + Name()); }
    void Loaded() override { log.push_back("loaded " + Name()); }
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        // Notifications about the probe itself are left out, so the log shows only what it hears
        // of other components.
        if (c != this) log.push_back(Name() + (op == opInsert ? " +" : " -") + c->Name());
    }
    std::vector<std::string>& log;
};

TEST(TComponentTest, OwnerListsInOrderAndFreesWhatItStillOwns) {
    std::vector<std::string> log;
    auto* owner = new TComponent(nullptr);
    auto* a = new Probe(owner, "A", log);
    auto* b = new Probe(owner, "b", log);
    auto* c = new Probe(owner, "C", log);
    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(1), b);
    // An index past the last component gives nullptr, not an error.
    EXPECT_EQ(owner->Components(3), nullptr);
    EXPECT_EQ(c->ComponentIndex(), 2);
    // "B" finds the component named "b", so the name lookup ignores case.
    EXPECT_EQ(owner->FindComponent("B"), b);
    EXPECT_EQ(a->Owner(), owner);

    owner->RemoveComponent(b);  // taken out, not freed
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(b->Owner(), nullptr);
    EXPECT_EQ(b->ComponentIndex(), -1);

    owner->LoadedAll();
    // Cleared so the log holds only what deleting the owner causes.
    log.clear();
    delete owner;
    // The last one first; the one still going hears that its sibling went.
    EXPECT_EQ(log, (std::vector<std::string>{"A -C", "free C", "free A"}));
    log.clear();
    delete b;
    EXPECT_EQ(log, (std::vector<std::string>{"free b"}));
}

TEST(TComponentTest, SiblingsHearOfInsertionsAndRemovals) {
    std::vector<std::string> log;
    // These owners live on the stack; the probes they still own are freed when the test ends.
    TComponent owner(nullptr);
    TComponent other(nullptr);
    auto* a = new Probe(&owner, "A", log);
    auto* b = new Probe(nullptr, "B", log);
    owner.InsertComponent(b);
    auto* x = new Probe(&other, "X", log);
    owner.InsertComponent(x);  // moves from the other owner
    EXPECT_EQ(x->Owner(), &owner);
    EXPECT_EQ(other.ComponentCount(), 0);
    delete b;  // a component freed directly leaves its owner's list
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.Components(0), a);
    // B's insertion is heard by A; X's by B, then A; B's freeing is heard by X before A.
    EXPECT_EQ(log, (std::vector<std::string>{"A +B", "B +X", "A +X", "free B", "X -B", "A -B"}));
}

TEST(TComponentTest, LoadedAllCallsEachInListOrderAndDesigningIsOffAtRunTime) {
    std::vector<std::string> log;
    TComponent owner(nullptr);
    new Probe(&owner, "A", log);
    new Probe(&owner, "B", log);
    log.clear();
    owner.LoadedAll();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded A", "loaded B"}));
    EXPECT_FALSE(owner.Components(0)->Designing());
    // Set on the owner, yet read back from an owned component.
    owner.SetDesigning(true);
    EXPECT_TRUE(owner.Components(1)->Designing());
    EXPECT_NE(owner.Components(1)->ComponentState() & csDesigning, 0u);
}

}  // namespace
}  // namespace vq
