//===-- tests/SelectionManagerTest.cpp - selection files by type, descends, keeps its order -===//
#include "FakeHolders.h"
#include "LibraryObjects.h"
#include "MessageCapture.h"
#include "Slots.h"

#include "s/PropertyHolderItr.h"
#include "s/SelectionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

using CommonI::RefCountPtr;
using Vn::Eng::SelectionManager;
using VnTest::FakeHolder;
using VnTest::FakeNode;

namespace {

using VnTest::Walk;

// Debug text the manager emits when asked to remove a holder it does not hold; the tests compare
// captured messages against it word for word.
constexpr const char* kMissing = "Trying to remove an item that doesn't exist";

// h with children c1, c2 in that order, c1 with child g1.
struct SmallTree {
    // The first constructor argument is the holder's type, which picks its category: h and c1 go
    // to 3, c2 to 4 and g1 to 5. Two holders share category 3 so that a test can check order
    // within one category.
    FakeHolder h{3, "h"}, c1{3, "c1"}, c2{4, "c2"}, g1{5, "g1"};
    // Each holder gets its own FakeNode; these nodes, not the holders, carry the parent and child
    // links that a descent with children walks.
    RefCountPtr<FakeNode> nh = FakeNode::Make(&h), n1 = FakeNode::Make(&c1),
                          n2 = FakeNode::Make(&c2), ng = FakeNode::Make(&g1);
    // Children are added c1 before c2, which fixes the depth-first order h, c1, g1, c2 that the
    // descent test expects.
    SmallTree() {
        nh->Add(n1);
        nh->Add(n2);
        n1->Add(ng);
    }
};

} // namespace

TEST(SelectionManager, StartsWithTwelveEmptyCategoriesAndGrowsThemForHigherTypes) {
    FakeHolder high(15), low(2); // outlive the manager, which clears their flags when it goes
    SelectionManager manager;
    // A new manager has categories 0 to 11. Any index in that range gives a non-null iterator
    // already at its end.
    EXPECT_EQ(manager.GetNumCategories(), 12);
    for (int c = 0; c < 12; ++c) {
        auto it = manager.GetSelectedItems(c);
        ASSERT_TRUE(it) << c;
        EXPECT_TRUE(it->IsEnd());
    }
    // An index outside the categories, above or below, gives a null iterator rather than an empty
    // one.
    EXPECT_FALSE(manager.GetSelectedItems(12));
    EXPECT_FALSE(manager.GetSelectedItems(-1));
    EXPECT_TRUE(Walk(manager.GetAllSelectedItems()).empty());

    // Higher types grow the categories; each holder is filed by its type.
    manager.AddSelectedItem(&high, false);
    // Type 15 needs index 15, so the count grows to 16, the highest type plus one. Adding the
    // lower type afterwards does not shrink it.
    manager.AddSelectedItem(&low, false);
    EXPECT_EQ(manager.GetNumCategories(), 16);
    for (int c = 12; c < 15; ++c) {
        EXPECT_TRUE(Walk(manager.GetSelectedItems(c)).empty()) << c;
    }
    EXPECT_EQ(Walk(manager.GetSelectedItems(15)), std::vector<VnI::IPropertyHolder*>{&high});
    EXPECT_EQ(Walk(manager.GetSelectedItems(2)), std::vector<VnI::IPropertyHolder*>{&low});
    // The overall list keeps the order of the calls, high before low, whatever their categories.
    EXPECT_EQ(Walk(manager.GetAllSelectedItems()),
              (std::vector<VnI::IPropertyHolder*>{&high, &low}));
    EXPECT_TRUE(high.IsSelected());
}

