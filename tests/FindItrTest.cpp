//===-- tests/FindItrTest.cpp - the search yields exactly the holders that match --===//
#include "FakeHolders.h"
#include "LibraryObjects.h"
#include "MessageCapture.h"
#include "Slots.h"

#include "s/DeviceResource.h"
#include "s/FindItr.h"
#include "s/GenericPropertyHolder.h"
#include "s/Property.h"
#include "s/PropertyFactory.h"
#include "s/PropertyHolderItr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

using CommonI::RefCountPtr;
using Port::StringBase;
using Vn::Eng::FindItr;
using Vn::Eng::GenericPropertyHolder;
using Vn::Eng::PropertyFactory;
using Vn::Eng::PropertyHolderList;
using VnI::IPropertyHolder;
using VnI::IPropertyHolderItr;

namespace {

using VnTest::Int;

// Adopt takes over the reference returned by CreateStringProperty, so the wrapper holds the only
// count.
RefCountPtr<VnI::IProperty> Text(const char* value) {
    return RefCountPtr<VnI::IProperty>::Adopt(PropertyFactory::CreateStringProperty(value, true));
}
// Wanted converts to the const-property pointer type that FindItr::CreateInstance takes for the
// value to match.
RefCountPtr<const VnI::IProperty> Wanted(RefCountPtr<VnI::IProperty> p) {
    return p;
}

// Holders carrying "Bank" (or nothing, for a missing value) in list order.
struct Holders {
    // owned keeps the holders alive. list holds raw pointers in the order they were added, plus
    // the null entries from Null, which have no owner.
    std::vector<std::unique_ptr<GenericPropertyHolder>> owned;
    PropertyHolderList list;

    Holders& Bank(int value) {
        Add()->AddProperty("Bank", Int(value));
        return *this;
    }
    Holders& Name(const char* value) {
        Add()->AddProperty("Name", Text(value));
        return *this;
    }
    Holders& Bare() {
        Add()->AddProperty("Other", Int(0));
        return *this;
    }
    Holders& Null() {
        list.push_back(nullptr);
        return *this;
    }
    // This indexes owned, not list, so null entries are skipped in the numbering. In
    // Bare().Null().Bank(4), h[1] is the Bank(4) holder, which is the third list entry. at()
    // throws for an index past the end.
    IPropertyHolder* operator[](size_t i) { return owned.at(i).get(); }
    // Each call makes a fresh iterator over the same list object, so edits made to list later are
    // seen by it.
    RefCountPtr<IPropertyHolderItr> Itr() {
        return Vn::Eng::PropertyHolderItr::CreateInstance(&list);
    }

private:
    GenericPropertyHolder* Add() {
        owned.push_back(std::make_unique<GenericPropertyHolder>());
        list.push_back(owned.back().get());
        return owned.back().get();
    }
};

// What a search yields from where it stands on.
std::vector<IPropertyHolder*> Yielded(const RefCountPtr<IPropertyHolderItr>& it) {
    std::vector<IPropertyHolder*> out;
    // This does not call First. It collects from wherever the iterator already stands, which for
    // FindItr is the first match. A null iterator yields nothing.
    for (; it && !it->IsEnd(); it->Next()) {
        out.push_back(it->CurrentItem());
    }
    return out;
}

// Which holders of the list a search for "Bank"/"Name" with this value and flags yields.
std::vector<IPropertyHolder*> Search(Holders& h, const char* name,
                                     RefCountPtr<VnI::IProperty> value, int flags) {
    // Search builds a fresh search over a fresh list iterator on each call, so earlier searches
    // leave no position behind.
    return Yielded(FindItr::CreateInstance(h.Itr(), name, Wanted(std::move(value)), flags));
}

} // namespace

