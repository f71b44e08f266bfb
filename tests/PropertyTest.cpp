//===-- tests/PropertyTest.cpp - property values serve their type, count and identity -===//
//
// Property values, enumerations and both factories: accessors, counts, visibility,
// interface identity, slot order and the enumeration's current-value rules.
//
//===------------------------------------------------------------------------------===//
#include "LibraryObjects.h"
#include "MessageCapture.h"
#include "Slots.h"

#include "s/ColorProperty.h"
#include "s/ManagedPropertyFactory.h"
#include "s/PossibleEnumValuesItr.h"
#include "s/Property.h"
#include "s/PropertyFactory.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using CommonI::RefCountPtr;
using Vn::Eng::ColorProperty;
using Vn::Eng::EnumeratedProperty;
using Vn::Eng::ManagedPropertyFactory;
using Vn::Eng::PossibleEnumValuesItr;
using Vn::Eng::Property;
using Vn::Eng::PropertyFactory;
using VnI::IColorProperty;
using VnI::IPossibleEnumValuesItr;
using VnI::IProperty;

namespace {

using VnTest::CountOf;

// The exact debug line an enumeration emits for each rejected current value. Tests compare the
// captured debug output to one or more copies of it, so any change to the library's wording breaks
// them.
const char kInvalid[] = "Tried to set value of Enumerated Property to invalid type\n";

// Wraps a raw factory result without adding a reference, so the pointer takes over the single
// reference the factory hands out. ExpectAccessors checks that the count is still 1 after
// adoption.
RefCountPtr<IProperty> Adopt(IProperty* raw) {
    return RefCountPtr<IProperty>::Adopt(raw);
}
// Overload resolution prefers this exact match when a factory result is already an IColorProperty
// pointer, so the colour getters stay reachable without a query.
RefCountPtr<IColorProperty> Adopt(IColorProperty* raw) {
    return RefCountPtr<IColorProperty>::Adopt(raw);
}

// Gathers the three components into one array so a single EXPECT_EQ compares them and a failure
// prints all three at once.
std::array<int, 3> RgbOf(const RefCountPtr<IColorProperty>& color) {
    return {color->GetRed(), color->GetGreen(), color->GetBlue()};
}

// Reaches the enumeration-only setters that IProperty lacks. A dynamic_cast to a reference throws
// std::bad_cast if the object is not an EnumeratedProperty, so a wrong factory call fails the test
// instead of going on.
EnumeratedProperty& AsEnum(const RefCountPtr<IProperty>& p) {
    return dynamic_cast<EnumeratedProperty&>(*p);
}

/// Whether the enumeration sits on text at index, told through its interface only.
::testing::AssertionResult IsAt(const RefCountPtr<IProperty>& p, const char* text, int index) {
    // The position is compared through Equals against a fresh int property holding the index,
    // because the enumeration's GetIntProperty reads -1. For example, an enumeration on "B" in
    // {"A","B"} must equal an int property of 1.
    const auto atIndex = Adopt(PropertyFactory::CreateIntProperty(index, true));
    // Both the text and the index must match. The failure message prints the text actually held,
    // so a mismatch shows where the enumeration sits.
    if (p->GetStringProperty() != Port::StringBase<char>(text) ||
        !p->Equals(RefCountPtr<const IProperty>(atIndex), 0)) {
        return ::testing::AssertionFailure()
               << "at " << p->GetStringProperty().str() << ", not " << text << "/" << index;
    }
    return ::testing::AssertionSuccess();
}

// The expected reading of every accessor for one freshly made property. hasValues defaults to
// false because only the enumeration row supplies a value list.
struct Defaults {
    VnI::PropertyType type;
    int asInt;
    double asDouble;
    std::string asText;
    bool asBool;
    bool hasValues = false;
};

// ASSERT_TRUE returns only from this helper, so a null row skips its remaining checks while the
// caller's loop moves on to the next row. An index of -1 is the default for any new property, and
// a count of 1 means the factory gave exactly the one reference Adopt took over.
void ExpectAccessors(const RefCountPtr<IProperty>& p, const Defaults& want, bool visible) {
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetType(), want.type);
    EXPECT_EQ(p->GetIntProperty(), want.asInt);
    EXPECT_EQ(p->GetDoubleProperty(), want.asDouble);
    EXPECT_EQ(p->GetStringProperty().str(), want.asText);
    EXPECT_EQ(p->GetBoolProperty(), want.asBool);
    EXPECT_EQ(static_cast<bool>(p->GetPossibleValues()), want.hasValues);
    EXPECT_EQ(p->GetIndex(), -1);
    EXPECT_EQ(p->IsVisible(), visible);
    EXPECT_EQ(CountOf(p.Get()), 1);
}

} // namespace

