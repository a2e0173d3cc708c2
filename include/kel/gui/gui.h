#pragma once

#include "kel/gui/EGUIElementTypes.h"
#include "kel/gui/IGUIElement.h"
#include "kel/gui/IGUIElementFactory.h"
#include "kel/gui/IGUIEnvironment.h"