TEST(SelectionManager, TypesUpToTheCategoryBoundAreFiledAndTheBoundNegativeOrHugeRefused) {
    // The bound is exclusive: type kBound - 1 is filed, while kBound itself, anything above it and
    // any negative type are refused.
    constexpr int kBound = SelectionManager::kMaxCategories;
    VnTest::MessageCapture capture;
    FakeHolder last(kBound - 1, "last"), at(kBound, "at"), beyond(kBound + 1, "beyond");
    FakeHolder negative(-3), huge(0x7FFFFFFF);
    SelectionManager manager;

    // A refused holder still makes the call return 1, leaves its flag clear and adds one debug
    // note. Four refusals give the four notes counted below, and the category count stays at 12.
    for (FakeHolder* refused : {&at, &beyond, &negative, &huge}) {
        EXPECT_EQ(manager.AddSelectedItem(refused, true), 1);
        EXPECT_FALSE(refused->IsSelected());
    }
    EXPECT_EQ(manager.GetNumCategories(), 12);
    EXPECT_EQ(capture.Debug().size(), 4u);
    EXPECT_TRUE(Walk(manager.GetAllSelectedItems()).empty());
    // Removing a holder whose type is negative gives the ordinary missing note rather than an
    // index into the categories.
    manager.RemoveSelectedItem(&negative, false);
    EXPECT_EQ(capture.Debug().back(), kMissing);

    // Cleared so that the emptiness check below sees only what the accepted add produced.
    capture.Clear();
    EXPECT_EQ(manager.AddSelectedItem(&last, false), 1);
    EXPECT_TRUE(last.IsSelected());
    EXPECT_TRUE(capture.Debug().empty());
    // Accepting type kBound - 1 grows the categories to exactly kBound, so kBound is the largest
    // count a manager can reach.
    EXPECT_EQ(manager.GetNumCategories(), kBound);
    EXPECT_EQ(Walk(manager.GetSelectedItems(kBound - 1)),
              std::vector<VnI::IPropertyHolder*>{&last});
    EXPECT_FALSE(manager.GetSelectedItems(kBound));
    EXPECT_EQ(Walk(manager.GetAllSelectedItems()), std::vector<VnI::IPropertyHolder*>{&last});

    // Once the categories reach the bound, the bound is still refused.
    EXPECT_EQ(manager.AddSelectedItem(&at, false), 1);
    EXPECT_FALSE(at.IsSelected());
    EXPECT_EQ(manager.GetNumCategories(), kBound);
    manager.RemoveSelectedItem(&last, false);
    EXPECT_FALSE(last.IsSelected());
    EXPECT_TRUE(Walk(manager.GetSelectedItems(kBound - 1)).empty());
}

TEST(SelectionManager, SelectsOnceAndRespectsAFlagSetByHand) {
    FakeHolder a(1), preset(1);
    SelectionManager manager;
    manager.AddSelectedItem(&a, false);
    // A second add of a holder already selected returns 1 but files nothing again, so the overall
    // list still has one entry.
    EXPECT_EQ(manager.AddSelectedItem(&a, false), 1);
    EXPECT_EQ(Walk(manager.GetAllSelectedItems()).size(), 1u);

    // A flag already set counts as selected, so this add files nothing and category 1 still holds
    // only a.
    preset.SetSelected(true);
    manager.AddSelectedItem(&preset, false);
    EXPECT_EQ(Walk(manager.GetSelectedItems(1)), std::vector<VnI::IPropertyHolder*>{&a});
    // A null holder makes the call return 1, even when children are asked for.
    EXPECT_EQ(manager.AddSelectedItem(nullptr, true), 1);
}

TEST(SelectionManager, DescendsDepthFirstSkippingGroupNodesAndStoppingAtTheSelected) {
    SmallTree t;
    FakeHolder hidden(3, "below group");
    // A node with no holder acts as a group node: the descent neither selects it nor goes below
    // it, so hidden stays unselected.
    auto group = FakeNode::Make(nullptr);
    auto underGroup = FakeNode::Make(&hidden);
    group->Add(underGroup);
    t.nh->Add(group);

    SelectionManager manager;
    // With children asked for, holders are visited depth first in child order, and each is
    // appended to the overall list as it is reached.
    manager.AddSelectedItem(&t.h, true);
    EXPECT_EQ(Walk(manager.GetAllSelectedItems()),
              (std::vector<VnI::IPropertyHolder*>{&t.h, &t.c1, &t.g1, &t.c2}));
    EXPECT_FALSE(hidden.IsSelected());
    // Category 3 holds h and c1 in the order the descent reached them; c2 and g1 are filed under
    // their own types.
    EXPECT_EQ(Walk(manager.GetSelectedItems(3)), (std::vector<VnI::IPropertyHolder*>{&t.h, &t.c1}));

    // The descent stops at holders already selected.
    SmallTree u;
    SelectionManager other;
    other.AddSelectedItem(&u.c1, false); // g1 below it is not visited later
    // The descent stops at c1 because its flag is set: c1 keeps its earlier first place, and g1
    // below it is never reached.
    other.AddSelectedItem(&u.h, true);
    EXPECT_EQ(Walk(other.GetAllSelectedItems()),
              (std::vector<VnI::IPropertyHolder*>{&u.c1, &u.h, &u.c2}));
    EXPECT_FALSE(u.g1.IsSelected());
}