TEST(PropertyAccessors, RealsOutsideTheIntRangeReadAsUsableInts) {
    EXPECT_EQ(Adopt(PropertyFactory::CreateDoubleProperty(1e300, true))->GetIntProperty(), INT_MAX);
    EXPECT_EQ(Adopt(PropertyFactory::CreateDoubleProperty(-1e300, true))->GetIntProperty(),
              INT_MIN);
    EXPECT_EQ(Adopt(PropertyFactory::CreateDoubleProperty(INFINITY, true))->GetIntProperty(),
              INT_MAX);
    EXPECT_EQ(Adopt(PropertyFactory::CreateDoubleProperty(NAN, true))->GetIntProperty(), -1);
    EXPECT_EQ(Adopt(PropertyFactory::CreateDoubleProperty(-0.9, true))->GetIntProperty(), 0);
    EXPECT_EQ(Adopt(PropertyFactory::CreateIntProperty(INT_MIN, true))->GetDoubleProperty(),
              -2147483648.0);
}

// The length-taking constructor keeps the embedded NUL, so the three-byte text would compare
// unequal if the property stopped at the first zero. Reassigning source afterwards shows the
// property does not share the caller's text.
TEST(PropertyAccessors, TextsKeepEveryByte) {
    const Port::StringBase<char> withNul("a\0b", 3);
    Port::StringBase<char> source = withNul;
    const auto p = Adopt(PropertyFactory::CreateStringProperty(source, true));
    source = "changed";
    EXPECT_EQ(p->GetStringProperty(), withNul) << "the property copies the text";
}

// SetIndex takes an int8_t, so the cases reach both ends of its range, 127 and -128. It returns
// true for every non-zero index, negatives included, and false for zero. GetIndex gives back the
// stored value unchanged, for an int property and a colour property alike.
TEST(PropertyIndex, StoresAnyIndexAndReportsWhetherItIsNonZero) {
    const RefCountPtr<IProperty> made[] = {Adopt(PropertyFactory::CreateIntProperty(1, true)),
                                           Adopt(PropertyFactory::CreateColorProperty(1, true))};
    for (const auto& held : made) {
        for (int index : {5, 0, -1, 127, -128}) {
            SCOPED_TRACE(index);
            EXPECT_EQ(held->SetIndex(static_cast<std::int8_t>(index)), index != 0);
            EXPECT_EQ(held->GetIndex(), index);
        }
    }
}

// Non-negative values keep only their low 24 bits, so 0x7F123456 reads 0x12, 0x34, 0x56 and
// 0x01000000 reads black. Any negative int, including 0x80123456 with its sign bit set, reads 255
// on every component and reports invalid.
TEST(ColorProperty, UnpacksNonNegativeIntsAndMarksNegativesInvalid) {
    struct Case {
        int rgb;
        int red, green, blue;
        bool valid;
    };
    const Case cases[] = {
        {0x123456, 0x12, 0x34, 0x56, true},
        {0, 0, 0, 0, true},
        {0xFFFFFF, 255, 255, 255, true},
        {0x7F123456, 0x12, 0x34, 0x56, true}, // bits above 23 ignored
        {0x01000000, 0, 0, 0, true},
        {-1, 255, 255, 255, false},
        {-5, 255, 255, 255, false},
        {INT_MIN, 255, 255, 255, false},
        {static_cast<int>(0x80123456u), 255, 255, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb);
        const auto color = Adopt(PropertyFactory::CreateColorProperty(c.rgb, true));
        EXPECT_EQ(color->GetRed(), c.red);
        EXPECT_EQ(color->GetGreen(), c.green);
        EXPECT_EQ(color->GetBlue(), c.blue);
        EXPECT_EQ(color->IsValid(), c.valid);
    }
}

