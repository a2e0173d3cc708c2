/*
 * Makes standard GUI elements from a type or a type name. A name is first turned into a type by a
 * linear search of the name table; the type then selects a maker function, which runs against the
 * environment reached through the handle. A type without a maker, or a handle whose environment is
 * gone, gives null.
 */
#include "CDefaultGUIElementFactory.h"

#include "GUIElementMakers.h"
#include "kel/gui/IGUIEnvironment.h"

#include <cstring>

namespace kel::gui
{

IGUIElement* CDefaultGUIElementFactory::addGUIElement(EGUIElementType type, IGUIElement* parent)
{
    const GUIElementMaker make = guiElementMaker(type);
    IGUIEnvironment* environment = environment_->get();
    if (!make || !environment)
        return nullptr;
    return make(*environment, parent ? parent : environment->getRootGUIElement());
}

IGUIElement* CDefaultGUIElementFactory::addGUIElement(const c8* typeName, IGUIElement* parent)
{
    // A null or unknown name arrives as GUI_ELEMENT_ELEMENT, so the result then depends on whether
    // that type has a maker.
    return addGUIElement(getTypeFromName(typeName), parent);
}

s32 CDefaultGUIElementFactory::getCreatableTypeCount() const { return GUI_ELEMENT_COUNT; }

EGUIElementType CDefaultGUIElementFactory::getCreatableType(s32 index) const
{
    return index >= 0 && index < GUI_ELEMENT_COUNT ? EGUIElementType(index) : GUI_ELEMENT_ELEMENT;
}

const c8* CDefaultGUIElementFactory::getCreatableTypeName(s32 index) const
{
    return index >= 0 && index < GUI_ELEMENT_COUNT ? GUIElementTypeNames[index] : nullptr;
}

const c8* CDefaultGUIElementFactory::getTypeName(EGUIElementType type) const { return getCreatableTypeName(type); }

EGUIElementType CDefaultGUIElementFactory::getTypeFromName(const c8* name)
{
    if (name)
        for (s32 type = 0; type < GUI_ELEMENT_COUNT; ++type)
            if (std::strcmp(GUIElementTypeNames[type], name) == 0)
                return EGUIElementType(type);
    return GUI_ELEMENT_ELEMENT;
}

} // namespace kel::gui
