//===-- tests/PropertyNameListTest.cpp - name lists keep positions, look-ups, references -===//
//
// Property names, their iterator and name lists: positions, lookup, appending, clearing,
// borrowed pointers and debug output.
//
//===------------------------------------------------------------------------------===//
#include "LibraryObjects.h"
#include "MessageCapture.h"
#include "Slots.h"

#include "s/PossibleEnumValuesItr.h"
#include "s/PropertyName.h"
#include "s/PropertyNameItr.h"
#include "s/PropertyNameList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using CommonI::RefCountPtr;
using Vn::Eng::PossibleEnumValuesItr;
using Vn::Eng::PropertyName;
using Vn::Eng::PropertyNameItr;
using Vn::Eng::PropertyNameList;
using VnI::IPossibleEnumValuesItr;
using VnI::IPropertyName;
using VnI::IPropertyNameItr;
using VnI::IPropertyNameList;

namespace {

using VnTest::CountOf;

// Collects each name's text in the list's iteration order, converted to std::string for easy
// comparison.
std::vector<std::string> Names(const IPropertyNameList& list) {
    std::vector<std::string> out;
    const auto it = list.GetNameItr();
    for (it->First(); !it->IsEnd(); it->Next()) {
        out.push_back(it->CurrentItem()->GetName().str());
    }
    return out;
}

/// Bank (visible, int) at 0 and Pin (hidden, text) at 1.
struct BankAndPin : testing::Test {
    // Declared before `api` so the list exists when `api` is initialised from it.
    PropertyNameList list;
    // A reference to the list's own interface. It is held uncounted and lives exactly as long as
    // the fixture.
    IPropertyNameList& api =
        *static_cast<IPropertyNameList*>(list.GetInterface(VnI::IID_IPropertyNameList));
    void SetUp() override {
        // AddName returns the position it assigned, so the fixture starts with Bank at 0 and Pin
        // at 1.
        ASSERT_EQ(api.AddName("Bank", VnI::INT_TYPE, true), 0);
        ASSERT_EQ(api.AddName("Pin", VnI::STRING_TYPE, false), 1);
    }
    // Reads the visible-name count from the last of the two status lines Dump prints. It returns
    // -1 if sscanf cannot match the expected text.
    int VisibleNames() {
        VnTest::MessageCapture capture;
        list.Dump();
        const auto lines = capture.Status();
        EXPECT_EQ(lines.size(), 2u);
        int visible = -1;
        std::sscanf(lines.back().c_str(),
                    "Vn::Eng::PropertyNameList::m_imp->m_numVisibleNames = %d", &visible);
        return visible;
    }
};

// Kept at namespace scope so iterators built over its address can be used throughout every test.
std::vector<Port::StringBase<char>> kAbc{"A", "B", "C"};

} // namespace

TEST(PropertyName, ReportsWhatItWasCreatedWithAndCopiesValuesFromWhereTheIteratorStands) {
    // A new name starts with a count of 1, held only by the returned pointer.
    const auto bank = PropertyName::CreateInstance("Bank", VnI::INT_TYPE, false);
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->GetName(), Port::StringBase<char>("Bank"));
    EXPECT_EQ(bank->GetType(), VnI::INT_TYPE);
    EXPECT_FALSE(bank->IsVisible());
    // A non-enum name still returns a values iterator, one that is already at its end.
    EXPECT_TRUE(bank->GetPossibleValues()->IsEnd());
    EXPECT_EQ(CountOf(bank.Get()), 1);
    VnTest::ExpectCountedIdentity(bank.Get(), {VnI::IID_IPropertyName},
                                  {VnI::IID_IProperty, VnI::IID_IPropertyNameList});

    const auto all = PossibleEnumValuesItr::CreateInstance(&kAbc);
    // The name copies values from where the passed iterator stands and walks that iterator to its
    // end.
    const auto full = PropertyName::CreateInstance("Io", VnI::ENUM_TYPE, all, true);
    EXPECT_TRUE(all->IsEnd()) << "the caller's iterator is left at its end";
    EXPECT_EQ(VnTest::Walk(full->GetPossibleValues()), kAbc);

    const auto advanced = PossibleEnumValuesItr::CreateInstance(&kAbc);
    // After one Next, the copy starts at B, so only B and C are taken.
    advanced->Next();
    const auto tail = PropertyName::CreateInstance("Io", VnI::ENUM_TYPE, advanced, true);
    EXPECT_EQ(VnTest::Walk(tail->GetPossibleValues()),
              (std::vector<Port::StringBase<char>>{"B", "C"}));

    // `advanced` was walked to its end by the previous creation, so nothing is copied.
    const auto none = PropertyName::CreateInstance("Io", VnI::ENUM_TYPE, advanced, true);
    EXPECT_TRUE(none->GetPossibleValues()->IsEnd()) << "an iterator at its end gives no values";

    const auto fromNull = PropertyName::CreateInstance("Io", VnI::ENUM_TYPE,
                                                       RefCountPtr<IPossibleEnumValuesItr>(), true);
    ASSERT_TRUE(fromNull);
    EXPECT_TRUE(fromNull->GetPossibleValues()->IsEnd()) << "no iterator gives no values";

    std::vector<Port::StringBase<char>> values{"X", "Y"};
    const auto owner = PropertyName::CreateInstance(
        "Io", VnI::ENUM_TYPE, PossibleEnumValuesItr::CreateInstance(&values), true);
    // The source vector changes after creation. The name still reports X and Y.
    values.assign(1, "Z");
    EXPECT_EQ(VnTest::Walk(owner->GetPossibleValues()),
              (std::vector<Port::StringBase<char>>{"X", "Y"}))
        << "the name owns a copy of its values";
}

