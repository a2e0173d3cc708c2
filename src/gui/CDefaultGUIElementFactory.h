#pragma once

#include "core/COwnerHandle.h"
#include "kel/core/RefPtr.h"
#include "kel/gui/IGUIElement.h"
#include "kel/gui/IGUIElementFactory.h"

namespace kel::gui
{

/// Builds every standard element type through the environment's add calls with fixed defaults; the
/// element's real settings come from the attributes read into it afterwards.
class CDefaultGUIElementFactory : public IGUIElementFactory
{
public:
    /// The environment owns the factory and is reached through its handle: a factory kept past its
    /// environment makes no element.
    explicit CDefaultGUIElementFactory(CGUIEnvironmentHandle* environment) : environment_(environment) {}

    IGUIElement* addGUIElement(EGUIElementType type, IGUIElement* parent = nullptr) override;
    IGUIElement* addGUIElement(const c8* typeName, IGUIElement* parent = nullptr) override;
    s32 getCreatableTypeCount() const override;
    EGUIElementType getCreatableType(s32 index) const override;
    const c8* getCreatableTypeName(s32 index) const override;
    const c8* getTypeName(EGUIElementType type) const override;

    /// The type of an exact type name; `GUI_ELEMENT_ELEMENT` when the name is unknown.
    static EGUIElementType getTypeFromName(const c8* name);

private:
    RefPtr<CGUIEnvironmentHandle> environment_;
};

} // namespace kel::gui
