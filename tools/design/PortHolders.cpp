//===-- tools/design/PortHolders.cpp - design ports as the library's holders ---===//
#include "PortHolders.h"

#include "CommonI/RefCountPtr.h"
#include "VnI/PropertyType.h"
#include "s/PropertyFactory.h"

#include <unordered_map>

namespace VnTool {

namespace {

using Text = Port::StringBase<char>;

CommonI::RefCountPtr<VnI::IProperty> Adopt(VnI::IProperty* property) {
    return CommonI::RefCountPtr<VnI::IProperty>::Adopt(property);
}

} // namespace

// The lambda captures `pins` by reference and returns a pointer into its node. That pointer stays
// valid while the map lives and that entry is not erased.
PinLookup LookupIn(const std::map<std::string, std::string>& pins) {
    return [&pins](const std::string& port) -> const std::string* {
        auto pin = pins.find(port);
        return pin == pins.end() ? nullptr : &pin->second;
    };
}

// Goes to the base's look-up directly, so reading the name never runs the override or Refresh,
// which itself calls GetName. With no Name property stored, the text is empty.
Text PortHolder::GetName() {
    auto name = PropertyHolder::GetPropertyByName(GetNameTitle());
    return name ? name->GetStringProperty() : Text();
}

// Only the property asked for is recomputed: "Pin" runs Refresh(true, false) and "Bank" runs
// Refresh(false, true). Every other name answers from the stored value.
CommonI::RefCountPtr<VnI::IProperty> PortHolder::GetPropertyByName(const Text& name) {
    const bool pin = name == Text("Pin");
    if (pin || name == Text("Bank")) {
        Refresh(pin, !pin);
    }
    return PropertyHolder::GetPropertyByName(name);
}

// Both Pin and Bank are stored anew before the iterator is made, so a walk over the properties
// sees the plan as it is now, not as it was at an earlier read.
CommonI::RefCountPtr<VnI::IPropertyItr> PortHolder::GetProperties() {
    Refresh(true, true);
    return PropertyHolder::GetProperties();
}

// Each call asks the owner for the port's current pin and bank and adds them under the slot names
// the constructor reserved. For example, a port on a pin the package lacks gets its pin name with
// Bank -1, and a port with no pin gets empty and -1.
void PortHolder::Refresh(bool pin, bool bank) {
    auto [held, heldBank] = m_owner.PinAndBank(GetName().str());
    if (pin) {
        AddProperty("Pin",
                    Adopt(Vn::Eng::PropertyFactory::CreateStringProperty(held.c_str(), true)));
    }
    if (bank) {
        AddProperty("Bank", Adopt(Vn::Eng::PropertyFactory::CreateIntProperty(heldBank, true)));
    }
}

PortHolders::PortHolders(const Design& design, const ChipDb& db, PinLookup pinOf)
    : m_pinOf(std::move(pinOf)) {
    // The pin-to-bank map is filled once here, so every later PinAndBank needs one hash look-up
    // rather than a walk over the package.
    for (const Pin& pin : db.pins) {
        m_bankOfPin.emplace(pin.name, pin.bank);
    }
    m_directions = {Text(PortDirectionName(PortDirection::Input)),
                    Text(PortDirectionName(PortDirection::Output)),
                    Text(PortDirectionName(PortDirection::Inout))};
    m_names.AddName("Name", VnI::STRING_TYPE, true);
    {
        // A throwaway enum property is built only to get its list of possible values for the
        // schema's Direction entry. It is released when this block ends, while m_directions keeps
        // the strings it refers to.
        auto prototype =
            Adopt(Vn::Eng::PropertyFactory::CreateEnumProperty(m_directions, "", true));
        m_names.AddEnumName("Direction", VnI::ENUM_TYPE, prototype->GetPossibleValues(), true);
    }
    m_names.AddName("Bit", VnI::INT_TYPE, true);
    m_names.AddName("Clock", VnI::BOOL_TYPE, true);
    m_names.AddName("Pin", VnI::STRING_TYPE, true);
    m_names.AddName("Bank", VnI::INT_TYPE, true);

    // Each port adds its properties in the same order as the schema above: Name, Direction, Bit,
    // Clock, Pin, Bank.
    for (const DesignPort& port : design.ports) {
        auto holder = std::make_unique<PortHolder>(Names(), *this);
        holder->AddProperty(
            "Name", Adopt(Vn::Eng::PropertyFactory::CreateStringProperty(port.name.c_str(), true)));
        holder->AddProperty("Direction",
                            Adopt(Vn::Eng::PropertyFactory::CreateEnumProperty(
                                m_directions, PortDirectionName(port.direction), true)));
        holder->AddProperty("Bit",
                            Adopt(Vn::Eng::PropertyFactory::CreateIntProperty(port.bit, true)));
        holder->AddProperty("Clock",
                            Adopt(Vn::Eng::PropertyFactory::CreateBoolProperty(port.clock, true)));
        // Filled on each read; stored empty so the slots count from the start.
        holder->AddProperty("Pin", Adopt(Vn::Eng::PropertyFactory::CreateStringProperty("", true)));
        holder->AddProperty("Bank", Adopt(Vn::Eng::PropertyFactory::CreateIntProperty(-1, true)));
        // A netlist names each bit once; should it not, the first keeps the name, as a
        // walk in design order would find it.
        m_byName.emplace(port.name, holder.get());
        m_holders.push_back(std::move(holder));
    }
}

PortHolders::~PortHolders() {
    // The holders refer to the schema; they go first.
    m_holders.clear();
}

VnI::IPropertyNameList* PortHolders::Names() {
    return static_cast<VnI::IPropertyNameList*>(m_names.GetInterface(VnI::IPropertyNameList::kIID));
}

// Returns {"", -1} when the lookup gives no pin, and {pin, -1} when the pin is not in the package.
// Otherwise it returns the pin with its bank.
std::pair<std::string, int> PortHolders::PinAndBank(const std::string& port) const {
    const std::string* pin = m_pinOf(port);
    if (pin == nullptr) {
        return {std::string(), -1};
    }
    auto bank = m_bankOfPin.find(*pin);
    return {*pin, bank != m_bankOfPin.end() ? bank->second : -1};
}

PortHolder* PortHolders::Find(const std::string& name) const {
    auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second;
}

// A new list is built on each call. The pointers in it are owned here and are valid only as long
// as this object lives.
std::list<VnI::IPropertyHolder*> PortHolders::List() const {
    std::list<VnI::IPropertyHolder*> list;
    for (const auto& holder : m_holders) {
        list.push_back(holder.get());
    }
    return list;
}

} // namespace VnTool