TEST_F(BankAndPin, GivesPositionsInInsertionOrderAndRejectsDuplicates) {
    EXPECT_EQ(api.GetNumNames(), 2);
    EXPECT_EQ(VisibleNames(), 1);

    // A duplicate returns -1 and leaves the first entry's type, visibility and the visible count
    // untouched.
    EXPECT_EQ(api.AddName("Bank", VnI::STRING_TYPE, false), -1);
    EXPECT_EQ(api.GetNumNames(), 2);
    EXPECT_EQ(VisibleNames(), 1) << "a rejected name is not counted";
    ASSERT_NE(api.GetPropertyName(0), nullptr);
    EXPECT_EQ(api.GetPropertyName(0)->GetType(), VnI::INT_TYPE) << "the first name keeps its type";
    EXPECT_TRUE(api.GetPropertyName(0)->IsVisible());

    // A duplicate enum name is refused the same way. Pin keeps having no values rather than taking
    // A, B and C.
    EXPECT_EQ(
        api.AddEnumName("Pin", VnI::ENUM_TYPE, PossibleEnumValuesItr::CreateInstance(&kAbc), true),
        -1);
    ASSERT_NE(api.GetPropertyName(1), nullptr);
    EXPECT_TRUE(api.GetPropertyName(1)->GetPossibleValues()->IsEnd())
        << "the first name keeps its values";

    // A new enum name takes the next position, 2, and raises the visible count to 2.
    EXPECT_EQ(
        api.AddEnumName("Io", VnI::ENUM_TYPE, PossibleEnumValuesItr::CreateInstance(&kAbc), true),
        2);
    ASSERT_NE(api.GetPropertyName(2), nullptr);
    EXPECT_EQ(VnTest::Walk(api.GetPropertyName(2)->GetPossibleValues()), kAbc);
    EXPECT_EQ(VisibleNames(), 2);
}

// Look-up compares the whole byte string, length included. Case, prefixes, trailing spaces and
// embedded NULs all make a different name.
TEST_F(BankAndPin, LooksNamesUpByExactText) {
    EXPECT_EQ(api.Contains("Bank"), 0);
    EXPECT_EQ(api.Contains("Pin"), 1);
    EXPECT_EQ(api.Contains("bank"), -1);
    EXPECT_EQ(api.Contains("Ban"), -1);
    EXPECT_EQ(api.Contains("Bank "), -1);
    EXPECT_EQ(api.Contains(""), -1);
    // A four-byte "Pin" plus NUL is not the three-byte "Pin".
    EXPECT_EQ(api.Contains(Port::StringBase<char>("Pin\0", 4)), -1) << "bytes past a NUL count";

    // A name with bytes after a NUL is stored and found as its own distinct name.
    EXPECT_EQ(api.AddName(Port::StringBase<char>("Pin\0x", 5), VnI::INT_TYPE, true), 2);
    EXPECT_EQ(api.Contains(Port::StringBase<char>("Pin\0x", 5)), 2);
    EXPECT_EQ(api.AddName("", VnI::INT_TYPE, true), 3) << "the empty text is a name like any other";
    EXPECT_EQ(api.Contains(""), 3);
}