TEST(SelectionManager, RemovalWithChildrenGoesOneLevelDownAndReportsWhatIsNotSelected) {
    SmallTree t;
    SelectionManager manager;
    manager.AddSelectedItem(&t.h, true);
    // A removal with children goes one level only: c1 and c2 are cleared, but grandchild g1 keeps
    // its flag and stays the only item listed.
    manager.RemoveSelectedItem(&t.h, true);
    EXPECT_FALSE(t.h.IsSelected());
    EXPECT_FALSE(t.c1.IsSelected());
    EXPECT_FALSE(t.c2.IsSelected());
    EXPECT_TRUE(t.g1.IsSelected());
    EXPECT_EQ(Walk(manager.GetAllSelectedItems()), std::vector<VnI::IPropertyHolder*>{&t.g1});

    // What is not selected is reported once each, and its children are still visited.
    manager.AddSelectedItem(&t.c1, false);
    VnTest::MessageCapture capture;
    // Only c1 is selected now. Removing h alone reports h once as missing and still returns 1.
    EXPECT_EQ(manager.RemoveSelectedItem(&t.h, false), 1);
    EXPECT_EQ(capture.Debug(), std::vector<std::string>{kMissing});
    capture.Clear();
    // Because the removal goes one level, g1 below c1 is not visited, so exactly two notes arise.
    manager.RemoveSelectedItem(&t.h, true);
    // h itself and c2 are missing; c1 is removed.
    EXPECT_EQ(capture.Debug(), (std::vector<std::string>{kMissing, kMissing}));
    EXPECT_FALSE(t.c1.IsSelected());
}

TEST(SelectionManager, KeepsOrderOfSelectionAcrossRemovals) {
    FakeHolder a(1), b(1), c(1);
    SelectionManager manager;
    for (FakeHolder* h : {&a, &b, &c}) {
        manager.AddSelectedItem(h, false);
    }
    // Removing the middle holder closes its gap in both the overall list and its category, keeping
    // a before c.
    manager.RemoveSelectedItem(&b, false);
    EXPECT_EQ(Walk(manager.GetAllSelectedItems()), (std::vector<VnI::IPropertyHolder*>{&a, &c}));
    EXPECT_EQ(Walk(manager.GetSelectedItems(1)), (std::vector<VnI::IPropertyHolder*>{&a, &c}));
    // A reselected holder is appended at the end, not put back at its old place.
    manager.AddSelectedItem(&b, false);
    EXPECT_EQ(Walk(manager.GetAllSelectedItems()),
              (std::vector<VnI::IPropertyHolder*>{&a, &c, &b}));
}

TEST(SelectionManager, RemoveAllClearsListsAndFlagsEvenOfAHolderWhoseTypeChanged) {
    // b's type of 20 grows the categories to 21, and RemoveAll leaves that count as it is.
    FakeHolder a(1), b(20), moving(2);
    SelectionManager manager;
    manager.AddSelectedItem(&a, false);
    manager.AddSelectedItem(&b, false);
    EXPECT_EQ(manager.RemoveAll(), 1);
    EXPECT_FALSE(a.IsSelected());
    EXPECT_FALSE(b.IsSelected());
    EXPECT_EQ(manager.GetNumCategories(), 21);
    EXPECT_TRUE(Walk(manager.GetAllSelectedItems()).empty());
    manager.AddSelectedItem(&a, false); // the index was cleared with the lists
    manager.RemoveSelectedItem(&a, false);
    EXPECT_TRUE(Walk(manager.GetAllSelectedItems()).empty());

    // A holder whose type changed since is not found by a removal, only by RemoveAll.
    VnTest::MessageCapture capture;
    manager.AddSelectedItem(&moving, false);
    // The type changes after filing. The removal below then misses the holder, which stays in
    // category 2 with its flag set.
    moving.m_type = 3;
    manager.RemoveSelectedItem(&moving, false);
    EXPECT_EQ(capture.Debug(), std::vector<std::string>{kMissing});
    EXPECT_TRUE(moving.IsSelected());
    EXPECT_EQ(Walk(manager.GetSelectedItems(2)).size(), 1u);
    // RemoveAll clears the flag of the holder whose type moved, even though the single removal
    // above missed it.
    manager.RemoveAll();
    EXPECT_FALSE(moving.IsSelected());
}