TEST(FindItr, StandsOnTheFirstMatchAtOnceAndAgainAfterFirst) {
    Holders h;
    h.Bank(1).Bank(2).Bank(3).Bank(1);
    // The search stands on the only match, h[2], as soon as it is made, with no First call. The
    // match is bank 3 among 1, 2, 3, 1.
    auto found = FindItr::CreateInstance(h.Itr(), "Bank", Wanted(Int(3)), VnI::MATCH_EXACT);
    EXPECT_EQ(found->CurrentItem(), h[2]);
    found->Next();
    EXPECT_TRUE(found->IsEnd());
    EXPECT_EQ(found->CurrentItem(), nullptr);
    // First returns 1 and puts the search back on the same first match after it has run past the
    // end.
    EXPECT_EQ(found->First(), 1);
    EXPECT_EQ(found->CurrentItem(), h[2]);

    // Flags of 0 behave as equality here: among 1, 2, 3, 1, the value 1 yields h[0] and h[3].
    auto first = FindItr::CreateInstance(h.Itr(), "Bank", Wanted(Int(1)), 0);
    EXPECT_EQ(Yielded(first), (std::vector<IPropertyHolder*>{h[0], h[3]}));

    Holders twice;
    twice.Bank(5).Bank(5).Bank(6).Bank(5);
    // The banks are 5, 5, 6, 5. The match right after a match is not skipped, so three holders
    // come out.
    EXPECT_EQ(Search(twice, "Bank", Int(5), 0),
              (std::vector<IPropertyHolder*>{twice[0], twice[1], twice[3]}))
        << "consecutive matches both";
}

TEST(FindItr, WithoutAMatchAHolderOrAnIteratorItIsAtItsEndFromTheStart) {
    Holders h;
    h.Bank(1).Bank(2);
    auto found = FindItr::CreateInstance(h.Itr(), "Bank", Wanted(Int(9)), 0);
    // A search over no iterator at all behaves like one with no match: it is at its end from the
    // start, its current item is null, and First and Next still return 1.
    auto detached = FindItr::CreateInstance(nullptr, "Bank", Wanted(Int(1)), 0);
    for (const auto& it : {found, detached}) {
        EXPECT_TRUE(it->IsEnd());
        EXPECT_EQ(it->CurrentItem(), nullptr);
        EXPECT_EQ(it->Next(), 1);
    }
    EXPECT_EQ(detached->First(), 1);
    EXPECT_TRUE(detached->IsEnd());

    Holders none;
    EXPECT_TRUE(Search(none, "Bank", Int(1), VnI::MATCH_ANY).empty());
}

TEST(FindItr, SkipsHoldersWithoutThePropertyAndNullHolders) {
    Holders h;
    h.Bare().Null().Bank(4).Name("4").Bank(4);
    // The list is Bare, null, Bank(4), Name("4"), Bank(4). The Name holder carries no Bank, and
    // the null entry is passed over, leaving h[1] and h[3].
    EXPECT_EQ(Search(h, "Bank", Int(4), 0), (std::vector<IPropertyHolder*>{h[1], h[3]}));
    // MATCH_ANY matches every value, but never a holder that lacks the property.
    EXPECT_EQ(Search(h, "Bank", Int(0), VnI::MATCH_ANY),
              (std::vector<IPropertyHolder*>{h[1], h[3]}));
    // An emptied slot is no property either.
    h[1]->RemoveProperty("Bank");
    // Once its Bank is removed, h[1] no longer counts as carrying the property, so only h[3]
    // matches.
    EXPECT_EQ(Search(h, "Bank", Int(4), 0), (std::vector<IPropertyHolder*>{h[3]}));
}

TEST(FindItr, WithoutAPropertyToMatchYieldsEveryHolder) {
    Holders h;
    h.Bank(1).Bare().Null();
    // With a null value to match, every list entry passes, including the holder without Bank and
    // the null entry itself. The searches above skip such entries.
    auto all = FindItr::CreateInstance(h.Itr(), "Bank", nullptr, VnI::MATCH_EXACT);
    EXPECT_EQ(Yielded(all), (std::vector<IPropertyHolder*>{h[0], h[1], nullptr}));
}