TEST_F(BankAndPin, LendsNamesWithoutAReference) {
    // Out-of-range positions on either side yield null rather than failing.
    EXPECT_EQ(api.GetPropertyName(-1), nullptr);
    EXPECT_EQ(api.GetPropertyName(2), nullptr);
    IPropertyName* pin = api.GetPropertyName(1);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->GetName(), Port::StringBase<char>("Pin"));
    EXPECT_FALSE(pin->IsVisible());
    // The lent pointer added no reference. Callers that keep it must take their own, as the
    // RefCountPtr tests below do.
    EXPECT_EQ(CountOf(pin), 1) << "only the list holds it";

    const auto it = api.GetNameItr();
    it->First();
    // The iterator lends the same object the list lends, also without adding a reference.
    EXPECT_EQ(it->CurrentItem(), api.GetPropertyName(0));
    EXPECT_EQ(CountOf(it->CurrentItem()), 1);
}

TEST_F(BankAndPin, IteratesInPositionOrderAndStopsAtTheEnd) {
    const auto it = api.GetNameItr();
    EXPECT_EQ(CountOf(it.Get()), 1);
    // First and Next report 0 while walking a list that has names.
    EXPECT_EQ(it->First(), 0);
    ASSERT_FALSE(it->IsEnd());
    EXPECT_EQ(it->CurrentItem()->GetName(), Port::StringBase<char>("Bank"));
    EXPECT_EQ(it->Next(), 0);
    EXPECT_EQ(it->CurrentItem()->GetName(), Port::StringBase<char>("Pin"));
    it->Next();
    EXPECT_TRUE(it->IsEnd());
    EXPECT_EQ(it->CurrentItem(), nullptr);
    EXPECT_EQ(it->Next(), 0);
    EXPECT_TRUE(it->IsEnd()) << "Next at the end changes nothing";

    // The cursor is a position: names added while walking are reached, nothing dangles.
    api.AddName("Site", VnI::STRING_TYPE, true);
    EXPECT_FALSE(it->IsEnd());
    EXPECT_EQ(it->CurrentItem()->GetName(), Port::StringBase<char>("Site"));
    // Clearing empties the names, so the same iterator is at its end and stays there after First.
    api.ClearList();
    EXPECT_TRUE(it->IsEnd());
    EXPECT_EQ(it->CurrentItem(), nullptr);
    it->First();
    EXPECT_TRUE(it->IsEnd());
}

TEST_F(BankAndPin, AppendsOnlyTheNamesItLacksAsCopies) {
    PropertyNameList other;
    auto& from = *static_cast<IPropertyNameList*>(other.GetInterface(VnI::IID_IPropertyNameList));
    from.AddName("Pin", VnI::INT_TYPE, true);
    from.AddEnumName("Site", VnI::ENUM_TYPE, PossibleEnumValuesItr::CreateInstance(&kAbc), false);

    // AppendList returns 1 and copies only names absent from this list, in the source's order.
    EXPECT_EQ(api.AppendList(&from), 1);
    EXPECT_EQ(Names(api), (std::vector<std::string>{"Bank", "Pin", "Site"}));
    ASSERT_NE(api.GetPropertyName(1), nullptr);
    // Pin already exists here, so the source's int-typed Pin is skipped and the existing string
    // type stays.
    EXPECT_EQ(api.GetPropertyName(1)->GetType(), VnI::STRING_TYPE)
        << "a present name is skipped whatever its type";
    IPropertyName* site = api.GetPropertyName(2);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->GetType(), VnI::ENUM_TYPE);
    // The copy keeps the source's hidden flag, so the visible count stays at 1.
    EXPECT_FALSE(site->IsVisible());
    EXPECT_EQ(VnTest::Walk(site->GetPossibleValues()), kAbc);
    EXPECT_NE(site, from.GetPropertyName(1)) << "the lists share no name object";
    EXPECT_EQ(VisibleNames(), 1);

    // Clearing the source leaves the copied values intact, because the copy owns them.
    other.ClearList();
    EXPECT_EQ(VnTest::Walk(site->GetPossibleValues()), kAbc);
}

