#pragma once

#include "kel/gui/IGUIElementFactory.h"

namespace kel::gui
{

class IGUIEnvironment;

/// Builds every standard element type through the environment's add calls with fixed defaults; the
/// element's real settings come from the attributes read into it afterwards.
class CDefaultGUIElementFactory : public IGUIElementFactory
{
public:
    /// The environment owns the factory and is not held; it calls `forgetEnvironment` as it goes.
    explicit CDefaultGUIElementFactory(IGUIEnvironment* environment) : environment_(environment) {}

    /// From now on the factory builds nothing: a factory kept past its environment makes no element.
    void forgetEnvironment() { environment_ = nullptr; }

    IGUIElement* addGUIElement(EGUIElementType type, IGUIElement* parent = nullptr) override;
    IGUIElement* addGUIElement(const c8* typeName, IGUIElement* parent = nullptr) override;
    s32 getCreatableTypeCount() const override;
    EGUIElementType getCreatableType(s32 index) const override;
    const c8* getCreatableTypeName(s32 index) const override;
    const c8* getTypeName(EGUIElementType type) const override;

    /// The type of an exact type name; `GUI_ELEMENT_ELEMENT` when the name is unknown.
    static EGUIElementType getTypeFromName(const c8* name);

private:
    IGUIEnvironment* environment_;
};

} // namespace kel::gui