TEST(FindItr, DrivesTheCallersIterator) {
    Holders h;
    h.Bank(1).Bank(2).Bank(2);
    auto underlying = h.Itr();
    // The search drives the iterator it was given, not a copy. Right after creation, underlying
    // already stands on h[1], the first bank 2.
    auto found = FindItr::CreateInstance(underlying, "Bank", Wanted(Int(2)), 0);
    EXPECT_EQ(underlying->CurrentItem(), h[1]);
    found->Next();
    EXPECT_EQ(underlying->CurrentItem(), h[2]);
    underlying->First(); // and moving it moves the search
    // CurrentItem reports the underlying position as it is, without checking it again: h[0]
    // carries bank 1, yet it is what the search now reports.
    EXPECT_EQ(found->CurrentItem(), h[0]);
}

// Texts are compared the same way: the model of the case below asks each holder's own
// property.
TEST(FindItr, TheHoldersPropertyIsTheReceiverOfEachFlagFamily) {
    Holders h;
    h.Bank(100).Bank(94).Bank(105);
    using V = std::vector<IPropertyHolder*>;
    // The banks are 100, 94 and 105. 94 is 6 percent below 100 and falls out, while 105 is within
    // 5 percent.
    EXPECT_EQ(Search(h, "Bank", Int(100), VnI::MATCH_WITHIN_5_PERCENT), (V{h[0], h[2]}));
    // The holder's value is compared against the wanted one: LESS yields the 94, which lies below
    // the wanted 100, and GREATER yields the 105.
    EXPECT_EQ(Search(h, "Bank", Int(100), VnI::MATCH_LESS), (V{h[1]}));
    EXPECT_EQ(Search(h, "Bank", Int(100), VnI::MATCH_GREATER), (V{h[2]}));
    // An integer property never matches a string property, even one whose text is "100".
    EXPECT_EQ(Search(h, "Bank", Text("100"), 0), V{}) << "types must agree";
}

// A host's string property that decides equality itself.
class AlwaysEqualText final : public Vn::Eng::StringProperty {
public:
    using StringProperty::StringProperty;
    // This ignores the wanted value and the flags. It shows that the search puts the question to
    // the holder's property.
    bool Equals(const RefCountPtr<const VnI::IProperty>&, int) const override { return true; }
};

// A host's string property that reports a text other than the one it was built with.
class ReportedText final : public Vn::Eng::StringProperty {
public:
    ReportedText(const char* stored, const char* reported)
        : StringProperty(StringBase<char>(stored)), m_reported(reported) {}
    // It reports m_reported in place of the text it was constructed with.
    StringBase<char> GetStringProperty() const override { return m_reported; }

private:
    StringBase<char> m_reported;
};

TEST(FindItr, TextSearchesYieldWhatEachHoldersEqualsAnswers) {
    Holders h;
    // The names mix case, a substring of another name, regex metacharacters, an empty text, a
    // trailing newline and non-ASCII bytes.
    for (const char* name : {"Bank12", "bank7", "Ban", "BANK3_pin9", "Bank3_", "xBank3_", "", "a.b",
                             "Bank3_\n", "\xe9t\xe9", "\xc9T\xc9"}) {
        h.Name(name);
    }
    // These flag shapes include no flags at all, each text flag alone and in combination, and the
    // numeric flags applied to text.
    const int shapes[] = {0,
                          VnI::MATCH_EXACT,
                          VnI::MATCH_IGNORE_CASE,
                          VnI::MATCH_SUBSTRING,
                          VnI::MATCH_IGNORE_CASE | VnI::MATCH_SUBSTRING,
                          VnI::MATCH_REGEXP,
                          VnI::MATCH_REGEXP | VnI::MATCH_IGNORE_CASE,
                          VnI::MATCH_REGEXP | VnI::MATCH_SUBSTRING,
                          VnI::MATCH_REGEXP | VnI::MATCH_IGNORE_CASE | VnI::MATCH_SUBSTRING,
                          VnI::MATCH_REGEXP | VnI::MATCH_EXACT,
                          VnI::MATCH_ANY,
                          VnI::MATCH_LESS};
    // The wanted texts include an unbalanced pattern, a digit class, a newline and an empty text.
    for (const char* wanted :
         {"BANK3_.*", "bank", "Ban", "a.b", "(", "ank\\d+", ".*_\n", "\xe9T", "", "x|Bank1"}) {
        for (const int flags : shapes) {
            std::vector<IPropertyHolder*> expected;
            for (size_t i = 0; i < h.owned.size(); ++i) {
                // The expected result comes from each holder's own Equals with the same wanted
                // value and flags. The test therefore fixes only that the search agrees with
                // Equals, in list order, and not how text matching works.
                if (h[i]->GetPropertyByName("Name")->Equals(Wanted(Text(wanted)), flags)) {
                    expected.push_back(h[i]);
                }
            }
            EXPECT_EQ(Search(h, "Name", Text(wanted), flags), expected)
                << wanted << " with flags " << flags;
        }
    }
}

