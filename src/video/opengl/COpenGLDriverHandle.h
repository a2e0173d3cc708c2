#pragma once

#include "core/COwnerHandle.h"

namespace kel::video
{

class COpenGLDriver;

/// What the textures and shader renderers of the OpenGL driver hold of it: the driver while it and its GL
/// context are there, null from the moment either goes. An object whose driver is gone calls neither the driver
/// nor the GL again; its GL objects go with the context.
using COpenGLDriverHandle = core::COwnerHandle<COpenGLDriver>;

} // namespace kel::video
