//===-- tests/StringContainerTest.cpp - the string container keeps texts whole, in order -===//
#include "LibraryObjects.h"
#include "MessageCapture.h"
#include "Slots.h"

#include "s/CStringContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Declared with C linkage so the last test can call the library's entry point by name, outside any
// namespace.
extern "C" void InstFactoryEntry();

using CommonI::RefCountPtr;
using Vn::Eng::CStringContainer;
using VnI::IStringContainer;
using VnI::IStringIterator;

namespace {

using VnTest::CountOf;

// Calls First itself, so it reads from the start whatever position the cursor had, and it leaves
// the cursor at the end; the texts come back in the container's order.
std::vector<std::string> Walk(IStringIterator* it) {
    std::vector<std::string> out;
    for (it->First(); !it->IsEnd(); it->Next()) {
        out.push_back(it->CurrentItem().str());
    }
    return out;
}

// Adds the texts in the order given and only then fetches the iterator, so `it` and `container`
// always describe the same filled container.
struct Filled {
    RefCountPtr<IStringContainer> container = CStringContainer::CreateInstance();
    RefCountPtr<IStringIterator> it;
    explicit Filled(std::initializer_list<const char*> texts) {
        for (const char* t : texts) {
            container->AddString(t);
        }
        container->GetStringIterator(it);
    }
};

} // namespace

// Duplicates are kept and counted: three texts, read back as A, B, A.
TEST(StringContainer, KeepsDuplicatesInOrderAndRemovesTheFirstEqualText) {
    Filled f{"A", "B", "A"};
    EXPECT_EQ(f.container->GetNumStrings(), 3);
    EXPECT_EQ(Walk(f.it.Get()), (std::vector<std::string>{"A", "B", "A"}));

    // First, Next, Next stands on index 2, the second A; the removal nonetheless leaves B, A, so
    // the first text equal to the current one goes, not the entry under the cursor.
    f.it->First();
    f.it->Next();
    f.it->Next(); // on the second A
    f.container->RemoveString(f.it);
    EXPECT_EQ(Walk(f.it.Get()), (std::vector<std::string>{"B", "A"}));

    f.container->AddString("Z");
    // An iterator of a second container, standing on "nothere"; `absent` keeps its own reference
    // to it after `other` leaves the scope.
    RefCountPtr<IStringIterator> absent;
    {
        Filled other{"nothere"};
        other.it->First();
        absent = other.it;
    }
    // The container now holds B, A, Z, and neither a text it lacks nor a null iterator changes
    // that count of 3.
    f.container->RemoveString(absent);
    EXPECT_EQ(f.container->GetNumStrings(), 3) << "a text it does not hold removes nothing";
    f.container->RemoveString(RefCountPtr<IStringIterator>());
    EXPECT_EQ(f.container->GetNumStrings(), 3) << "a null iterator removes nothing";
}

TEST(StringContainer, AllIteratorsShareOneCursor) {
    Filled f{"A", "B"};
    RefCountPtr<IStringIterator> second;
    // The iterator is the container's own object: fetching it again returns the same pointer and
    // adds exactly one to the container's count.
    const int before = CountOf(f.container.Get());
    f.container->GetStringIterator(second);
    EXPECT_EQ(second.Get(), f.it.Get());
    EXPECT_EQ(CountOf(f.container.Get()), before + 1);
    // First through one pointer and Next through the other move one shared cursor, so it ends on
    // index 1, B.
    f.it->First();
    second->Next();
    EXPECT_EQ(f.it->CurrentItem(), Port::StringBase<char>("B"));
}

// An empty container's cursor is at its end after First, and CurrentItem then answers an empty
// string.
TEST(StringContainer, StartsAndClearsToItsEndAndKeepsTextsWithNulBytesWhole) {
    Filled f{};
    EXPECT_EQ(f.container->GetNumStrings(), 0);
    f.it->First();
    EXPECT_TRUE(f.it->IsEnd());
    EXPECT_EQ(f.it->CurrentItem(), Port::StringBase<char>());

    // Built with an explicit length of 3, the text keeps its embedded NUL and reads back with
    // length 3.
    f.container->AddString(Port::StringBase<char>("a\0b", 3));
    f.container->AddString("B");
    f.container->AddString("C");
    f.it->First();
    EXPECT_EQ(f.it->CurrentItem().GetLength(), 3u);
    // Two steps put the cursor on index 2, C; clearing leaves that index past the new end, which
    // IsEnd still reports, and a further Next stays there.
    f.it->Next();
    f.it->Next();
    f.container->ClearStrings();
    EXPECT_EQ(f.container->GetNumStrings(), 0);
    EXPECT_TRUE(f.it->IsEnd()) << "a cursor past the end reads as the end";
    f.it->Next();
    EXPECT_TRUE(f.it->IsEnd());
}