TEST(SelectionManager, DestructionClearsTheFlagsOfWhatIsStillSelected) {
    FakeHolder a(1), b(2);
    {
        SelectionManager manager;
        manager.AddSelectedItem(&a, false);
        manager.AddSelectedItem(&b, false);
        // b is removed before its flag is set by hand. The destructor clears a's flag but leaves
        // b's flag set.
        manager.RemoveSelectedItem(&b, false);
        b.SetSelected(true); // set by hand after removal: not the manager's to clear
    }
    EXPECT_FALSE(a.IsSelected());
    EXPECT_TRUE(b.IsSelected());
}

TEST(SelectionManager, AnswersItsInterfaceAndForwardsThroughIt) {
    SelectionManager manager;
    // The selection interface and the base interface answer with the same pointer; the refcount
    // and highlight interfaces answer null.
    auto* iface =
        static_cast<VnI::ISelectionManager*>(manager.GetInterface(VnI::IID_ISelectionManager));
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(manager.GetInterface(CitI::IID_IInterface), iface);
    EXPECT_EQ(manager.GetInterface(CommonI::IID_IRefCount), nullptr);
    EXPECT_EQ(iface->GetInterface(VnI::IID_ISelectionManager), iface);
    EXPECT_EQ(iface->GetInterface(VnI::IID_IHighlightManager), nullptr);
    FakeHolder h(4);
    iface->AddSelectedItem(&h, false);
    EXPECT_EQ(Walk(iface->GetSelectedItems(4)), std::vector<VnI::IPropertyHolder*>{&h});
    EXPECT_EQ(iface->GetNumCategories(), 12);
    iface->RemoveSelectedItem(&h, false);
    EXPECT_FALSE(h.IsSelected());
    iface->AddSelectedItem(&h, false);
    iface->RemoveAll();
    EXPECT_TRUE(Walk(iface->GetAllSelectedItems()).empty());

    using VnI::ISelectionManager;
    EXPECT_TRUE(VnTest::SlotsFrom(
        3, &ISelectionManager::GetNumCategories, &ISelectionManager::GetSelectedItems,
        &ISelectionManager::GetAllSelectedItems, &ISelectionManager::AddSelectedItem,
        &ISelectionManager::RemoveSelectedItem, &ISelectionManager::RemoveAll));
}

TEST(SelectionManagerScale, AMillionHoldersRemovedInAnotherOrderStayQuick) {
    constexpr int kCount = 1000000;
    std::vector<std::unique_ptr<FakeHolder>> holders;
    holders.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        // Types cycle through 0 to 12, so filing type 12 grows the categories to 13.
        holders.push_back(std::make_unique<FakeHolder>(i % 13));
    }
    SelectionManager manager;
    for (auto& h : holders) {
        manager.AddSelectedItem(h.get(), false);
    }
    std::vector<int> order(kCount);
    std::iota(order.begin(), order.end(), 0);
    // A fixed seed makes the shuffled order, and so any failure, the same on every run.
    std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    // Keep the first hundred of the shuffled order to check what remains.
    for (int i = 100; i < kCount; ++i) {
        manager.RemoveSelectedItem(
            holders[static_cast<size_t>(order[static_cast<size_t>(i)])].get(), false);
    }
    auto remaining = Walk(manager.GetAllSelectedItems());
    // The first hundred shuffled indices are the survivors. Holders were added in index order, so
    // sorting these indices gives the order of the overall list.
    std::vector<int> expected(order.begin(), order.begin() + 100);
    std::sort(expected.begin(), expected.end()); // the overall list keeps selection order
    ASSERT_EQ(remaining.size(), 100u);
    for (size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(remaining[i], holders[static_cast<size_t>(expected[i])].get());
    }
}

