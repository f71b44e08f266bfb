//===-- tests/PropertyHolderTest.cpp - holders keep each property in its name's slot -===//
#include "LibraryObjects.h"
#include "MessageCapture.h"
#include "Slots.h"

#include "s/PropertyFactory.h"
#include "s/PropertyHolder.h"
#include "s/PropertyItr.h"
#include "s/PropertyNameList.h"
#include "s/TreeNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using CommonI::RefCountPtr;
using Port::StringBase;
using Vn::Eng::PropertyFactory;
using Vn::Eng::PropertyHolder;
using Vn::Eng::PropertyNameList;
using VnI::IProperty;

namespace {

using VnTest::CountOf;
using VnTest::Int;

// A holder of the host's kind: its schema is a list it shares with others of its kind.
class Pin final : public PropertyHolder {
public:
    // Asks the shared list for its IPropertyNameList interface and keeps that raw pointer without
    // taking a reference. A null schema leaves m_names null, and the tests use that for a holder
    // with no name list. Each test declares the schema before the Pin, so the list is destroyed
    // after the holder that borrows it.
    explicit Pin(PropertyNameList* schema)
        : m_names(schema != nullptr ? static_cast<VnI::IPropertyNameList*>(
                                          schema->GetInterface(VnI::IID_IPropertyNameList))
                                    : nullptr) {}
    // A fixed name that the interface test expects GetDisplayName to return as well.
    StringBase<char> GetName() override { return "P1"; }
    // The base holder reaches the name list only through this override. When it returns null, adds
    // and removals return 0 and look-ups return null.
    VnI::IPropertyNameList* GetPropertyNames() override { return m_names; }
    int GetType() const override { return 2; }

private:
    // Borrowed from the PropertyNameList handed to the constructor. Pin neither counts nor
    // releases it.
    VnI::IPropertyNameList* m_names;
};

// Wraps the factory's new string property with Adopt rather than the plain constructor, so the
// returned pointer takes over the factory's reference.
RefCountPtr<IProperty> Text(const char* value) {
    return RefCountPtr<IProperty>::Adopt(PropertyFactory::CreateStringProperty(value, true));
}

// Gathers what the holder's default iterator yields from First until IsEnd. The iterator test
// shows this skips empty slots and hidden properties, so the result is the visible stored
// properties in slot order.
std::vector<IProperty*> Shown(PropertyHolder& holder) {
    std::vector<IProperty*> out;
    auto it = holder.GetProperties();
    for (it->First(); !it->IsEnd(); it->Next()) {
        out.push_back(it->CurrentItem().Get());
    }
    return out;
}

// The slot count that Dump reports on its second line.
int DumpedSlots(const PropertyHolder& holder) {
    // Collects every message that Dump emits while this object lives.
    VnTest::MessageCapture capture;
    holder.Dump();
    // The second dumped line describes the property slots. at(1) throws if Dump printed fewer than
    // two lines, which fails the test loudly instead of reading garbage.
    const std::string& text = capture.Messages().at(1).text;
    // Takes the text after the last '='. For example, "... number of properties = 2\n" gives "
    // 2\n", which stoi reads as 2 (it skips leading spaces and stops at the newline). This counts
    // slots, empty or not, not stored properties.
    return std::stoi(text.substr(text.rfind('=') + 1));
}

} // namespace

