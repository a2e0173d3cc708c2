#pragma once

#include "kel/gui/EGUIElementTypes.h"

namespace kel::gui
{

class IGUIElement;
class IGUIEnvironment;

/// Builds one standard element with the factory's fixed defaults under `parent` (never null) and returns it,
/// held by the parent.
using GUIElementMaker = IGUIElement* (*)(IGUIEnvironment& environment, IGUIElement* parent);

/// The maker of each standard type, indexed by `EGUIElementType`; null where the type builds nothing.
GUIElementMaker guiElementMaker(EGUIElementType type);

} // namespace kel::gui