TEST(FindItr, AHostsStringPropertyAnswersThroughItsOwnMethods) {
    Holders h;
    h.Name("Bank12").Name("bank7");
    GenericPropertyHolder host;
    // The host holder is not in owned. Its Name property answers true to every question, so it
    // shows up in every search below.
    host.AddProperty("Name", RefCountPtr<VnI::IProperty>::Adopt(new AlwaysEqualText("zzz")));
    h.list.push_back(&host);
    using V = std::vector<IPropertyHolder*>;
    // "Ban.*" as a regular expression matches Bank12 but not bank7, which differs in case. The
    // host matches too.
    EXPECT_EQ(Search(h, "Name", Text("Ban.*"), VnI::MATCH_REGEXP), (V{h[0], &host}));
    EXPECT_EQ(Search(h, "Name", Text("q"), VnI::MATCH_EXACT), (V{&host}));
    // The wanted side's text is what it reports, not what it was built with.
    const RefCountPtr<VnI::IProperty> reported =
        RefCountPtr<VnI::IProperty>::Adopt(new ReportedText("nothing", "BANK1.*"));
    // The wanted property was built with "nothing" but reports "BANK1.*". Matching Bank12 while
    // ignoring case proves that the search takes the wanted text from GetStringProperty.
    EXPECT_EQ(Search(h, "Name", reported, VnI::MATCH_REGEXP | VnI::MATCH_IGNORE_CASE),
              (V{h[0], &host}));
    // The reported "bank7" matches h[1] exactly, and the host as always.
    EXPECT_EQ(Search(h, "Name", RefCountPtr<VnI::IProperty>::Adopt(new ReportedText("x", "bank7")),
                     VnI::MATCH_EXACT),
              (V{h[1], &host}));
}

namespace {

// A host's holder that is no PropertyHolder at all, with one "Bank".
class ForeignBank final : public VnTest::FakeHolder {
public:
    // It answers "Bank" with its stored property and null for any other name.
    explicit ForeignBank(int bank) : FakeHolder(0), m_bank(Int(bank)) {}
    RefCountPtr<VnI::IProperty> GetPropertyByName(const StringBase<char>& name) override {
        return name == StringBase<char>("Bank") ? m_bank : nullptr;
    }

private:
    RefCountPtr<VnI::IProperty> m_bank;
};

class PinBank final : public Vn::Eng::DeviceResource {
public:
    // The name list is supplied from outside, and the pin only carries its Bank. Its other
    // overrides return empty or zero values.
    PinBank(VnI::IPropertyNameList* names, int bank) : m_names(names) {
        AddProperty("Bank", Int(bank));
    }
    StringBase<char> GetName() override { return {}; }
    VnI::IPropertyNameList* GetPropertyNames() override { return m_names; }
    StringBase<char> GetTileName() const override { return {}; }
    std::int64_t GetLocation(int&, int&) const override { return 0; }
    StringBase<char> GetSiteType() const override { return {}; }

private:
    VnI::IPropertyNameList* m_names;
};

} // namespace

