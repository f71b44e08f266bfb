//===-- tests/DeviceResourceTest.cpp - resources and generic holders keep type, flags, slots -===//
#include "LibraryObjects.h"
#include "MessageCapture.h"
#include "Slots.h"

#include "s/DeviceResource.h"
#include "s/GenericDataModel.h"
#include "s/GenericPropertyHolder.h"
#include "s/PropertyFactory.h"
#include "s/PropertyNameList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using CommonI::RefCountPtr;
using Port::StringBase;
using Vn::Eng::DeviceResource;
using Vn::Eng::GenericPropertyHolder;
using VnI::IDeviceResource;
using VnI::IProperty;

namespace {

using VnTest::Int;

// A concrete resource as the host writes one.
class Pad final : public DeviceResource {
public:
    StringBase<char> GetName() override { return "AB12"; }
    VnI::IPropertyNameList* GetPropertyNames() override { return nullptr; }
    StringBase<char> GetTileName() const override { return "IOB_X0Y12"; }
    // Fills both out-parameters and returns 1; the first test presets them to -1 so that a written
    // value shows, and reads the 1 back through the interface object.
    std::int64_t GetLocation(int& x, int& y) const override {
        x = 0;
        y = 12;
        return 1;
    }
    StringBase<char> GetSiteType() const override { return "IOB"; }
};

} // namespace

// Hosts file and compare holders by these numbers; a renumbering breaks every host.
static_assert(VnI::DEVICE_RESOURCE_HOLDER_TYPE == 7 && VnI::GENERIC_HOLDER_TYPE == 11);

// A Pad starts with both flags false, and Dump writes nothing that MessageCapture collects. The
// flag is one state shared by the holder and its interface object: a set through either side is
// read back through the other, and both setters return 1.
TEST(DeviceResource, IsAHolderOfTypeSevenWhoseInterfaceForwardsItsOperationsAndFlag) {
    VnTest::MessageCapture capture;
    Pad pad;
    VnI::IPropertyHolder* holder = &pad;
    EXPECT_EQ(holder->GetType(), VnI::DEVICE_RESOURCE_HOLDER_TYPE);
    EXPECT_FALSE(pad.IsHighlighted());
    EXPECT_FALSE(pad.IsSelected());
    pad.Dump();
    EXPECT_TRUE(capture.Messages().empty()) << "a resource dumps nothing";

    // The device-resource interface is a separate object from the holder; the next test checks
    // that the two pointers differ.
    auto* resource = static_cast<IDeviceResource*>(pad.GetInterface(VnI::IID_IDeviceResource));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(pad.SetHighlighted(true), 1);
    EXPECT_TRUE(resource->IsHighlighted());
    EXPECT_EQ(resource->SetHighlighted(false), 1);
    EXPECT_FALSE(pad.IsHighlighted());
    // Pad does not override GetHighlightColor, so this null is what DeviceResource itself answers.
    EXPECT_EQ(resource->GetHighlightColor(), nullptr);
    EXPECT_EQ(resource->GetTileName(), StringBase<char>("IOB_X0Y12"));
    EXPECT_EQ(resource->GetSiteType(), StringBase<char>("IOB"));
    int x = -1, y = -1;
    EXPECT_EQ(resource->GetLocation(x, y), 1);
    // Only y is checked; x is written as 0 by Pad.
    EXPECT_EQ(y, 12);
}