// Equals and LessThan receive a counted pointer to b, so b's count is 2 before the calls and must
// still be 2 after them. A reference kept or dropped inside a comparison would show in that count.
// LessThan's result itself is not checked.
TEST(ColorProperty, HoldsTheOtherColourWhileComparing) {
    const auto a = Adopt(PropertyFactory::CreateColorProperty(0x010203, true));
    const auto b = Adopt(PropertyFactory::CreateColorProperty(0x010203, true));
    const RefCountPtr<const IProperty> other(b);
    EXPECT_TRUE(a->Equals(other, 0));
    a->LessThan(other, 0);
    EXPECT_EQ(CountOf(b.Get()), 2) << "the comparison gave back every reference it took";
}

TEST(PropertyInterfaces, ValuesAndColoursAnswerEachOfTheirInterfacesFromOneObject) {
    const auto p = Adopt(PropertyFactory::CreateStringProperty("x", true));
    VnTest::ExpectCountedIdentity(p.Get(), {VnI::IID_IProperty},
                                  {VnI::IID_IColorProperty, VnI::IID_IPossibleEnumValuesItr});
    // The counter reached through GetInterface is the same count the RefCountPtr holds. An AddRef
    // through it raises the IProperty's count to 2, and the Release brings it back to 1, leaving
    // the adopted reference to destroy the object.
    auto* counter = static_cast<CommonI::IRefCount*>(p->GetInterface(CommonI::IID_IRefCount));
    counter->AddRef();
    EXPECT_EQ(CountOf(p.Get()), 2);
    counter->Release();
    EXPECT_EQ(CountOf(p.Get()), 1);

    // A colour property lists both the colour and the plain property interface in the first list,
    // and IID_IPropertyName in the second.
    const auto color = Adopt(PropertyFactory::CreateColorProperty(5, true));
    VnTest::ExpectCountedIdentity(color.Get(), {VnI::IID_IColorProperty, VnI::IID_IProperty},
                                  {VnI::IID_IPropertyName});
}

TEST(PropertySlots, FollowThePublishedOrder) {
    using VnTest::SlotOf;
    // Slot 3 is the first after GetInterface and the two destructor entries an Itanium C++ ABI
    // vtable holds. The listed methods must follow it in exactly this order, so reordering their
    // declarations makes this fail.
    EXPECT_TRUE(VnTest::SlotsFrom(
        3, &IProperty::GetType, &IProperty::GetIntProperty, &IProperty::GetDoubleProperty,
        &IProperty::GetStringProperty, &IProperty::GetBoolProperty, &IProperty::GetPossibleValues,
        &IProperty::Equals, &IProperty::LessThan, &IProperty::SetIndex, &IProperty::GetIndex,
        &IProperty::IsVisible, &IColorProperty::GetRed, &IColorProperty::GetGreen,
        &IColorProperty::GetBlue, &IColorProperty::SetRGB, &IColorProperty::IsValid));
    EXPECT_TRUE(VnTest::SlotsFrom(3, &IPossibleEnumValuesItr::CurrentItem,
                                  &IPossibleEnumValuesItr::First, &IPossibleEnumValuesItr::Next,
                                  &IPossibleEnumValuesItr::IsEnd));
    // The counter base is the primary base: GetInterface 0, destructor 1-2, AddRef 3,
    // Release 4, GetRefCount 5, then SetVisible.
    EXPECT_TRUE(VnTest::SlotsFrom(3, &Property::AddRef, &Property::Release, &Property::GetRefCount,
                                  &Property::SetVisible));
    // The derived classes must not shift the layout: SetVisible stays at 6 and ColorProperty's
    // GetRefCount at 5, the same slots Property uses.
    EXPECT_EQ(SlotOf(&EnumeratedProperty::SetVisible), 6);
    EXPECT_EQ(SlotOf(&ColorProperty::GetRefCount), 5);
    EXPECT_EQ(SlotOf(&ColorProperty::SetVisible), 6);
    // The object starts with its count: IRefCount is at the object's own address.
    IProperty* raw = PropertyFactory::CreateIntProperty(1, true);
    // Downcasting assumes the factory made a Property. Equal addresses then show the counter
    // sub-object sits at offset zero.
    auto* object = static_cast<Property*>(raw);
    EXPECT_EQ(static_cast<void*>(object),
              static_cast<void*>(raw->GetInterface(CommonI::IID_IRefCount)));
    // Adopting only at the end keeps raw usable above. The temporary still releases the factory's
    // single reference at the end of the statement.
    Adopt(raw);
}

