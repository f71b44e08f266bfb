//===-- tools/design/PortHolders.h - design ports as the library's holders ---===//
//
// \file
// The editor searches, selects and lists ports with the same library classes it uses
// for pins, so each port bit becomes a property holder of its own type with one shared
// schema: Name, Direction, Bit, Clock, Pin, Bank. Pin and Bank are not kept here: each
// read asks the caller's plan, so the constraint lines stay the one place an assignment
// lives and no edit has to remember to tell the holders. Empty and -1 while a port has no
// pin; a pin the package lacks keeps its name with Bank -1.
//
//   auto pins = VnTool::PcfPinOfPort(pcf);   // or the editor's plan, kept as it changes
//   VnTool::PortHolders ports(design, db, VnTool::LookupIn(pins));
//   std::list<VnI::IPropertyHolder*> all = ports.List();
//
// Holders are not counted: this object owns them, and they die with it. A host that
// selected or highlighted one takes it out of its managers first.
//
//===------------------------------------------------------------------------------===//
#pragma once

#include "ChipDb.h"
#include "Pcf.h"
#include "YosysPorts.h"

#include "VnI/IPropertyHolder.h"
#include "s/PropertyHolder.h"
#include "s/PropertyNameList.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace VnTool {

/// The holder type of a design port; 7 is the device resources'.
inline constexpr int kPortHolderType = 8;

/// The pin a port holds now, or null when no line gives it one. Asked on every read of a
/// port's Pin or Bank; the answer need only live until the call returns.
using PinLookup = std::function<const std::string*(const std::string& port)>;

/// A look-up in `pins` (port -> pin), which must outlive the holders that use it.
PinLookup LookupIn(const std::map<std::string, std::string>& pins);

class PortHolders;

class PortHolder : public Vn::Eng::PropertyHolder {
public:
    PortHolder(VnI::IPropertyNameList* names, const PortHolders& owner)
        : m_names(names), m_owner(owner) {}
    /// The Name property's text.
    Port::StringBase<char> GetName() override;
    /// Pin and Bank as the plan has them now; the rest as stored.
    CommonI::RefCountPtr<VnI::IProperty>
    GetPropertyByName(const Port::StringBase<char>& name) override;
    /// Every property, Pin and Bank as the plan has them now.
    CommonI::RefCountPtr<VnI::IPropertyItr> GetProperties() override;
    /// The schema shared by every port, borrowed.
    VnI::IPropertyNameList* GetPropertyNames() override { return m_names; }
    /// kPortHolderType.
    int GetType() const override { return kPortHolderType; }

private:
    // Stores Pin, Bank or both from the plan, so the base's look-ups and iterator answer
    // them.
    void Refresh(bool pin, bool bank);

    VnI::IPropertyNameList* m_names;
    const PortHolders& m_owner;
};

class PortHolders {
public:
    /// One holder per port bit of `design`, in design order; Pin and Bank come from
    /// `pinOf` on each read, the bank from `db`'s package.
    PortHolders(const Design& design, const ChipDb& db, PinLookup pinOf);
    ~PortHolders();
    PortHolders(const PortHolders&) = delete;
    PortHolders& operator=(const PortHolders&) = delete;

    /// The pin `port` holds now (empty without one) and its bank (-1 when the package
    /// lacks the pin).
    std::pair<std::string, int> PinAndBank(const std::string& port) const;

    /// The holder of the port of that name, or null.
    PortHolder* Find(const std::string& name) const;
    /// Every holder in design order, as the library's iterators take them.
    std::list<VnI::IPropertyHolder*> List() const;
    /// The shared schema.
    VnI::IPropertyNameList* Names();
    std::size_t Size() const { return m_holders.size(); }

private:
    PinLookup m_pinOf;
    std::unordered_map<std::string, int> m_bankOfPin;
    // The direction choices outlive every property that refers to them.
    std::vector<Port::StringBase<char>> m_directions;
    Vn::Eng::PropertyNameList m_names;
    std::vector<std::unique_ptr<PortHolder>> m_holders;
    // By name, so that a plan of many ports looks each up in constant time.
    std::unordered_map<std::string, PortHolder*> m_byName;
};

} // namespace VnTool