TEST(SelectionManagerScale, DescentThroughAMillionDeepChainDoesNotRecurse) {
    constexpr int kDepth = 1000000;
    std::vector<std::unique_ptr<FakeHolder>> holders;
    std::vector<RefCountPtr<FakeNode>> nodes;
    holders.reserve(kDepth);
    nodes.reserve(kDepth);
    // Each node becomes the only child of the one before it, making a chain a million deep.
    for (int i = 0; i < kDepth; ++i) {
        holders.push_back(std::make_unique<FakeHolder>(1));
        nodes.push_back(FakeNode::Make(holders.back().get()));
        if (i > 0) {
            nodes[static_cast<size_t>(i - 1)]->Add(nodes.back());
        }
    }
    {
        SelectionManager manager;
        // With children asked for, the descent from the top selects the whole chain, so the last
        // holder listed is the deepest one.
        manager.AddSelectedItem(holders.front().get(), true);
        auto all = Walk(manager.GetAllSelectedItems());
        ASSERT_EQ(all.size(), static_cast<size_t>(kDepth));
        EXPECT_EQ(all.back(), holders.back().get());
    }
    // The fake chain owns its children through a vector; take it apart from the bottom so
    // the test's own clean-up does not recurse either.
    for (auto& h : holders) {
        h->m_node.Reset();
    }
    // The loop condition i-- > 0 tests i and then decrements it, so the body runs for size - 1
    // down to 0 and the unsigned index never wraps below zero.
    for (size_t i = nodes.size(); i-- > 0;) {
        nodes[i]->m_children.clear();
    }
}

// Categories on both sides of 2^16 and up to the bound, holders selected once and some
// selected again after their flag was cleared by hand, all removed in a shuffled order:
// every removal takes the holder out of exactly its own category and once out of the
// overall list.
TEST(SelectionManager, WideCategoriesAndReselectionsLeaveExactlyTheirOwnPlaces) {
    const int kTypes[] = {
        0, 11, (1 << 16) - 1, 1 << 16, (1 << 16) + 5, SelectionManager::kMaxCategories - 1};
    std::vector<std::unique_ptr<FakeHolder>> holders;
    holders.reserve(600);
    for (int i = 0; i < 600; ++i) {
        // Holder i gets type kTypes[i % 6], so each of the six types has 100 holders and
        // expected[i % 6] counts the places filed for that type.
        holders.push_back(std::make_unique<FakeHolder>(kTypes[i % 6]));
    }
    SelectionManager manager;
    std::vector<std::size_t> expected(6, 0);
    for (std::size_t i = 0; i < holders.size(); ++i) {
        manager.AddSelectedItem(holders[i].get(), false);
        ++expected[i % 6];
        if (i % 7 == 0) { // selected again: it stands twice in both lists
            // Clearing the flag by hand lets the next add file the holder again. The holders 0, 7,
            // ..., 595 are filed twice, 86 of them, so the overall list starts at 686 entries.
            holders[i]->SetSelected(false);
            manager.AddSelectedItem(holders[i].get(), false);
            ++expected[i % 6];
        }
    }
    std::vector<std::size_t> order(holders.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::size_t all = Walk(manager.GetAllSelectedItems()).size();
    for (std::size_t i : order) {
        FakeHolder& h = *holders[i];
        // A holder filed twice has both of its places in its category removed by one call, so its
        // expected count drops by 2.
        const std::size_t times = i % 7 == 0 ? 2 : 1;
        manager.RemoveSelectedItem(&h, false);
        expected[i % 6] -= times;
        all -= 1; // the category wholly, the overall list once
        ASSERT_FALSE(h.IsSelected());
        const auto inCategory = Walk(manager.GetSelectedItems(kTypes[i % 6]));
        ASSERT_EQ(inCategory.size(), expected[i % 6]) << "holder " << i;
        EXPECT_EQ(std::count(inCategory.begin(), inCategory.end(), &h), 0);
        ASSERT_EQ(Walk(manager.GetAllSelectedItems()).size(), all) << "holder " << i;
    }
    // What remains overall is the second place of each holder selected twice, in order.
    std::vector<VnI::IPropertyHolder*> twice;
    // The same 86 indices, stepped by 7, in index order. This equals the order in which they were
    // selected, and so the order of their second places.
    for (std::size_t i = 0; i < holders.size(); i += 7) {
        twice.push_back(holders[i].get());
    }
    EXPECT_EQ(Walk(manager.GetAllSelectedItems()), twice);
    for (VnI::IPropertyHolder* h : twice) {
        manager.RemoveSelectedItem(h, false); // not in its category any more: only a note
    }
    // RemoveAll clears the 86 overall-list entries that the single removals above could not reach.
    manager.RemoveAll();
    EXPECT_TRUE(Walk(manager.GetAllSelectedItems()).empty());
}