// Every TEST_P runs once per factory through the instantiation below, so the managed and static
// factories must give identical results.
class BothFactories : public testing::TestWithParam<bool> {
protected:
    // True: the managed factory; false: the static one.
    bool Managed() const { return GetParam(); }
    // One managed factory per test instance. A later test shows a property made by it stays
    // readable after the factory is destroyed.
    ManagedPropertyFactory managed;

    // Each helper returns the raw pointer carrying one reference. Callers wrap it in Adopt so the
    // reference is released.
    IProperty* Int(int v, bool visible) {
        return Managed() ? managed.CreateIntProperty(v, visible)
                         : PropertyFactory::CreateIntProperty(v, visible);
    }
    IProperty* Double(double v, bool visible) {
        return Managed() ? managed.CreateDoubleProperty(v, visible)
                         : PropertyFactory::CreateDoubleProperty(v, visible);
    }
    IProperty* Text(const char* v, bool visible) {
        return Managed() ? managed.CreateStringProperty(v, visible)
                         : PropertyFactory::CreateStringProperty(v, visible);
    }
    IProperty* Bool(bool v, bool visible) {
        return Managed() ? managed.CreateBoolProperty(v, visible)
                         : PropertyFactory::CreateBoolProperty(v, visible);
    }
    IProperty* Color(int rgb, bool visible) {
        return Managed() ? managed.CreateColorProperty(rgb, visible)
                         : PropertyFactory::CreateColorProperty(rgb, visible);
    }
    IProperty* Color(char r, char g, char b, bool visible) {
        return Managed() ? managed.CreateColorProperty(r, g, b, visible)
                         : PropertyFactory::CreateColorProperty(r, g, b, visible);
    }
    // values is taken by non-const reference, and ReadsTheCreatorsListInPlace shows the
    // enumeration keeps reading that vector. It must therefore stay alive while the property or
    // its iterators are read.
    IProperty* Enum(std::vector<Port::StringBase<char>>& values, const char* current,
                    bool visible) {
        return Managed() ? managed.CreateEnumProperty(values, current, visible)
                         : PropertyFactory::CreateEnumProperty(values, current, visible);
    }
};

// Each property answers its own type's getter; the others read -1 for int and double, empty text
// and false. A double of -2.7 reads -2 and 2.7 reads 2, truncating rather than rounding, and the
// text "12" still reads -1 as an int. Both visibilities run.
TEST_P(BothFactories, ServeTheirOwnTypeDefaultTheRestWithOneReferenceAndTheAskedVisibility) {
    // Declared outside the loop because the enumeration rows read this vector in place.
    std::vector<Port::StringBase<char>> values{"A", "B"};
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "visible" : "hidden");
        const std::pair<RefCountPtr<IProperty>, Defaults> made[] = {
            {Adopt(Int(12, visible)), {VnI::INT_TYPE, 12, 12.0, "", false}},
            {Adopt(Double(-2.7, visible)), {VnI::DOUBLE_TYPE, -2, -2.7, "", false}},
            {Adopt(Double(2.7, visible)), {VnI::DOUBLE_TYPE, 2, 2.7, "", false}},
            {Adopt(Text("12", visible)), {VnI::STRING_TYPE, -1, -1.0, "12", false}},
            {Adopt(Bool(true, visible)), {VnI::BOOL_TYPE, -1, -1.0, "", true}},
            {Adopt(Enum(values, "B", visible)), {VnI::ENUM_TYPE, -1, -1.0, "B", false, true}},
            {Adopt(Color(0x102030, visible)), {VnI::COLOR_TYPE, -1, -1.0, "", false}},
            {Adopt(Color('\1', '\2', '\3', visible)), {VnI::COLOR_TYPE, -1, -1.0, "", false}},
        };
        // std::size on the built-in array gives the row count.
        for (std::size_t i = 0; i < std::size(made); ++i) {
            SCOPED_TRACE(i);
            ExpectAccessors(made[i].first, made[i].second, visible);
        }
    }
}

