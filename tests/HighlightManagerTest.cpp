//===-- tests/HighlightManagerTest.cpp - highlights keep list, flags and index in step -===//
#include "FakeHolders.h"
#include "LibraryObjects.h"
#include "MessageCapture.h"
#include "Slots.h"

#include "s/DeviceResourceItr.h"
#include "s/HighlightManager.h"
#include "s/PropertyHolderItr.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <random>
#include <type_traits>
#include <vector>

using CommonI::RefCountPtr;
using Vn::Eng::HighlightManager;
using VnTest::FakeResource;

namespace {

using VnTest::Walk;

// R gives the interface pointer type that Walk returns, so the vectors compare elements of the
// same type.
VnI::IDeviceResource* R(FakeResource& r) {
    return &r;
}

} // namespace

TEST(HighlightManager, ListsInOrderAndKeepsFlagsInStep) {
    FakeResource a, b, c;
    HighlightManager manager;
    for (FakeResource* r : {&a, &b, &c}) {
        // Each add returns 1 and sets the resource's flag, and the list keeps the order of adding.
        EXPECT_EQ(manager.AddHighlightedItem(r), 1);
    }
    EXPECT_TRUE(b.IsHighlighted());
    EXPECT_EQ(Walk(manager.GetHighlightedItems()), (std::vector{R(a), R(b), R(c)}));
    // A null item still answers 1, but it does not enter the list.
    EXPECT_EQ(manager.AddHighlightedItem(nullptr), 1);
    EXPECT_EQ(Walk(manager.GetHighlightedItems()).size(), 3u);
}

TEST(HighlightManager, RemovingWhatWasNeverAddedChangesNothing) {
    VnTest::MessageCapture capture;
    FakeResource a, stranger;
    HighlightManager manager;
    manager.AddHighlightedItem(&a);
    stranger.SetHighlighted(true);
    // The stranger was flagged by hand and never added. Removing it answers 1, leaves its flag
    // set, and logs nothing, as the capture confirms.
    EXPECT_EQ(manager.RemoveHighlightedItem(&stranger), 1);
    EXPECT_EQ(manager.RemoveHighlightedItem(nullptr), 1);
    EXPECT_TRUE(stranger.IsHighlighted());
    EXPECT_EQ(Walk(manager.GetHighlightedItems()), (std::vector{R(a)}));
    EXPECT_TRUE(capture.Messages().empty());
}

TEST(HighlightManager, RemoveAllAndDestructionClearEveryFlag) {
    FakeResource a, b, c, kept;
    {
        HighlightManager manager;
        manager.AddHighlightedItem(&a);
        manager.AddHighlightedItem(&b);
        manager.AddHighlightedItem(&c);
        // RemoveAll clears the list and the flag of every listed item. On an already empty manager
        // it still returns 1.
        EXPECT_EQ(manager.RemoveAll(), 1);
        EXPECT_FALSE(a.IsHighlighted() || b.IsHighlighted() || c.IsHighlighted());
        EXPECT_TRUE(Walk(manager.GetHighlightedItems()).empty());
        EXPECT_EQ(manager.RemoveAll(), 1);
        manager.AddHighlightedItem(&kept);
        manager.RemoveHighlightedItem(&a); // the index was cleared too: nothing happens
    }
    // Destroying the manager cleared the flag of kept, which was added after RemoveAll.
    EXPECT_FALSE(kept.IsHighlighted());
}