TEST_F(BankAndPin, AppendingItselfOrNothingChangesNothingAndClearingStartsAgainAtZero) {
    // Appending the list to itself adds nothing, since every name is already present.
    EXPECT_EQ(api.AppendList(&api), 1);
    EXPECT_EQ(Names(api), (std::vector<std::string>{"Bank", "Pin"}));
    EXPECT_EQ(VisibleNames(), 1);
    PropertyNameList empty;
    EXPECT_EQ(api.AppendList(
                  static_cast<IPropertyNameList*>(empty.GetInterface(VnI::IID_IPropertyNameList))),
              1);
    // A null source is accepted and changes nothing.
    EXPECT_EQ(api.AppendList(nullptr), 1);
    EXPECT_EQ(api.GetNumNames(), 2);

    // Building a RefCountPtr from the lent pointer adds a reference, giving a count of 2.
    RefCountPtr<IPropertyName> kept(api.GetPropertyName(0));
    EXPECT_EQ(CountOf(kept.Get()), 2);
    // Clearing drops the list's references and resets the visible count, so positions start again
    // from 0.
    EXPECT_EQ(api.ClearList(), 1);
    EXPECT_EQ(CountOf(kept.Get()), 1) << "a name a caller still holds outlives the clear";
    EXPECT_EQ(kept->GetName(), Port::StringBase<char>("Bank"));
    EXPECT_EQ(api.GetNumNames(), 0);
    EXPECT_EQ(api.Contains("Bank"), -1);
    EXPECT_EQ(api.Contains("Pin"), -1);
    EXPECT_EQ(api.GetPropertyName(0), nullptr);
    EXPECT_EQ(VisibleNames(), 0);
    EXPECT_EQ(api.AddName("Pin", VnI::INT_TYPE, true), 0);
    EXPECT_EQ(api.Contains("Pin"), 0);
}

TEST_F(BankAndPin, AnswersNoCounterAndIsHeldWithoutCounting) {
    // Neither the object nor its interface answers IRefCount, so RefCountPtrs holding it do not
    // own it.
    EXPECT_EQ(list.GetInterface(CommonI::IID_IRefCount), nullptr);
    EXPECT_EQ(api.GetInterface(CommonI::IID_IRefCount), nullptr);
    EXPECT_EQ(list.GetInterface(CitI::IID_IInterface), &api);
    EXPECT_EQ(api.GetInterface(VnI::IID_IPropertyNameList), &api);
    EXPECT_EQ(api.GetInterface(VnI::IID_IPropertyName), nullptr);
    {
        RefCountPtr<IPropertyNameList> held(&api); // never released: the creator owns it
    }
    EXPECT_EQ(api.GetNumNames(), 2);
}

TEST_F(BankAndPin, DumpsItsMembers) {
    VnTest::MessageCapture capture;
    list.Dump();
    ASSERT_EQ(capture.Messages().size(), 2u);
    const Port::Message names = capture.Messages()[0];
    const Port::Message visible = capture.Messages()[1];
    EXPECT_TRUE(capture.AllFrom("../s/PropertyNameList", "$Revision: 1.7 $"));
    // Each dumped line reports the source line it came from.
    EXPECT_EQ(names.line, 103);
    EXPECT_EQ(visible.line, 104);
    // The list's vector is what its iterators walk, so the iterator's dump names the
    // same address.
    const auto it = api.GetNameItr();
    static_cast<PropertyNameItr*>(it.Get())->Dump();
    ASSERT_EQ(capture.Messages().size(), 4u);
    unsigned int address = 0;
    // The iterator's first dump line prints the shared vector's address in hex. The expected list
    // line is formatted with that same address.
    ASSERT_EQ(std::sscanf(capture.Messages()[2].text.c_str(),
                          "Vn::Eng::PropertyNameItr::m_imp->m_propertyNames = %x", &address),
              1);
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "Vn::Eng::PropertyNameList::m_imp->names = %x, numNames = 2\n", address);
    EXPECT_EQ(names.text, expected);
    EXPECT_EQ(visible.text, "Vn::Eng::PropertyNameList::m_imp->m_numVisibleNames = 1\n");
}