TEST_P(BothFactories, ColoursKeepTheirComponentsInPlaceAndAnswerAsTheirColourInterface) {
    // Three different values per colour, so that no two components can be swapped
    // unnoticed; chars are signed here, so values above 127 arrive negative.
    const int cases[][3] = {{1, 2, 3}, {200, 10, 130}, {0, 255, 128}, {127, 128, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << "," << c[2]);
        // With signed char, 200 arrives as -56. The library must treat each byte as unsigned for
        // the component to read back as 200.
        const auto held = Adopt(
            Color(static_cast<char>(c[0]), static_cast<char>(c[1]), static_cast<char>(c[2]), true));
        ASSERT_TRUE(held);
        // Querying the IProperty pointer reaches the colour interface of the same object.
        const auto color = CommonI::QueryInterface<IColorProperty>(held.Get());
        ASSERT_TRUE(color);
        EXPECT_EQ(RgbOf(color), (std::array<int, 3>{c[0], c[1], c[2]}));
        EXPECT_TRUE(color->IsValid());
        // The packed form of the same colour is equal to it.
        const auto packed = Adopt(Color((c[0] << 16) | (c[1] << 8) | c[2], true));
        ASSERT_TRUE(packed);
        EXPECT_TRUE(held->Equals(RefCountPtr<const IProperty>(packed.Get()), 0));
    }
    // A negative packed colour is invalid until it is given components.
    IProperty* raw = Color(-5, true);
    // raw is kept after adoption so its address can be compared with the interface the object
    // hands out.
    const auto held = Adopt(raw);
    // An equal address shows the IProperty pointer from the factory is the colour interface
    // itself, converted to its base.
    EXPECT_EQ(raw->GetInterface(VnI::IID_IColorProperty), static_cast<CitI::IInterface*>(raw))
        << "the IProperty handed out is the colour sub-object itself";
    const auto color = CommonI::QueryInterface<IColorProperty>(raw);
    ASSERT_TRUE(color);
    EXPECT_FALSE(color->IsValid());
    EXPECT_EQ(RgbOf(color), (std::array<int, 3>{255, 255, 255}));
    // SetRGB returns 1 here and turns the invalid colour valid.
    EXPECT_EQ(color->SetRGB(1, 2, 3), 1);
    EXPECT_EQ(RgbOf(color), (std::array<int, 3>{1, 2, 3}));
    EXPECT_TRUE(color->IsValid());
}

// Rules for the starting value: a listed text selects its index, and an empty text selects the
// first value silently. An unlisted or differently cased text also selects the first value, but
// logs one line.
TEST_P(BothFactories, EnumerationsStartOnTheAskedOrTheFirstValue) {
    std::vector<Port::StringBase<char>> values{"A", "B"};
    // The capture collects debug output over the whole test until it is cleared.
    VnTest::MessageCapture capture;

    const auto onB = Adopt(Enum(values, "B", true));
    EXPECT_TRUE(IsAt(onB, "B", 1));
    EXPECT_TRUE(capture.Debug().empty());

    const auto onEmpty = Adopt(Enum(values, "", true));
    EXPECT_TRUE(IsAt(onEmpty, "A", 0));
    EXPECT_TRUE(capture.Debug().empty()) << "an empty current text is not a mistake";

    const auto onZ = Adopt(Enum(values, "Z", true));
    EXPECT_TRUE(IsAt(onZ, "A", 0));
    EXPECT_EQ(capture.Debug(), std::vector<std::string>{kInvalid});

    // Without clearing, the "Z" message would still be held and the next comparison would see two
    // lines.
    capture.Clear();
    const auto caseMatters = Adopt(Enum(values, "b", true));
    EXPECT_TRUE(IsAt(caseMatters, "A", 0));
    EXPECT_EQ(capture.Debug(), std::vector<std::string>{kInvalid});
}

// testing::Bool yields false, then true. The lambda names the instances "Static" and "Managed" so
// a failure shows which factory ran.
INSTANTIATE_TEST_SUITE_P(Factory, BothFactories, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& which) {
                             return which.param ? "Managed" : "Static";
                         });