TEST(HighlightManager, DuplicatesStandOnceEachAndLeaveOldestFirstOneAtATime) {
    FakeResource a, b;
    HighlightManager manager;
    // The list holds 200 entries, alternating a and b. Each duplicate stays as its own entry.
    for (int i = 0; i < 100; ++i) {
        manager.AddHighlightedItem(&a);
        manager.AddHighlightedItem(&b);
    }
    // One removal takes out one entry, the oldest a.
    manager.RemoveHighlightedItem(&a);
    EXPECT_FALSE(a.IsHighlighted()) << "the flag clears although entries remain";
    EXPECT_EQ(Walk(manager.GetHighlightedItems()).size(), 199u);
    // Fifty-nine more removals make sixty in all, leaving 200 - 60 = 140 entries.
    for (int i = 1; i < 60; ++i) {
        manager.RemoveHighlightedItem(&a);
    }
    auto left = Walk(manager.GetHighlightedItems());
    ASSERT_EQ(left.size(), 140u);
    // The first 60 a's are gone: the list starts with 60 b's, then alternates.
    for (size_t i = 0; i < 60; ++i) {
        EXPECT_EQ(left[i], R(b));
    }
    EXPECT_EQ(left[60], R(a));
    EXPECT_EQ(left[61], R(b));
}

TEST(HighlightManager, AnswersItsInterfaceAndForwardsThroughIt) {
    HighlightManager manager;
    auto* iface =
        static_cast<VnI::IHighlightManager*>(manager.GetInterface(VnI::IID_IHighlightManager));
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(manager.GetInterface(CitI::IID_IInterface), iface);
    EXPECT_EQ(manager.GetInterface(CommonI::IID_IRefCount), nullptr);
    EXPECT_EQ(iface->GetInterface(VnI::IID_ISelectionManager), nullptr);
    FakeResource a;
    iface->AddHighlightedItem(&a);
    EXPECT_EQ(Walk(iface->GetHighlightedItems()), (std::vector{R(a)}));
    iface->RemoveHighlightedItem(&a);
    EXPECT_FALSE(a.IsHighlighted());
    iface->AddHighlightedItem(&a);
    iface->RemoveAll();
    EXPECT_TRUE(Walk(iface->GetHighlightedItems()).empty());

    using VnI::IHighlightManager;
    EXPECT_TRUE(VnTest::SlotsFrom(
        3, &IHighlightManager::GetHighlightedItems, &IHighlightManager::AddHighlightedItem,
        &IHighlightManager::RemoveHighlightedItem, &IHighlightManager::RemoveAll));
}

TEST(HighlightManagerScale, AMillionResourcesRemovedInAnotherOrderStayQuick) {
    constexpr int kCount = 1000000;
    std::vector<std::unique_ptr<FakeResource>> resources(kCount);
    for (auto& r : resources) {
        r = std::make_unique<FakeResource>();
    }
    HighlightManager manager;
    for (auto& r : resources) {
        manager.AddHighlightedItem(r.get());
    }
    std::vector<int> order(kCount);
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed makes the removal order the same on every run. As the test name says,
    // removing a million items in an order other than the adding order must stay quick.
    std::shuffle(order.begin(), order.end(), std::mt19937(777));
    for (int i : order) {
        manager.RemoveHighlightedItem(resources[static_cast<size_t>(i)].get());
    }
    EXPECT_TRUE(Walk(manager.GetHighlightedItems()).empty());
    EXPECT_FALSE(resources[42]->IsHighlighted());
}

TEST(ListIterators, SlotOrdersAreTheContract) {
    using VnI::IDeviceResourceItr;
    using VnI::IPropertyHolderItr;
    using VnTest::SlotOf;
    using VnTest::SlotsFrom;
    EXPECT_TRUE(SlotsFrom(3, &IPropertyHolderItr::CurrentItem, &IPropertyHolderItr::First,
                          &IPropertyHolderItr::Next, &IPropertyHolderItr::IsEnd));
    EXPECT_TRUE(SlotsFrom(3, &IDeviceResourceItr::CurrentItem, &IDeviceResourceItr::First,
                          &IDeviceResourceItr::Next, &IDeviceResourceItr::IsEnd));
    // The classes fill exactly those slots and add nothing virtual but their destructors.
    using Vn::Eng::DeviceResourceItr;
    using Vn::Eng::PropertyHolderItr;
    EXPECT_TRUE(SlotsFrom(3, &PropertyHolderItr::CurrentItem, &PropertyHolderItr::First,
                          &PropertyHolderItr::Next, &PropertyHolderItr::IsEnd));
    EXPECT_TRUE(SlotsFrom(3, &DeviceResourceItr::CurrentItem, &DeviceResourceItr::First,
                          &DeviceResourceItr::Next, &DeviceResourceItr::IsEnd));
    // As noted above, Dump holds no virtual slot.
    EXPECT_EQ(SlotOf(&PropertyHolderItr::Dump), -1);
    EXPECT_EQ(SlotOf(&DeviceResourceItr::Dump), -1);
    EXPECT_TRUE(std::has_virtual_destructor_v<PropertyHolderItr>);
    EXPECT_TRUE(std::has_virtual_destructor_v<DeviceResourceItr>);
}