// The first add of each name appends it to the shared list, with the type taken from the property
// and the visibility flag as passed. The property's index becomes that list position.
TEST(PropertyHolder, StoresUnderANewNameAndAppendsItToTheList) {
    PropertyNameList schema;
    Pin pin(&schema);
    auto bank = Int(12);
    // A successful add returns 1. The third argument is what the list records as the name's
    // visibility.
    EXPECT_EQ(pin.AddProperty("Bank", bank, false), 1);
    EXPECT_EQ(pin.AddProperty("Site", Text("A3"), true), 1);
    // The two-argument overload; the list records the name it adds as visible.
    EXPECT_EQ(pin.AddProperty("Short", Int(1)), 1);
    EXPECT_EQ(schema.GetNumNames(), 3);
    // Contains returns the position, so 0 here means "found at position 0", not false.
    EXPECT_EQ(schema.Contains("Bank"), 0);
    ASSERT_NE(schema.GetPropertyName(0), nullptr);
    ASSERT_NE(schema.GetPropertyName(1), nullptr);
    EXPECT_EQ(schema.GetPropertyName(0)->GetType(), VnI::INT_TYPE);
    EXPECT_FALSE(schema.GetPropertyName(0)->IsVisible());
    EXPECT_EQ(schema.GetPropertyName(1)->GetType(), VnI::STRING_TYPE);
    EXPECT_TRUE(schema.GetPropertyName(1)->IsVisible());
    ASSERT_NE(schema.GetPropertyName(2), nullptr);
    EXPECT_TRUE(schema.GetPropertyName(2)->IsVisible()) << "the short add is visible";
    // The holder writes the slot position into the property itself.
    EXPECT_EQ(bank->GetIndex(), 0);
    const auto site = pin.GetPropertyByName("Site");
    ASSERT_TRUE(site);
    EXPECT_EQ(site->GetIndex(), 1);
    EXPECT_EQ(pin.GetNumProperties(), 3);
    EXPECT_EQ(pin.GetPropertyByName("Bank").Get(), bank.Get());
    // Two references: the local `bank` and the holder's own.
    EXPECT_EQ(CountOf(bank.Get()), 2);
    EXPECT_EQ(pin.GetPropertyByName("bank"), nullptr) << "names are case-sensitive";

    // An enumeration hands its values to the list with its name.
    std::vector<StringBase<char>> standards{"LVCMOS33", "LVDS"};
    // An enum property registers its name with ENUM_TYPE. Three names already exist, so it lands
    // at position 3.
    pin.AddProperty("Standard", RefCountPtr<IProperty>::Adopt(
                                    PropertyFactory::CreateEnumProperty(standards, "LVDS", true)));
    VnI::IPropertyName* name = schema.GetPropertyName(3);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetType(), VnI::ENUM_TYPE);
    EXPECT_EQ(VnTest::Walk(name->GetPossibleValues()), standards);
}

TEST(PropertyHolder, ReplacingKeepsTheCountAndRetiresTheOldProperty) {
    PropertyNameList schema;
    Pin pin(&schema);
    auto first = Int(1);
    auto second = Int(2);
    pin.AddProperty("Bank", first, true);
    // Replacing under an existing name returns 1 and reuses the same slot and list entry. The
    // false passed here does not change the recorded visibility.
    EXPECT_EQ(pin.AddProperty("Bank", second, false), 1);
    // The displaced property gets index -1 and loses the holder's reference.
    EXPECT_EQ(first->GetIndex(), -1);
    EXPECT_EQ(CountOf(first.Get()), 1) << "the holder let go of it";
    EXPECT_EQ(second->GetIndex(), 0);
    EXPECT_EQ(pin.GetNumProperties(), 1);
    ASSERT_NE(schema.GetPropertyName(0), nullptr);
    EXPECT_TRUE(schema.GetPropertyName(0)->IsVisible()) << "visibility is the first add's";
    EXPECT_EQ(pin.GetPropertyByName("Bank").Get(), second.Get());

    // The same object again stays stored once; dropping the caller's reference first
    // proves the holder never lets go of it on the way.
    IProperty* raw = second.Get();
    // Re-adding the very object already stored. After the caller's Reset the count is 1, so the
    // holder ends with exactly one reference, neither doubled nor dropped.
    EXPECT_EQ(pin.AddProperty("Bank", second), 1);
    second.Reset();
    EXPECT_EQ(pin.GetNumProperties(), 1);
    EXPECT_EQ(CountOf(raw), 1);
    EXPECT_EQ(raw->GetIndex(), 0);
}

// A null property is refused with 0 before anything is registered. A holder with no name list
// refuses every add and removal.
TEST(PropertyHolder, RefusesANullPropertyAndWorksWithoutANameList) {
    PropertyNameList schema;
    Pin pin(&schema);
    EXPECT_EQ(pin.AddProperty("Bank", nullptr, true), 0);
    EXPECT_EQ(schema.GetNumNames(), 0);
    EXPECT_EQ(pin.GetNumProperties(), 0);
    // No add succeeded, so no slots were created.
    EXPECT_EQ(DumpedSlots(pin), 0);

    Pin schemaless(nullptr);
    auto p = Int(3);
    // Without a list there is no position to give, so the add returns 0 and the index stays -1.
    EXPECT_EQ(schemaless.AddProperty("Bank", p), 0);
    EXPECT_EQ(p->GetIndex(), -1);
    // Removal also returns 0 here. With a list, even an unknown name gives 1.
    EXPECT_EQ(schemaless.RemoveProperty("Bank"), 0);
    EXPECT_EQ(schemaless.GetPropertyByName("Bank"), nullptr);
    EXPECT_EQ(schemaless.GetNumProperties(), 0);
    EXPECT_TRUE(Shown(schemaless).empty());
}