// Every reserve call returns true, even for 0xFFFFFFFF, and Dump then prints no message at all.
TEST(ManagedPropertyFactory, ReservesNothingAndAlwaysSucceeds) {
    ManagedPropertyFactory factory;
    for (unsigned int count : {0u, 1u, 1000000u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(factory.ReserveSpaceForIntProperties(count));
        EXPECT_TRUE(factory.ReserveSpaceForStringProperties(count));
        EXPECT_TRUE(factory.ReserveSpaceForBoolProperties(count));
        EXPECT_TRUE(factory.ReserveSpaceForDoubleProperties(count));
        EXPECT_TRUE(factory.ReserveSpaceForEnumProperties(count));
        EXPECT_TRUE(factory.ReserveSpaceForColorProperties(count));
    }
    VnTest::MessageCapture capture;
    factory.Dump();
    EXPECT_TRUE(capture.Messages().empty());
}

// p holds its own reference, so destroying the factory leaves the property readable.
TEST(ManagedPropertyFactory, PropertiesOutliveTheFactory) {
    auto factory = std::make_unique<ManagedPropertyFactory>();
    const auto p = Adopt(factory->CreateStringProperty("kept", true));
    factory.reset();
    EXPECT_EQ(p->GetStringProperty(), Port::StringBase<char>("kept"));
}

// Out-of-range indices, 3 and 0xFFFFFFFF, and non-matching texts, "b" and "B ", leave the position
// where it was. Each logs one kInvalid line, four in all. GetIntProperty still reads -1 while the
// index is 1.
TEST(EnumeratedProperty, MovesOnlyToValuesInItsList) {
    std::vector<Port::StringBase<char>> values{"A", "B", "C"};
    const auto p = Adopt(PropertyFactory::CreateEnumProperty(values, "", true));
    auto& e = AsEnum(p);
    VnTest::MessageCapture capture;

    EXPECT_TRUE(IsAt(p, "A", 0));
    e.SetCurrentValue(2u);
    EXPECT_TRUE(IsAt(p, "C", 2));
    EXPECT_EQ(e.GetCurrentIndex(), 2u);
    EXPECT_TRUE(capture.Debug().empty());

    e.SetCurrentValue(3u);
    EXPECT_TRUE(IsAt(p, "C", 2));
    e.SetCurrentValue(0xFFFFFFFFu);
    EXPECT_TRUE(IsAt(p, "C", 2));
    e.SetCurrentValue(Port::StringBase<char>("b"));
    EXPECT_TRUE(IsAt(p, "C", 2));
    e.SetCurrentValue(Port::StringBase<char>("B "));
    EXPECT_TRUE(IsAt(p, "C", 2));
    EXPECT_EQ(capture.Debug(), std::vector<std::string>(4, kInvalid));

    capture.Clear();
    e.SetCurrentValue(Port::StringBase<char>("B"));
    EXPECT_TRUE(IsAt(p, "B", 1));
    EXPECT_TRUE(capture.Debug().empty());
    EXPECT_EQ(p->GetIntProperty(), -1) << "the index is not the int value";
}

// Setting "B" while on index 2 moves to index 1, so the text search starts from the front and
// stops at the first match.
TEST(EnumeratedProperty, PicksTheFirstOfEqualTexts) {
    std::vector<Port::StringBase<char>> values{"A", "B", "B"};
    const auto p = Adopt(PropertyFactory::CreateEnumProperty(values, "", true));
    AsEnum(p).SetCurrentValue(2u);
    AsEnum(p).SetCurrentValue(Port::StringBase<char>("B"));
    EXPECT_TRUE(IsAt(p, "B", 1));
}

// Over an empty list the enumeration sits at index 0 with empty text, and no index is in range, so
// every setter is rejected. Creating it with "" logs nothing, while "A" logs one line. The
// iterator exists but starts at its end.
TEST(EnumeratedProperty, OverAnEmptyListIsEmptyAndRejectsEverything) {
    std::vector<Port::StringBase<char>> none;
    VnTest::MessageCapture capture;
    const auto p = Adopt(PropertyFactory::CreateEnumProperty(none, "", true));
    ASSERT_TRUE(p);
    EXPECT_TRUE(IsAt(p, "", 0));
    EXPECT_TRUE(capture.Debug().empty());

    AsEnum(p).SetCurrentValue(0u);
    AsEnum(p).SetCurrentValue(Port::StringBase<char>());
    AsEnum(p).SetCurrentValue(Port::StringBase<char>("A"));
    EXPECT_EQ(capture.Debug(), std::vector<std::string>(3, kInvalid));
    EXPECT_TRUE(IsAt(p, "", 0));
    const auto values = p->GetPossibleValues();
    ASSERT_TRUE(values);
    EXPECT_TRUE(values->IsEnd());

    capture.Clear();
    const auto asked = Adopt(PropertyFactory::CreateEnumProperty(none, "A", true));
    EXPECT_EQ(capture.Debug(), std::vector<std::string>{kInvalid});
    EXPECT_TRUE(IsAt(asked, "", 0));
}

// Old and new iterators both see the appended "C", and "C" can become current. Overwriting
// values[2] leaves the current text unchanged, because the enumeration holds its own copy.
TEST(EnumeratedProperty, ReadsTheCreatorsListInPlace) {
    std::vector<Port::StringBase<char>> values{"A", "B"};
    const auto p = Adopt(PropertyFactory::CreateEnumProperty(values, "B", true));
    const auto before = p->GetPossibleValues();
    values.emplace_back("C");
    EXPECT_EQ(VnTest::Walk(p->GetPossibleValues()), values);
    EXPECT_EQ(VnTest::Walk(before), values) << "an older iterator sees the growth too";
    AsEnum(p).SetCurrentValue(Port::StringBase<char>("C"));
    EXPECT_TRUE(IsAt(p, "C", 2));

    values[2] = "Z";
    EXPECT_EQ(p->GetStringProperty(), Port::StringBase<char>("C"))
        << "the current text is the property's own copy";
}

// CreateInstance returns a counted pointer with a count of 1. First and Next return 1 even past
// the end. At the end CurrentItem is empty and Next stays there, while First rewinds to "A".
TEST(PossibleEnumValuesItr, WalksInOrderAndStaysAtTheEnd) {
    std::vector<Port::StringBase<char>> values{"A", "B", "C"};
    const auto it = PossibleEnumValuesItr::CreateInstance(&values);
    EXPECT_EQ(CountOf(it.Get()), 1);
    VnTest::ExpectCountedIdentity(it.Get(), {VnI::IID_IPossibleEnumValuesItr},
                                  {VnI::IID_IProperty});
    EXPECT_FALSE(it->IsEnd()) << "a new iterator stands on the first value";
    EXPECT_EQ(it->CurrentItem(), Port::StringBase<char>("A"));
    EXPECT_EQ(it->First(), 1);
    for (const char* want : {"A", "B", "C"}) {
        ASSERT_FALSE(it->IsEnd());
        EXPECT_EQ(it->CurrentItem(), Port::StringBase<char>(want));
        EXPECT_EQ(it->Next(), 1);
    }
    EXPECT_TRUE(it->IsEnd());
    EXPECT_TRUE(it->CurrentItem().IsEmpty());
    EXPECT_EQ(it->Next(), 1);
    EXPECT_TRUE(it->IsEnd());
    it->First();
    EXPECT_EQ(it->CurrentItem(), Port::StringBase<char>("A"));
}

// After two Next calls the position is 2, so shrinking the list to one value puts it past the end.
// IsEnd therefore checks against the list's current size. A null list behaves as an empty one.
TEST(PossibleEnumValuesItr, SurvivesAListThatShrinksUnderItOrIsMissing) {
    std::vector<Port::StringBase<char>> values{"A", "B", "C"};
    const auto it = PossibleEnumValuesItr::CreateInstance(&values);
    it->Next();
    it->Next();
    values.resize(1);
    EXPECT_TRUE(it->IsEnd());
    EXPECT_TRUE(it->CurrentItem().IsEmpty());
    it->Next();
    it->First();
    EXPECT_EQ(it->CurrentItem(), Port::StringBase<char>("A"));

    const auto none = PossibleEnumValuesItr::CreateInstance(nullptr);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->IsEnd());
    EXPECT_EQ(none->First(), 1);
    EXPECT_EQ(none->Next(), 1);
    EXPECT_TRUE(none->IsEnd());
    EXPECT_TRUE(none->CurrentItem().IsEmpty());
}
