#pragma once

#include "kel/gui/IGUIElement.h"
#include "kel/gui/IGUIEnvironment.h"

namespace kel::video
{
class IVideoDriver;
} // namespace kel::video

namespace kel::gui
{

// What elements ask of their environment most often; each answers null or false once the environment is gone,
// so an element kept past it draws nothing and takes no focus.

/// The skin of the element's environment; null when it has none or is gone.
inline IGUISkin* skinOf(const IGUIElement& element)
{
    IGUIEnvironment* environment = element.getEnvironment();
    return environment ? environment->getSkin() : nullptr;
}

/// The driver of the element's environment; null when it has none or is gone.
inline video::IVideoDriver* driverOf(const IGUIElement& element)
{
    IGUIEnvironment* environment = element.getEnvironment();
    return environment ? environment->getVideoDriver() : nullptr;
}

/// The root element of the element's environment; null when it is gone.
inline IGUIElement* rootOf(const IGUIElement& element)
{
    IGUIEnvironment* environment = element.getEnvironment();
    return environment ? environment->getRootGUIElement() : nullptr;
}

/// The focused element of the element's environment; null when none or when it is gone.
inline IGUIElement* focusOf(const IGUIElement& element)
{
    IGUIEnvironment* environment = element.getEnvironment();
    return environment ? environment->getFocus() : nullptr;
}

/// True when the element's environment is there and gives the element the focus.
inline bool hasFocus(const IGUIElement& element)
{
    const IGUIEnvironment* environment = element.getEnvironment();
    return environment && environment->hasFocus(&element);
}

/// Moves the focus of the element's environment to `target`; false, as a refusal, when the environment is gone.
inline bool setFocus(const IGUIElement& element, IGUIElement* target)
{
    IGUIEnvironment* environment = element.getEnvironment();
    return environment && environment->setFocus(target);
}

/// Takes the focus from `element` in its environment; false when it did not have it or the environment is gone.
inline bool removeFocus(IGUIElement& element)
{
    IGUIEnvironment* environment = element.getEnvironment();
    return environment && environment->removeFocus(&element);
}

} // namespace kel::gui