TEST(ListIterators, WalkTheirListInPlace) {
    Vn::Eng::PropertyHolderList holders;
    // Over an empty list, the iterator is at its end at once, First and Next still return 1, and
    // the current item is null.
    auto it = Vn::Eng::PropertyHolderItr::CreateInstance(&holders);
    ASSERT_TRUE(it);
    EXPECT_TRUE(it->IsEnd());
    EXPECT_EQ(it->First(), 1);
    EXPECT_EQ(it->Next(), 1);
    EXPECT_EQ(it->CurrentItem(), nullptr);

    VnTest::FakeHolder a(1), b(1);
    holders.push_back(&a);
    it->First();
    holders.push_back(&b); // added ahead of the position: seen
    EXPECT_EQ(it->CurrentItem(), &a);
    it->Next();
    EXPECT_EQ(it->CurrentItem(), &b);
    it->Next();
    EXPECT_TRUE(it->IsEnd());
    // Next at the end leaves the iterator at the end.
    it->Next();
    EXPECT_TRUE(it->IsEnd());

    // A null list is accepted and reads as empty.
    auto none = Vn::Eng::PropertyHolderItr::CreateInstance(nullptr);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->IsEnd());
    EXPECT_EQ(none->First(), 1);
    EXPECT_EQ(none->CurrentItem(), nullptr);
    auto noResources = Vn::Eng::DeviceResourceItr::CreateInstance(nullptr);
    ASSERT_TRUE(noResources);
    EXPECT_TRUE(noResources->IsEnd());

    Vn::Eng::DeviceResourceList list;
    auto resources = Vn::Eng::DeviceResourceItr::CreateInstance(&list);
    // CreateInstance hands back a pointer that holds the only reference.
    EXPECT_EQ(VnTest::CountOf(resources.Get()), 1);
    VnTest::ExpectCountedIdentity(resources.Get(), {VnI::IID_IDeviceResourceItr},
                                  {VnI::IID_IPropertyHolderItr});
}

TEST(ListIterators, DumpNamesTheirMembers) {
    Vn::Eng::PropertyHolderList holders;
    Vn::Eng::DeviceResourceList resources;
    {
        VnTest::MessageCapture capture;
        // Dump works on a temporary iterator built on the stack. Its two status lines are checked
        // by prefix, since they print addresses.
        Vn::Eng::PropertyHolderItr(&holders).Dump();
        const auto lines = capture.Status();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind("Vn::Eng::PropertyHolderItr::m_imp->m_propertyHolders = ", 0), 0u);
        EXPECT_EQ(lines[1].rfind("Vn::Eng::PropertyHolderItr::m_imp->m_itr = ", 0), 0u);
        EXPECT_TRUE(capture.AllFrom("../s/PropertyHolderItr", "$Revision: 1.3 $"));
    }
    VnTest::MessageCapture capture;
    Vn::Eng::DeviceResourceItr(&resources).Dump();
    ASSERT_EQ(capture.Status().size(), 2u);
    EXPECT_EQ(
        capture.Status()[0].rfind("Vn::Eng::DeviceResourceItr::m_imp->m_deviceResources = ", 0),
        0u);
    EXPECT_TRUE(capture.AllFrom("../s/DeviceResourceItr", "$Revision: 1.2 $"));
}