TEST(StringContainer, AnswersItsInterfacesFromEveryInterfaceInTheirPublishedSlots) {
    Filled f{};
    // The container, its iterator and its counter answer one another's interface IDs with the same
    // three pointers, IID_IInterface answers the counter, and an ID it does not support answers
    // null from each.
    CitI::IInterface* asContainer = f.container->GetInterface(VnI::IID_IStringContainer);
    CitI::IInterface* asIterator = f.container->GetInterface(VnI::IID_IStringIterator);
    CitI::IInterface* asCounter = f.container->GetInterface(CommonI::IID_IRefCount);
    CitI::IInterface* asBase = f.container->GetInterface(CitI::IID_IInterface);
    EXPECT_EQ(asContainer, f.container.Get());
    EXPECT_EQ(asIterator, f.it.Get());
    EXPECT_EQ(asBase, asCounter) << "CitI::IInterface is the counter object";
    EXPECT_NE(asCounter, asContainer);
    for (CitI::IInterface* from : {asContainer, asIterator, asCounter}) {
        EXPECT_EQ(from->GetInterface(VnI::IID_IStringContainer), asContainer);
        EXPECT_EQ(from->GetInterface(VnI::IID_IStringIterator), asIterator);
        EXPECT_EQ(from->GetInterface(CommonI::IID_IRefCount), asCounter);
        EXPECT_EQ(from->GetInterface(VnI::IID_IProperty), nullptr);
    }
    // Each check pins the listed methods, in the order given, to slots from 3 on; reordering or
    // adding a virtual in an interface breaks it.
    EXPECT_TRUE(VnTest::SlotsFrom(3, &IStringContainer::AddString, &IStringContainer::RemoveString,
                                  &IStringContainer::GetStringIterator,
                                  &IStringContainer::GetNumStrings,
                                  &IStringContainer::ClearStrings));
    EXPECT_TRUE(VnTest::SlotsFrom(3, &IStringIterator::CurrentItem, &IStringIterator::First,
                                  &IStringIterator::Next, &IStringIterator::IsEnd));
    EXPECT_TRUE(VnTest::SlotsFrom(3, &CommonI::IRefCount::AddRef, &CommonI::IRefCount::Release,
                                  &CommonI::IRefCount::GetRefCount));
}

// Dump on a default container issues one message per member, each starting with the member's
// prefix and ending in a newline, all from the container's unit.
TEST(StringContainer, DumpIssuesItsFiveLinesFromItsUnit) {
    VnTest::MessageCapture capture;
    CStringContainer container;
    container.Dump();
    ASSERT_EQ(capture.Messages().size(), 5u);
    // Expected line of each message, paired by index with `members`.
    const int lines[] = {263, 264, 265, 267, 269};
    const char* members[] = {"m_vec", "m_iter", "m_xIRefCount", "m_xIStringContainer",
                             "m_xIStringIterator"};
    EXPECT_TRUE(capture.AllFrom("../s/CStringContainer", "$Revision: 1.3 $"));
    for (size_t i = 0; i < 5; ++i) {
        const Port::Message& m = capture.Messages()[i];
        EXPECT_EQ(m.line, lines[i]);
        const std::string prefix = std::string("CStringContainer::m_pImpl->") + members[i] + " = ";
        EXPECT_EQ(m.text.rfind(prefix, 0), 0u) << m.text;
        EXPECT_EQ(m.text.back(), '\n');
    }
}

// Calling the entry point repeatedly must issue no message; the capture collects everything issued
// while it lives.
TEST(LibraryEntry, InstFactoryEntryCanBeCalledAnyNumberOfTimes) {
    VnTest::MessageCapture capture;
    for (int i = 0; i < 3; ++i) {
        InstFactoryEntry();
    }
    EXPECT_TRUE(capture.Messages().empty());
}