// The iterator dumps two lines: the address of the vector it walks and the address of its own
// cursor.
TEST(PropertyNameItr, DumpsItsMembers) {
    PropertyNameList list;
    list.AddName("Bank", VnI::INT_TYPE, true);
    const auto it = list.GetNameItr();
    VnTest::MessageCapture capture;
    static_cast<PropertyNameItr*>(it.Get())->Dump();
    ASSERT_EQ(capture.Messages().size(), 2u);
    EXPECT_TRUE(capture.AllFrom("../s/PropertyNameItr", "$Revision: 1.3 $"));
    EXPECT_EQ(capture.Messages()[0].line, 116);
    EXPECT_EQ(capture.Messages()[1].line, 118);
    unsigned int names = 0;
    unsigned int cursor = 0;
    EXPECT_EQ(std::sscanf(capture.Messages()[0].text.c_str(),
                          "Vn::Eng::PropertyNameItr::m_imp->m_propertyNames = %x", &names),
              1);
    EXPECT_EQ(std::sscanf(capture.Messages()[1].text.c_str(),
                          "Vn::Eng::PropertyNameItr::m_imp->m_itr = %x", &cursor),
              1);
    EXPECT_NE(names, 0u);
    EXPECT_NE(cursor, names) << "the cursor's own address, not the vector's";

    // The iterator answers its own interface but not the enum-values iterator interface.
    VnTest::ExpectCountedIdentity(it.Get(), {VnI::IID_IPropertyNameItr},
                                  {VnI::IID_IPossibleEnumValuesItr});

    // Without a list: dumped as such, and at its end whatever it is asked.
    capture.Clear();
    // An iterator created without a list dumps a zero address and reports its end whatever it is
    // asked.
    const auto detached = PropertyNameItr::CreateInstance(nullptr);
    static_cast<PropertyNameItr*>(detached.Get())->Dump();
    EXPECT_EQ(capture.Status().front(), "Vn::Eng::PropertyNameItr::m_imp->m_propertyNames = 0\n");
    EXPECT_TRUE(detached->IsEnd());
    detached->First();
    detached->Next();
    EXPECT_TRUE(detached->IsEnd());
    EXPECT_EQ(detached->CurrentItem(), nullptr);
}

TEST(PropertyNameList, ReleasesItsNamesWhenDestroyed) {
    RefCountPtr<IPropertyName> survivor;
    {
        PropertyNameList list;
        list.AddName("Bank", VnI::INT_TYPE, true);
        list.AddName("Pin", VnI::INT_TYPE, true);
        // Taking a counted reference to position 1 lets the name outlive the list.
        survivor = RefCountPtr<IPropertyName>(list.GetPropertyName(1));
        EXPECT_EQ(CountOf(survivor.Get()), 2);
    }
    // The destroyed list released its reference, leaving the survivor's only.
    EXPECT_EQ(CountOf(survivor.Get()), 1);
    EXPECT_EQ(survivor->GetName(), Port::StringBase<char>("Pin"));
}

TEST(PropertyNameSlots, FollowThePublishedOrder) {
    using VnTest::SlotOf;
    using VnTest::SlotsFrom;
    // Each interface's members must appear in this order starting from 3.
    EXPECT_TRUE(SlotsFrom(3, &IPropertyName::GetName, &IPropertyName::GetType,
                          &IPropertyName::GetPossibleValues, &IPropertyName::IsVisible));
    EXPECT_TRUE(SlotsFrom(3, &IPropertyNameItr::CurrentItem, &IPropertyNameItr::First,
                          &IPropertyNameItr::Next, &IPropertyNameItr::IsEnd));
    EXPECT_TRUE(SlotsFrom(3, &IPropertyNameList::GetNumNames, &IPropertyNameList::GetNameItr,
                          &IPropertyNameList::Contains, &IPropertyNameList::AddName,
                          &IPropertyNameList::AddEnumName, &IPropertyNameList::AppendList,
                          &IPropertyNameList::ClearList, &IPropertyNameList::GetPropertyName));

    // The public objects' own virtual operations: IsVisible before the destructor.
    EXPECT_EQ(SlotOf(&PropertyName::IsVisible), 0);
    // SlotOf gives -1 for a member that is not virtual on the named class.
    EXPECT_EQ(SlotOf(&PropertyName::GetInterface), -1) << "not virtual on the public object";
    EXPECT_EQ(SlotOf(&PropertyNameList::GetNumNames), -1);
    EXPECT_EQ(SlotOf(&PropertyNameItr::CurrentItem), 3);
}