TEST(PropertyHolder, RemovingEmptiesTheSlotAndKeepsTheName) {
    PropertyNameList schema;
    Pin pin(&schema);
    auto bank = Int(5);
    pin.AddProperty("Bank", bank);
    pin.AddProperty("Site", Text("A3"));
    // An unknown name is a successful no-op.
    EXPECT_EQ(pin.RemoveProperty("Nowhere"), 1);
    EXPECT_EQ(pin.GetNumProperties(), 2);
    EXPECT_EQ(schema.GetNumNames(), 2) << "an unknown name is not added by a removal";

    // Removal empties the slot, resets the index to -1 and drops the holder's reference. The name
    // keeps its list position.
    EXPECT_EQ(pin.RemoveProperty("Bank"), 1);
    EXPECT_EQ(pin.GetNumProperties(), 1);
    EXPECT_EQ(bank->GetIndex(), -1);
    EXPECT_EQ(CountOf(bank.Get()), 1);
    EXPECT_EQ(pin.GetPropertyByName("Bank"), nullptr);
    EXPECT_EQ(schema.Contains("Bank"), 0);
    // Removing from an already empty slot still returns 1 and changes no count.
    EXPECT_EQ(pin.RemoveProperty("Bank"), 1);
    EXPECT_EQ(pin.GetNumProperties(), 1) << "an empty slot is not counted twice";
    EXPECT_EQ(DumpedSlots(pin), 2) << "the dump counts slots, empty or not";
}

// Holders sharing one list share positions but each has its own slot vector. That vector grows
// only as far as that holder's own adds reach.
TEST(PropertyHolder, HoldersSharingAListKeepTheirOwnSlots) {
    PropertyNameList schema;
    Pin first(&schema), second(&schema);
    first.AddProperty("Bank", Int(1));
    second.AddProperty("Bank", Int(2));
    first.AddProperty("Site", Text("A3"));
    // Site is at list position 1, but the second holder has one slot, so the look-up yields null
    // without growing the vector.
    EXPECT_EQ(second.GetPropertyByName("Site"), nullptr) << "beyond the second's slots";
    EXPECT_EQ(second.RemoveProperty("Site"), 1);
    // The removal did not grow the second holder's slots either.
    EXPECT_EQ(DumpedSlots(second), 1);
    auto site = Text("B7");
    // This add grows the second holder's slots up to Site's shared position, 1.
    second.AddProperty("Site", site);
    EXPECT_EQ(second.GetPropertyByName("Site").Get(), site.Get());
    EXPECT_EQ(site->GetIndex(), 1);
    const auto firstSite = first.GetPropertyByName("Site");
    ASSERT_TRUE(firstSite);
    EXPECT_EQ(firstSite->GetStringProperty(), StringBase<char>("A3"));
}

// Slots are sized to the list's length, not to the highest position used. With three names
// registered, adding B at position 1 yields 3 slots.
TEST(PropertyHolder, SlotsFollowTheNameListsLengthAsItGrows) {
    PropertyNameList schema;
    for (const char* name : {"A", "B", "C"}) {
        schema.AddName(name, VnI::INT_TYPE, true);
    }
    Pin pin(&schema);
    pin.AddProperty("B", Int(1));
    EXPECT_EQ(DumpedSlots(pin), 3);
    // Adds N3 through N16: fourteen new names, so the list reaches 17 names. The holder then has
    // 15 properties (B plus fourteen), and N16 sits at position 16.
    for (int i = 3; i < 17; ++i) {
        pin.AddProperty(StringBase<char>(("N" + std::to_string(i)).c_str()), Int(i));
    }
    EXPECT_EQ(DumpedSlots(pin), 17);
    EXPECT_EQ(pin.GetNumProperties(), 15);
    const auto n16 = pin.GetPropertyByName("N16");
    ASSERT_TRUE(n16);
    EXPECT_EQ(n16->GetIndex(), 16);
}

