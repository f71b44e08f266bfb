//===-- tests/support/LibraryObjects.h - the small pieces most library tests build on ---===//
//
// A reference count read through the counter interface, an int property, a list walked
// whole, and the smallest concrete holders: each test file used to keep its own copy.
//
//===------------------------------------------------------------------------------===//
#pragma once

#include "CommonI/IRefCount.h"
#include "CommonI/RefCountPtr.h"
#include "VnI/IProperty.h"
#include "VnI/IPropertyHolder.h"
#include "s/PropertyFactory.h"
#include "s/PropertyHolder.h"
#include "s/PropertyNameList.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace VnTest {

/// The object's reference count, as its counter interface reports it.
inline int CountOf(CitI::IInterface* object) {
    int count = -1;
    static_cast<CommonI::IRefCount*>(object->GetInterface(CommonI::IID_IRefCount))
        ->GetRefCount(count);
    return count;
}

/// A counted object's identity: each id of own, and IInterface, leads to self whether asked
/// of self or of its counter, a sub-object apart from self that answers itself; each id of
/// foreign leads nowhere.
inline void ExpectCountedIdentity(CitI::IInterface* self, std::initializer_list<Port::XUID> own,
                                  std::initializer_list<Port::XUID> foreign) {
    CitI::IInterface* counter = self->GetInterface(CommonI::IID_IRefCount);
    ASSERT_NE(counter, nullptr);
    EXPECT_NE(static_cast<void*>(counter), static_cast<void*>(self));
    for (CitI::IInterface* from : {self, counter}) {
        EXPECT_EQ(from->GetInterface(CommonI::IID_IRefCount), counter);
        EXPECT_EQ(from->GetInterface(CitI::IID_IInterface), self);
        for (const Port::XUID& id : own) {
            EXPECT_EQ(from->GetInterface(id), self);
        }
        for (const Port::XUID& id : foreign) {
            EXPECT_EQ(from->GetInterface(id), nullptr);
        }
    }
}

/// A new int property, counted once by the pointer returned.
inline CommonI::RefCountPtr<VnI::IProperty> Int(int value, bool visible = true) {
    return CommonI::RefCountPtr<VnI::IProperty>::Adopt(
        Vn::Eng::PropertyFactory::CreateIntProperty(value, visible));
}

/// Every item of a list iterator from First to its end; a missing iterator is a failure.
template <class Iterator>
auto Walk(const CommonI::RefCountPtr<Iterator>& it) -> std::vector<decltype(it->CurrentItem())> {
    std::vector<decltype(it->CurrentItem())> items;
    if (!it) {
        ADD_FAILURE() << "no iterator where one was expected";
        return items;
    }
    for (it->First(); !it->IsEnd(); it->Next()) {
        items.push_back(it->CurrentItem());
    }
    return items;
}

/// The smallest concrete holder: a name and no schema.
class NamedHolder final : public Vn::Eng::PropertyHolder {
public:
    explicit NamedHolder(std::string name = {}) : m_name(std::move(name)) {}
    Port::StringBase<char> GetName() override { return Port::StringBase<char>(m_name); }
    VnI::IPropertyNameList* GetPropertyNames() override { return nullptr; }
    int GetType() const override { return 3; }

private:
    std::string m_name;
};

/// A holder of type 2 on a schema the caller keeps.
class SchemaHolder final : public Vn::Eng::PropertyHolder {
public:
    explicit SchemaHolder(Vn::Eng::PropertyNameList& schema)
        : m_names(static_cast<VnI::IPropertyNameList*>(
              schema.GetInterface(VnI::IID_IPropertyNameList))) {}
    Port::StringBase<char> GetName() override { return {}; }
    VnI::IPropertyNameList* GetPropertyNames() override { return m_names; }
    int GetType() const override { return 2; }

private:
    VnI::IPropertyNameList* m_names;
};

} // namespace VnTest
