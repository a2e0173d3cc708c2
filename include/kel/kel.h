#pragma once

// The whole public interface of the engine. Each folder has one header that includes all of its own.
#include "kel/core/core.h"
#if __has_include("kel/io/io.h")
#include "kel/io/io.h"
#endif
#if __has_include("kel/video/video.h")
#include "kel/video/video.h"
#endif
#if __has_include("kel/gui/gui.h")
#include "kel/gui/gui.h"
#endif
#if __has_include("kel/scene/scene.h")
#include "kel/scene/scene.h"
#endif
#if __has_include("kel/device/device.h")
#include "kel/device/device.h"
#endif