// Positions 0 to 126 are filled in advance, so Last takes 127 and is accepted. Beyond would take
// 128 and is refused with 0, without being appended to the list.
TEST(PropertyHolder, RefusesNamesBeyondWhatAnIndexCanHold) {
    PropertyNameList schema;
    for (int i = 0; i < 127; ++i) {
        schema.AddName(StringBase<char>(("N" + std::to_string(i)).c_str()), VnI::INT_TYPE, true);
    }
    Pin pin(&schema);
    auto last = Int(127);
    EXPECT_EQ(pin.AddProperty("Last", last), 1);
    EXPECT_EQ(last->GetIndex(), 127);
    auto beyond = Int(128);
    EXPECT_EQ(pin.AddProperty("Beyond", beyond), 0);
    EXPECT_EQ(schema.GetNumNames(), 128) << "the name list is left alone";
    EXPECT_EQ(beyond->GetIndex(), -1);
    EXPECT_EQ(pin.GetNumProperties(), 1);

    // A name some other party put at position 128 cannot hold a property either.
    schema.AddName("Late", VnI::INT_TYPE, true);
    // The name already exists at position 128, yet the holder still refuses to store under it.
    EXPECT_EQ(pin.AddProperty("Late", beyond), 0);
    EXPECT_EQ(pin.GetPropertyByName("Late"), nullptr);
    EXPECT_EQ(pin.GetPropertyByName("Last").Get(), last.Get());
}

TEST(PropertyHolder, ReleasesItsPropertiesAndItsNodeWhenDestroyed) {
    PropertyNameList schema;
    auto kept = Int(7);
    RefCountPtr<VnI::ITreeNode> node;
    {
        Pin pin(&schema);
        pin.AddProperty("Bank", kept);
        // The node is made with the holder as its data. The node's count of 2 is the local pointer
        // plus the holder's reference.
        node = Vn::Eng::TreeNode::CreateInstance(&pin, nullptr);
        EXPECT_EQ(CountOf(kept.Get()), 2);
        EXPECT_EQ(CountOf(node.Get()), 2);
    }
    EXPECT_EQ(CountOf(kept.Get()), 1);
    EXPECT_EQ(kept->GetIndex(), 0) << "a dying holder leaves indexes alone";
    EXPECT_EQ(CountOf(node.Get()), 1);
    // The dying holder clears the node's data reference, so the node does not point at a destroyed
    // object.
    EXPECT_EQ(node->GetDataRef(), nullptr);
}

TEST(PropertyHolder, KeepsTheSelectedFlagAndTheTreeNode) {
    Pin pin(nullptr);
    EXPECT_FALSE(pin.IsSelected());
    // SetSelected reports success with 0.
    EXPECT_EQ(pin.SetSelected(true), 0);
    EXPECT_TRUE(pin.IsSelected());
    EXPECT_EQ(pin.GetParentTreeNode(), nullptr);

    auto a = Vn::Eng::TreeNode::CreateInstance(nullptr, nullptr);
    auto b = Vn::Eng::TreeNode::CreateInstance(nullptr, nullptr);
    // The holder takes its own reference to the node it is given.
    EXPECT_EQ(pin.SetParentTreeNode(a), 0);
    EXPECT_EQ(CountOf(a.Get()), 2);
    pin.SetParentTreeNode(a);
    EXPECT_EQ(CountOf(a.Get()), 2) << "the same node again is held once";
    // Switching nodes releases the one held before.
    pin.SetParentTreeNode(b);
    EXPECT_EQ(CountOf(a.Get()), 1);
    EXPECT_EQ(pin.GetParentTreeNode().Get(), b.Get());

    // The holder may hold the only reference to the node it is handed back.
    b.Reset();
    // `b` is gone, so the holder's is the only reference to this node, and the same node comes
    // straight back. The count of 2 afterwards is the holder's reference plus the temporary
    // returned on the next line.
    pin.SetParentTreeNode(pin.GetParentTreeNode());
    ASSERT_TRUE(pin.GetParentTreeNode());
    EXPECT_EQ(CountOf(pin.GetParentTreeNode().Get()), 2);
    pin.SetParentTreeNode(nullptr);
    EXPECT_EQ(pin.GetParentTreeNode(), nullptr);
}

