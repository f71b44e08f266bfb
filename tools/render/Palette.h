//===-- tools/render/Palette.h - a view's colours and selection over a device ---===//
//
// \file
// How a view colours a device and what it selects and highlights on it are the view's,
// not the device's: the floorplan, the package picture and the editor each keep their
// own palette and selection over one device model.
//
//   VnTool::ViewSelection chosen;     // declared after the model whose holders it takes
//   chosen.selection.AddSelectedItem(model->Bank(0), true);
//   VnTool::DevicePalette palette;
//   std::string fill = palette.PinColour(*model->FindPin("C8"));  // "#rrggbb"
//
//===------------------------------------------------------------------------------===//
#pragma once

#include "DeviceModel.h"

#include "CommonI/RefCountPtr.h"
#include "VnI/IProperty.h"
#include "s/HighlightManager.h"
#include "s/SelectionManager.h"

#include <string>

namespace VnTool {

/// Colours from the library's colour manager as "#rrggbb", with a grey in their place
/// where the scheme has none for a role; remembers whether it had to.
class DevicePalette {
public:
    /// A tile's fill by its site type.
    std::string TileColour(const DeviceHolder& tile);
    /// A site type's fill ("SLICE", ...), for legends.
    std::string SiteColour(const char* siteType);
    /// A bank's pin colour.
    std::string BankColour(int bank);
    /// A pin: its highlight colour when highlighted, else its bank's colour.
    std::string PinColour(DeviceHolder& pin);
    /// The colour of selected path `path`.
    std::string PathColour(int path);
    /// Any colour of the library, or `fallback` when it is null or invalid.
    std::string Of(const CommonI::RefCountPtr<VnI::IColorProperty>& colour, const char* fallback);
    /// Whether some role had no colour in the scheme.
    bool UsedFallback() const { return m_usedFallback; }

private:
    bool m_usedFallback = false;
};

/// A view's selection and highlighted pins. The managers hold plain pointers to the
/// holders they take and clear their flags when they die: declare the selection after the
/// device model and any other holders they may hold, so that they go first.
struct ViewSelection {
    Vn::Eng::SelectionManager selection;
    Vn::Eng::HighlightManager highlight;
};

} // namespace VnTool