TEST(FindItr, OverAnyMixOfHoldersAListSearchYieldsEachMatchInOrder) {
    // schema is declared before owned, so it is destroyed after the pins that hold its name list.
    GenericPropertyHolder schema; // the pins share its name list
    schema.AddProperty("Bank", Int(0));
    std::vector<std::unique_ptr<IPropertyHolder>> owned;
    PropertyHolderList list;
    // Runs of every kind and length, so matches fall next to each other, a few apart, at
    // either end, and next to holders of another class, null or without the property.
    for (int i = 0; i < 64; ++i) {
        // The two formulas spread banks and kinds unevenly. For example, i=0 gives bank 0 and kind
        // 0, a ForeignBank. i=1 gives bank 1 and kind 5, a Bank holder. i=2 gives bank 2 and kind
        // 4, an "Other" holder. i=3 gives bank 0 and kind 3, a null entry.
        const int bank = (i * 7 + i / 5) % 3;
        switch ((i * 5 + i / 9) % 6) {
        case 0:
            owned.push_back(std::make_unique<ForeignBank>(bank));
            break;
        case 1:
        case 2:
            owned.push_back(std::make_unique<PinBank>(schema.GetPropertyNames(), bank));
            break;
        case 3:
            list.push_back(nullptr);
            // No holder was made for this kind, so the loop skips the push of owned.back() below.
            continue;
        case 4:
            owned.push_back(std::make_unique<GenericPropertyHolder>());
            owned.back()->AddProperty("Other", Int(bank), true);
            break;
        default:
            owned.push_back(std::make_unique<GenericPropertyHolder>());
            owned.back()->AddProperty("Bank", Int(bank), true);
            break;
        }
        list.push_back(owned.back().get());
    }
    for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{5}, list.size()}) {
        for (int bank = 0; bank < 3; ++bank) {
            // Each pass searches a copied prefix of the list: 0, 1, 2, 3 and 5 entries, then the
            // whole list.
            PropertyHolderList part(list.begin(),
                                    std::next(list.begin(), static_cast<long>(length)));
            std::vector<IPropertyHolder*> expected;
            for (IPropertyHolder* holder : part) {
                // The expectation is derived independently: null entries and holders without Bank
                // are left out, and the rest are compared by integer value.
                auto property = holder != nullptr ? holder->GetPropertyByName("Bank") : nullptr;
                if (property && property->GetIntProperty() == bank) {
                    expected.push_back(holder);
                }
            }
            EXPECT_EQ(
                Yielded(FindItr::CreateInstance(Vn::Eng::PropertyHolderItr::CreateInstance(&part),
                                                "Bank", Wanted(Int(bank)), VnI::MATCH_EXACT)),
                expected)
                << length << " holders, bank " << bank;
        }
    }
}

namespace {

// A holder whose look-up edits the list being searched, once: it frees the node `away`
// places after its own and puts `replacement` at the end, so the list keeps its length.
class ListEditingHolder final : public GenericPropertyHolder {
public:
    // away counts list positions after this holder. With the editor at the front of h.list, away=1
    // frees h[0], and away=4 frees h[3].
    ListEditingHolder(PropertyHolderList& list, long away, IPropertyHolder* replacement)
        : m_list(list), m_away(away), m_replacement(replacement) {
        AddProperty("Bank", Int(2)); // no match: the search steps on past it
    }
    RefCountPtr<VnI::IProperty> GetPropertyByName(const StringBase<char>& name) override {
        // m_replacement doubles as the done-once flag. std::exchange clears it, so later lookups
        // do not edit the list again.
        if (m_replacement != nullptr) {
            auto self = std::find(m_list.begin(), m_list.end(), this);
            m_list.erase(std::next(self, m_away));
            m_list.push_back(std::exchange(m_replacement, nullptr));
        }
        return GenericPropertyHolder::GetPropertyByName(name);
    }

private:
    PropertyHolderList& m_list;
    long m_away;
    IPropertyHolder* m_replacement;
};

} // namespace