// The titles are static strings. The holder answers only its own interface and the base interface,
// never IRefCount. Holding it in a RefCountPtr therefore does not destroy the stack-allocated Pin.
TEST(PropertyHolder, AnswersOnlyItsOwnInterfaceAndIsNotCounted) {
    EXPECT_EQ(PropertyHolder::GetNameTitle(), StringBase<char>("Name"));
    EXPECT_EQ(PropertyHolder::GetBridgeIDTitle(), StringBase<char>("Bridge ID"));
    EXPECT_EQ(PropertyHolder::GetHighlightColorTitle(), StringBase<char>("Highlight Color"));
    Pin pin(nullptr);
    EXPECT_EQ(pin.GetDisplayName(), StringBase<char>("P1"));
    VnI::IPropertyHolder* asHolder = &pin;
    EXPECT_EQ(pin.GetInterface(VnI::IID_IPropertyHolder), asHolder);
    EXPECT_EQ(pin.GetInterface(CitI::IID_IInterface), asHolder);
    EXPECT_EQ(pin.GetInterface(CommonI::IID_IRefCount), nullptr);
    EXPECT_EQ(pin.GetInterface(VnI::IID_IDeviceResource), nullptr);
    { RefCountPtr<VnI::IPropertyHolder> held(asHolder); } // must not delete it
}

// Dump prints the parent node, the property slots and the selected flag, in that order, each with
// a fixed prefix.
TEST(PropertyHolder, DumpPrintsThreeLinesFromItsUnit) {
    PropertyNameList schema;
    Pin pin(&schema);
    pin.SetSelected(true);
    pin.AddProperty("A", Int(1));
    VnTest::MessageCapture capture;
    pin.Dump();
    ASSERT_EQ(capture.Messages().size(), 3u);
    const char* prefixes[] = {"Vn::Eng::PropertyHolder::m_imp->m_parentNode = ",
                              "Vn::Eng::PropertyHolder::m_imp->m_properties = ",
                              "Vn::Eng::PropertyHolder::m_imp->m_isSelected = "};
    // Every captured message must carry the given source path and tag.
    EXPECT_TRUE(capture.AllFrom("../s/PropertyHolder", "$Revision: 1.6 $"));
    for (size_t i = 0; i < 3; ++i) {
        // rfind with start position 0 matches only at the beginning, so this is a starts-with
        // test.
        EXPECT_EQ(capture.Messages()[i].text.rfind(prefixes[i], 0), 0u) << i;
    }
    EXPECT_NE(capture.Messages()[1].text.find(" number of properties = 1\n"), std::string::npos);
    // The flag prints as 1, not "true".
    EXPECT_EQ(capture.Messages()[2].text, "Vn::Eng::PropertyHolder::m_imp->m_isSelected = 1\n");
}

TEST(PropertyHolder, SlotOrderIsTheContract) {
    using VnI::IPropertyHolder;
    using VnTest::SlotOf;
    // The interface members must appear in exactly this order starting from 3. Reordering them in
    // the interface changes this result.
    EXPECT_TRUE(
        VnTest::SlotsFrom(3, &IPropertyHolder::GetName, &IPropertyHolder::GetDisplayName,
                          &IPropertyHolder::GetProperties, &IPropertyHolder::GetNumProperties,
                          &IPropertyHolder::GetPropertyByName, &IPropertyHolder::AddProperty,
                          &IPropertyHolder::RemoveProperty, &IPropertyHolder::GetParentTreeNode,
                          &IPropertyHolder::SetParentTreeNode, &IPropertyHolder::IsSelected,
                          &IPropertyHolder::SetSelected, &IPropertyHolder::GetPropertyNames,
                          &IPropertyHolder::GetType));
    EXPECT_TRUE(VnTest::SlotsFrom(3, &VnI::IPropertyItr::CurrentItem, &VnI::IPropertyItr::First,
                                  &VnI::IPropertyItr::Next, &VnI::IPropertyItr::IsEnd));
    using ShortAdd =
        std::int64_t (PropertyHolder::*)(const StringBase<char>&, const RefCountPtr<IProperty>&);
    using LongAdd = std::int64_t (PropertyHolder::*)(const StringBase<char>&,
                                                     const RefCountPtr<IProperty>&, bool);
    // The static_cast picks one AddProperty overload out of the overload set, so each overload's
    // slot is checked on its own.
    EXPECT_EQ(SlotOf(static_cast<LongAdd>(&PropertyHolder::AddProperty)), 8);
    EXPECT_EQ(SlotOf(static_cast<ShortAdd>(&PropertyHolder::AddProperty)), 16);
}