// The resource answers two pointers: the property-holder part and a distinct interface object.
// IID_IInterface resolves to the interface object, not to the holder. The loop shows that both
// sides answer every identifier alike, so a caller may query from either one and get the same
// pointers back. Reference counting and the data-model interface are not offered.
TEST(DeviceResource, AnswersTheHolderAndItsInterfaceObject) {
    Pad pad;
    CitI::IInterface* holder = static_cast<VnI::IPropertyHolder*>(&pad);
    CitI::IInterface* object = pad.GetInterface(VnI::IID_IDeviceResource);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object, holder);
    EXPECT_EQ(pad.GetInterface(CitI::IID_IInterface), object);
    EXPECT_EQ(pad.GetInterface(VnI::IID_IPropertyHolder), holder);
    for (CitI::IInterface* from : {holder, object}) {
        EXPECT_EQ(from->GetInterface(VnI::IID_IPropertyHolder), holder);
        EXPECT_EQ(from->GetInterface(VnI::IID_IDeviceResource), object);
        EXPECT_EQ(from->GetInterface(CitI::IID_IInterface), object);
        EXPECT_EQ(from->GetInterface(CommonI::IID_IRefCount), nullptr);
        EXPECT_EQ(from->GetInterface(VnI::IID_IDataModel), nullptr);
    }
}

// Each SlotsFrom call takes a starting number and members in a fixed order. Moving, inserting or
// removing a virtual among these declarations makes the check fail. The ShortAdd cast picks the
// AddProperty that takes only a name and a property.
TEST(DeviceResource, SlotOrdersAreTheContract) {
    using VnTest::SlotOf;
    using ShortAdd =
        std::int64_t (DeviceResource::*)(const StringBase<char>&, const RefCountPtr<IProperty>&);
    EXPECT_TRUE(VnTest::SlotsFrom(
        15, &DeviceResource::GetType, static_cast<ShortAdd>(&DeviceResource::AddProperty),
        &DeviceResource::GetTileName, &DeviceResource::GetLocation, &DeviceResource::GetSiteType,
        &DeviceResource::IsHighlighted, &DeviceResource::GetHighlightColor,
        &DeviceResource::SetHighlighted));
    EXPECT_TRUE(VnTest::SlotsFrom(3, &IDeviceResource::GetTileName, &IDeviceResource::GetLocation,
                                  &IDeviceResource::GetSiteType, &IDeviceResource::SetHighlighted,
                                  &IDeviceResource::IsHighlighted,
                                  &IDeviceResource::GetHighlightColor));
    EXPECT_TRUE(VnTest::SlotsFrom(3, &VnI::IDataModel::GetPropertyNames,
                                  &VnI::IDataModel::GetTypeName, &VnI::IDataModel::GetNumTypes,
                                  &VnI::IDataModel::GetHolders, &VnI::IDataModel::Find));
}

// Each generic holder owns its own name list, which starts empty and is reachable only through
// GetPropertyNames, not GetInterface. A property's index is its name's position in that holder's
// list. So "Note" is 0 in the first holder and 1 in the second, where "Other" came first, and
// neither list sees the other's names.
TEST(GenericPropertyHolder, IsANamelessHolderOfTypeElevenThatGrowsAListOfItsOwn) {
    GenericPropertyHolder first, second;
    EXPECT_EQ(first.GetType(), VnI::GENERIC_HOLDER_TYPE);
    EXPECT_EQ(first.GetDisplayName(), StringBase<char>());
    EXPECT_EQ(first.GetInterface(VnI::IID_IPropertyNameList), nullptr);
    ASSERT_NE(first.GetPropertyNames(), nullptr);
    EXPECT_EQ(first.GetPropertyNames()->GetNumNames(), 0);
    auto note = Int(4);
    EXPECT_EQ(first.AddProperty("Note", note), 1);
    EXPECT_EQ(first.GetPropertyNames()->GetNumNames(), 1);
    // Contains answers the name's position, 0 here, not a true/false value.
    EXPECT_EQ(first.GetPropertyNames()->Contains("Note"), 0);
    EXPECT_EQ(note->GetIndex(), 0);

    second.AddProperty("Other", Int(1));
    second.AddProperty("Note", Int(2));
    const auto secondNote = second.GetPropertyByName("Note");
    ASSERT_TRUE(secondNote);
    EXPECT_EQ(secondNote->GetIndex(), 1);
    EXPECT_EQ(first.GetPropertyNames()->GetNumNames(), 1);
    EXPECT_NE(first.GetPropertyNames(), second.GetPropertyNames());
}

