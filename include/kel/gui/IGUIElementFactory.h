#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/gui/EGUIElementTypes.h"

namespace kel::gui
{

class IGUIElement;

/// Builds GUI elements by type or type name; GUI files recreate their elements through the registered
/// factories, the newest asked first.
class IGUIElementFactory : public virtual IReferenceCounted
{
public:
    /// The new element, held by its parent (the root when `parent` is null), or null when this factory does
    /// not build the type. The caller gets no reference. Memory that runs out throws `std::bad_alloc`, with
    /// nothing attached, as the environment's add calls do.
    virtual IGUIElement* addGUIElement(EGUIElementType type, IGUIElement* parent = nullptr) = 0;
    /// As the type form, for an exact, case-sensitive type name.
    virtual IGUIElement* addGUIElement(const c8* typeName, IGUIElement* parent = nullptr) = 0;
    /// How many types this factory knows.
    virtual s32 getCreatableTypeCount() const = 0;
    /// The type of entry `index`.
    virtual EGUIElementType getCreatableType(s32 index) const = 0;
    /// The type name of entry `index`, or null.
    virtual const c8* getCreatableTypeName(s32 index) const = 0;
    /// The name of `type` when this factory knows it, else null.
    virtual const c8* getTypeName(EGUIElementType type) const = 0;
};

} // namespace kel::gui