TEST(PropertyItr, SkipsEmptySlotsAndHiddenPropertiesUnlessAskedToShowThem) {
    PropertyNameList schema;
    Pin pin(&schema);
    auto a = Int(1);
    auto hidden = Int(2, false);
    auto c = Int(3);
    pin.AddProperty("A", a);
    pin.AddProperty("Gone", Int(9));
    pin.AddProperty("Hidden", hidden);
    pin.AddProperty("C", c);
    pin.RemoveProperty("Gone");
    // Gone left slot 1 empty and Hidden is not visible, so only A and C are yielded.
    EXPECT_EQ(Shown(pin), (std::vector<IProperty*>{a.Get(), c.Get()}));

    // Asked to, it shows hidden properties; without a vector it is at its end.
    Vn::Eng::PropertyItr::Slots slots{Int(1), nullptr, Int(2, false)};
    EXPECT_EQ(VnTest::Walk(Vn::Eng::PropertyItr::CreateInstance(&slots, true)),
              (std::vector<RefCountPtr<IProperty>>{slots[0], slots[2]}));
    // With no vector at all, First returns 0 and the iterator is already at its end.
    auto all = Vn::Eng::PropertyItr::CreateInstance(nullptr, true);
    EXPECT_EQ(all->First(), 0) << "no vector";
    EXPECT_TRUE(all->IsEnd());
    EXPECT_EQ(all->CurrentItem(), nullptr);
}

TEST(PropertyItr, AnEmptyHolderEndsAtOnceAndAFreshIteratorStandsOnSlotZeroUntilFirst) {
    Pin empty(nullptr);
    auto none = empty.GetProperties();
    // The caller holds the only reference to the iterator.
    EXPECT_EQ(CountOf(none.Get()), 1);
    VnTest::ExpectCountedIdentity(none.Get(), {VnI::IID_IPropertyItr},
                                  {VnI::IID_IPropertyHolderItr});
    // First returns 1 on the empty holder, unlike the 0 it returns for a missing vector.
    EXPECT_EQ(none->First(), 1);
    EXPECT_TRUE(none->IsEnd());
    // Next at the end returns 0 and stays put.
    EXPECT_EQ(none->Next(), 0);
    EXPECT_EQ(none->CurrentItem(), nullptr);

    PropertyNameList schema;
    Pin pin(&schema);
    pin.AddProperty("Gone", Int(1));
    pin.AddProperty("B", Int(2));
    pin.RemoveProperty("Gone");
    auto it = pin.GetProperties();
    // Before First, a new iterator stands on slot 0. That slot is Gone's empty one, so it is not
    // at its end, yet CurrentItem is null. Only First skips ahead to B.
    EXPECT_FALSE(it->IsEnd());
    EXPECT_EQ(it->CurrentItem(), nullptr);
    it->First();
    EXPECT_EQ(it->CurrentItem()->GetIntProperty(), 2);
}

TEST(PropertyItr, SurvivesTheHolderGrowingItsSlots) {
    PropertyNameList schema;
    Pin pin(&schema);
    pin.AddProperty("A", Int(0));
    pin.AddProperty("B", Int(1));
    auto it = pin.GetProperties();
    it->First();
    // Adds N2 through N99 after the iterator was placed, forcing the slot vector to grow many
    // times.
    for (int i = 2; i < 100; ++i) { // many reallocations of the slots
        pin.AddProperty(StringBase<char>(("N" + std::to_string(i)).c_str()), Int(i));
    }
    std::vector<int> seen;
    for (; !it->IsEnd(); it->Next()) {
        seen.push_back(it->CurrentItem()->GetIntProperty());
    }
    // 100 values: A, B, and ninety-eight N properties, seen in slot order from where First left
    // the iterator.
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 99);
}