// Adding 128 distinct names fills positions 0 to 127. A 129th new name returns 0 and neither
// stores a property nor grows the list.
TEST(GenericPropertyHolder, TakesAtMost128Names) {
    GenericPropertyHolder holder;
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(holder.AddProperty(StringBase<char>(("N" + std::to_string(i)).c_str()), Int(i)),
                  1)
            << i;
    }
    EXPECT_EQ(holder.AddProperty("N128", Int(128)), 0);
    EXPECT_EQ(holder.GetNumProperties(), 128);
    EXPECT_EQ(holder.GetPropertyNames()->GetNumNames(), 128) << "the list is left alone";
    const auto last = holder.GetPropertyByName("N127");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->GetIndex(), 127);
    // Names already listed are still replaced at the limit.
    EXPECT_EQ(holder.AddProperty("N127", Int(-1)), 1);
    EXPECT_EQ(last->GetIndex(), -1);
    // A name someone else put at position 128 cannot hold a property either.
    ASSERT_EQ(holder.GetPropertyNames()->AddName("Late", VnI::INT_TYPE, true), 128);
    EXPECT_EQ(holder.AddProperty("Late", Int(0)), 0);
    EXPECT_EQ(holder.GetPropertyByName("Late"), nullptr);
}

// The holder finds or adds a name in one step on its own list; what it stores, and what
// the list learns, must be what any holder's AddProperty gives.
TEST(GenericPropertyHolder, AddsReplacesAndListsAsEveryHolderDoes) {
    GenericPropertyHolder holder;
    VnI::IPropertyNameList* names = holder.GetPropertyNames();
    // A null property returns 0 and adds no name, so the list stays empty.
    EXPECT_EQ(holder.AddProperty("Bank", RefCountPtr<IProperty>()), 0);
    EXPECT_EQ(names->GetNumNames(), 0);

    auto first = Int(1);
    auto second = Int(2);
    ASSERT_EQ(holder.AddProperty("Spare", first, false), 1);
    // Replacing under the same name keeps position 0 and resets the displaced object's index to
    // -1. The name object made by the first add keeps visible set to false.
    ASSERT_EQ(holder.AddProperty("Spare", second, true), 1);
    EXPECT_EQ(first->GetIndex(), -1);
    EXPECT_EQ(second->GetIndex(), 0);
    EXPECT_EQ(holder.GetNumProperties(), 1);
    ASSERT_NE(names->GetPropertyName(0), nullptr);
    EXPECT_FALSE(names->GetPropertyName(0)->IsVisible()) << "visibility is the first add's";
    // Adding the object already stored returns 1 and leaves its index and the count unchanged.
    EXPECT_EQ(holder.AddProperty("Spare", second), 1) << "the same object again";
    EXPECT_EQ(second->GetIndex(), 0);
    EXPECT_EQ(holder.GetNumProperties(), 1);

    // The name created for an enum property takes ENUM_TYPE and copies the property's choice list,
    // so Walk yields both strings in order.
    std::vector<StringBase<char>> standards{"LVCMOS33", "LVDS"};
    ASSERT_EQ(holder.AddProperty("Standard", RefCountPtr<IProperty>::Adopt(
                                                 Vn::Eng::PropertyFactory::CreateEnumProperty(
                                                     standards, "LVDS", true))),
              1);
    VnI::IPropertyName* standard = names->GetPropertyName(1);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetType(), VnI::ENUM_TYPE);
    EXPECT_EQ(VnTest::Walk(standard->GetPossibleValues()), standards);

    // Names added after the list made its name objects go through the same step.
    ASSERT_EQ(holder.AddProperty("Drive", Int(8)), 1);
    // "Drive" lands at position 2, after "Spare" and "Standard", and its name gets the type of the
    // Int property.
    EXPECT_EQ(names->Contains("Drive"), 2);
    ASSERT_NE(names->GetPropertyName(2), nullptr);
    EXPECT_EQ(names->GetPropertyName(2)->GetType(), VnI::INT_TYPE);
    EXPECT_EQ(holder.GetPropertyByName("Drive")->GetIntProperty(), 8);
    EXPECT_EQ(holder.GetNumProperties(), 3);
}