// A list makes its name objects only when one is first asked for; whatever the order of
// adding and asking, each name must then report what it was added with.
TEST(PropertyNameList, NamesMadeOnRequestReportWhatTheyWereAddedWith) {
    // Types outside the named enumerators, including a negative one, must come back unchanged.
    const auto odd = static_cast<VnI::PropertyType>(200); // beyond the packed byte
    const auto negative = static_cast<VnI::PropertyType>(-1);
    // Runs twice. With askEarly, an iterator is taken after two names, so five names are added
    // while it exists.
    for (bool askEarly : {false, true}) {
        SCOPED_TRACE(askEarly);
        PropertyNameList list;
        auto& api = *static_cast<IPropertyNameList*>(list.GetInterface(VnI::IID_IPropertyNameList));
        ASSERT_EQ(api.AddName("Bank", VnI::INT_TYPE, false), 0);
        // A four-byte name containing a NUL, which must keep all four bytes.
        ASSERT_EQ(api.AddName(Port::StringBase<char>("N\0ul", 4), VnI::COLOR_TYPE, true), 1);
        RefCountPtr<IPropertyNameItr> early;
        if (askEarly) {
            early = api.GetNameItr(); // handed out before the rest are added
        }
        ASSERT_EQ(api.AddName("Odd", odd, true), 2);
        ASSERT_EQ(api.AddName("Negative", negative, false), 3);
        ASSERT_EQ(api.AddEnumName("Site", VnI::ENUM_TYPE,
                                  PossibleEnumValuesItr::CreateInstance(&kAbc), true),
                  4);
        // A null values iterator gives an enum name with no values, so only Site at position 4
        // reports values below.
        ASSERT_EQ(api.AddEnumName("NoValues", VnI::ENUM_TYPE, RefCountPtr<IPossibleEnumValuesItr>(),
                                  false),
                  5);
        ASSERT_EQ(api.AddName("Last", VnI::DOUBLE_TYPE, true), 6);

        const std::vector<std::string> texts{
            "Bank", std::string("N\0ul", 4), "Odd", "Negative", "Site", "NoValues", "Last"};
        const std::vector<VnI::PropertyType> types{VnI::INT_TYPE,   VnI::COLOR_TYPE, odd,
                                                   negative,        VnI::ENUM_TYPE,  VnI::ENUM_TYPE,
                                                   VnI::DOUBLE_TYPE};
        const std::vector<bool> visible{false, true, true, false, true, false, true};
        ASSERT_EQ(api.GetNumNames(), 7);
        for (int i = 0; i < 7; ++i) {
            IPropertyName* name = api.GetPropertyName(i);
            ASSERT_NE(name, nullptr) << i;
            EXPECT_EQ(name->GetName().view(), texts[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(name->GetType(), types[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(name->IsVisible(), visible[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(name->GetPossibleValues()->IsEnd(), i != 4) << i;
            // Asking again returns the same object, so each name is made once and then lent.
            EXPECT_EQ(api.GetPropertyName(i), name) << "made once, lent again";
        }
        EXPECT_EQ(VnTest::Walk(api.GetPropertyName(4)->GetPossibleValues()), kAbc);
        if (early) {
            int seen = 0;
            for (early->First(); !early->IsEnd(); early->Next()) {
                // The early iterator reaches the later names, and each is the same object the list
                // lends.
                EXPECT_EQ(early->CurrentItem(), api.GetPropertyName(seen)) << seen;
                ++seen;
            }
            EXPECT_EQ(seen, 7) << "names added after the iterator are reached";
        }

        // Appending into a list that has made no names yet copies every one faithfully,
        // and the clear keeps the early iterator on the list's (now empty) names.
        PropertyNameList copy;
        auto& to = *static_cast<IPropertyNameList*>(copy.GetInterface(VnI::IID_IPropertyNameList));
        ASSERT_EQ(to.AddName("Other", VnI::BOOL_TYPE, true), 0);
        // `Other` holds position 0, so the seven appended names land at 1 through 7 and Site lands
        // at 5.
        ASSERT_EQ(to.AppendList(&api), 1);
        ASSERT_EQ(to.GetNumNames(), 8);
        for (int i = 0; i < 7; ++i) {
            IPropertyName* name = to.GetPropertyName(i + 1);
            EXPECT_EQ(name->GetName().view(), texts[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(name->GetType(), types[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(name->IsVisible(), visible[static_cast<std::size_t>(i)]) << i;
            // Contains finds each copied name, including the embedded-NUL one, at its new
            // position.
            EXPECT_EQ(to.Contains(name->GetName()), i + 1) << i;
        }
        EXPECT_EQ(VnTest::Walk(to.GetPropertyName(5)->GetPossibleValues()), kAbc);
        // After the clear, the early iterator sees an empty list. It then sees a name added at
        // position 0 without being recreated.
        EXPECT_EQ(api.ClearList(), 1);
        if (early) {
            early->First();
            EXPECT_TRUE(early->IsEnd());
            ASSERT_EQ(api.AddName("Again", VnI::INT_TYPE, true), 0);
            early->First();
            ASSERT_FALSE(early->IsEnd());
            EXPECT_EQ(early->CurrentItem()->GetName(), Port::StringBase<char>("Again"));
        }
    }
}
