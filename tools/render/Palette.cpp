//===-- tools/render/Palette.cpp - a device's colours from the colour scheme ---===//
#include "Palette.h"

#include "PropertyText.h"

#include "VnI/IDeviceResource.h"
#include "s/ColorManager.h"

namespace VnTool {

template <class T> using Ptr = CommonI::RefCountPtr<T>;

// Returns `fallback` when the scheme gives no colour or an invalid one, and sets the flag; nothing
// clears it, so UsedFallback stays true for this palette once any role has fallen back.
std::string DevicePalette::Of(const Ptr<VnI::IColorProperty>& colour, const char* fallback) {
    if (!colour || !colour->IsValid()) {
        m_usedFallback = true;
        return fallback;
    }
    return HexColour(colour);
}

// Both tile and site fills share the same grey fallback, so a site type missing from the scheme
// looks like any other missing one.
std::string DevicePalette::TileColour(const DeviceHolder& tile) {
    return Of(Vn::Eng::ColorManager::GetTileSiteColor(tile.GetSiteType()), "#d0d0d0");
}

std::string DevicePalette::SiteColour(const char* siteType) {
    return Of(Vn::Eng::ColorManager::GetTileSiteColor(siteType), "#d0d0d0");
}

std::string DevicePalette::BankColour(int bank) {
    return Of(Vn::Eng::ColorManager::GetIOBankColor(bank, false), "#808080");
}

// The highlight colour takes precedence; only an unhighlighted pin falls back to the bank colour
// of its integer "Bank" property.
std::string DevicePalette::PinColour(DeviceHolder& pin) {
    VnI::IDeviceResource* resource = pin.AsResource();
    if (resource->IsHighlighted()) {
        return Of(resource->GetHighlightColor(), "#ff0000");
    }
    return BankColour(pin.IntOf("Bank"));
}

std::string DevicePalette::PathColour(int path) {
    return Of(Vn::Eng::ColorManager::GetSelectedPathColor(path), "#ff0000");
}

} // namespace VnTool