namespace {

// A holder derived from the generic one that files its properties under a shared schema.
class SchemaHolder final : public GenericPropertyHolder {
public:
    // Keeps only a raw pointer to the schema's list interface, so the schema must outlive the
    // holder.
    explicit SchemaHolder(Vn::Eng::PropertyNameList& schema)
        : m_schema(static_cast<VnI::IPropertyNameList*>(
              schema.GetInterface(VnI::IID_IPropertyNameList))) {}
    VnI::IPropertyNameList* GetPropertyNames() override { return m_schema; }

private:
    VnI::IPropertyNameList* m_schema;
};

} // namespace

// AddProperty files names in whatever list the virtual GetPropertyNames returns. Here that is the
// shared schema: "Bank" is already at 0, so "Pin" goes to 1 and gets index 1. The base class's own
// list is never touched.
TEST(GenericPropertyHolder, ADerivedHolderStoresUnderTheListItAnswers) {
    Vn::Eng::PropertyNameList schema;
    schema.AddName("Bank", VnI::INT_TYPE, true);
    SchemaHolder holder(schema);
    ASSERT_EQ(holder.AddProperty("Pin", Int(3)), 1);
    EXPECT_EQ(schema.Contains("Pin"), 1);
    EXPECT_EQ(holder.GetPropertyByName("Pin")->GetIndex(), 1);
    EXPECT_EQ(holder.GenericPropertyHolder::GetPropertyNames()->GetNumNames(), 0);
}

namespace {

// The host supplies the two operations the generic model leaves open.
class OneTypeModel final : public Vn::Eng::GenericDataModel {
public:
    // The only two overrides OneTypeModel adds; every other answer in the next test comes from
    // GenericDataModel.
    int GetNumTypes() const override { return 1; }
    RefCountPtr<VnI::IPropertyHolderItr> GetHolders(int) override { return nullptr; }
};

} // namespace

// For any type number, including -1 and the two holder types, the generic model gives no name
// list, an empty type name and no match from Find.
TEST(GenericDataModel, AnswersEveryQuestionWithAnEmptyResultAndItsDataModelPartOnly) {
    OneTypeModel model;
    for (int type : {-1, 0, VnI::DEVICE_RESOURCE_HOLDER_TYPE, VnI::GENERIC_HOLDER_TYPE}) {
        EXPECT_EQ(model.GetPropertyNames(type), nullptr);
        EXPECT_EQ(model.GetTypeName(type), StringBase<char>());
        EXPECT_EQ(model.Find(type, "Bank", Int(3), VnI::MATCH_ANY), nullptr);
    }
    // Find also gives null for an empty name, a null value and match mode 0.
    EXPECT_EQ(model.Find(VnI::DEVICE_RESOURCE_HOLDER_TYPE, "", nullptr, 0), nullptr);

    // The model's IID_IInterface answer is the same pointer as its data-model part. It offers
    // neither reference counting nor the property-holder interface.
    VnI::IDataModel* part = &model;
    EXPECT_EQ(model.GetInterface(VnI::IID_IDataModel), part);
    EXPECT_EQ(model.GetInterface(CitI::IID_IInterface), part);
    EXPECT_EQ(part->GetInterface(VnI::IID_IDataModel), part);
    EXPECT_EQ(model.GetInterface(CommonI::IID_IRefCount), nullptr);
    EXPECT_EQ(model.GetInterface(VnI::IID_IPropertyHolder), nullptr);
    // Deleting through the interface reaches the whole model.
    VnI::IDataModel* owned = new OneTypeModel();
    delete owned;
}