TEST(FindItr, AHolderThatEditsTheListAheadIsFollowedAsTheListNowStands) {
    const int banks[] = {1, 2, 1, 1, 2, 1};
    // For example, with away=3 the freed holder is h[2], which has bank 1. The result is then
    // h[0], h[3], h[5] and the appended replacement.
    for (size_t away = 1; away <= 4; ++away) {
        Holders h;
        for (int bank : banks) {
            h.Bank(bank);
        }
        GenericPropertyHolder replacement;
        replacement.AddProperty("Bank", Int(1));
        ListEditingHolder editor(h.list, static_cast<long>(away), &replacement);
        // The editor goes at the front so that its lookup is the first one the search makes,
        // before it reaches any of the nodes that the edit frees or appends.
        h.list.push_front(&editor);
        std::vector<IPropertyHolder*> expected;
        for (size_t i = 0; i < std::size(banks); ++i) {
            if (banks[i] == 1 && i + 1 != away) {
                expected.push_back(h[i]);
            }
        }
        // The holder appended during the search is still reached, because the search follows the
        // list as it now stands.
        expected.push_back(&replacement);
        EXPECT_EQ(Search(h, "Bank", Int(1), VnI::MATCH_EXACT), expected) << "away " << away;
    }
}

TEST(FindItr, AnswersItselfAndItsCounterHoldsItsArgumentsAndKeepsItsSlots) {
    Holders h;
    h.Bank(1);
    auto underlying = h.Itr();
    auto wanted = Int(1);
    // The search keeps one reference to the wanted property for as long as it lives, and gives it
    // up when it is reset.
    const int before = VnTest::CountOf(wanted.Get());
    auto found = FindItr::CreateInstance(underlying, "Bank", Wanted(wanted), 0);
    VnTest::ExpectCountedIdentity(found.Get(), {VnI::IID_IPropertyHolderItr},
                                  {VnI::IID_IPropertyItr});
    EXPECT_EQ(VnTest::CountOf(wanted.Get()), before + 1);
    found.Reset();
    EXPECT_EQ(VnTest::CountOf(wanted.Get()), before);
    // The four iterator operations must keep this order, starting at slot 3, so that callers
    // through the interface reach the right ones.
    EXPECT_TRUE(VnTest::SlotsFrom(3, &FindItr::CurrentItem, &FindItr::First, &FindItr::Next,
                                  &FindItr::IsEnd));
}

TEST(FindItr, DumpPrintsItsFourMembers) {
    Holders h;
    auto found = FindItr::CreateInstance(h.Itr(), "Bank", Wanted(Int(1)), VnI::MATCH_LESS);
    VnTest::MessageCapture capture;
    static_cast<FindItr*>(found.Get())->Dump();
    ASSERT_EQ(capture.Messages().size(), 4u);
    // MATCH_LESS prints as 16. The two pointer lines below are checked only by their prefix, since
    // addresses vary between runs.
    EXPECT_EQ(capture.Messages()[0].text, "Vn::Eng::FindItr::m_imp->m_flags = 16\n");
    EXPECT_EQ(capture.Messages()[1].text, "Vn::Eng::FindItr::m_imp->m_propNameToMatch = Bank\n");
    EXPECT_EQ(capture.Messages()[2].text.rfind("Vn::Eng::FindItr::m_imp->m_propertyToMatch = ", 0),
              0u);
    EXPECT_EQ(capture.Messages()[3].text.rfind("Vn::Eng::FindItr::m_imp->m_propHolderItr = ", 0),
              0u);
    EXPECT_TRUE(capture.AllFrom("../s/FindItr", "$Revision: 1.4 $"));
}
