#include "GUIElementMakers.h"

#include <array>

namespace kel::gui
{

namespace
{

// One row per type name; each control fills its own row with its add call and the factory's defaults.
// "element" and "root" stay empty: they are never built by type name. Dialogs are built not modal (a file's
// own "modalScreen" element restores modality), and a context menu without taking the focus, so that
// loading one does not close another.
constexpr std::array<GUIElementMaker, GUI_ELEMENT_COUNT> Makers{};

} // namespace

GUIElementMaker guiElementMaker(EGUIElementType type)
{
    return type >= 0 && type < GUI_ELEMENT_COUNT ? Makers[type] : nullptr;
}

} // namespace kel::gui
