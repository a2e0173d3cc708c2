#pragma once

#include "kel/gui/EGUIElementTypes.h"
#include "kel/gui/IGUIBitmapFont.h"
#include "kel/gui/IGUIElement.h"
#include "kel/gui/IGUIElementFactory.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUIImageList.h"
#include "kel/gui/IGUISkin.h"
#include "kel/gui/IGUISpriteBank.h"
