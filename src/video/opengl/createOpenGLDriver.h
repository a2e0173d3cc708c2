#pragma once

#include "kel/device/SDeviceCreationParameters.h"

namespace kel
{
class CSDLDevice;
namespace io
{
class IFileSystem;
} // namespace io
} // namespace kel

namespace kel::video
{

class IVideoDriver;

/// The OpenGL driver on the window's current context; one reference for the caller, never null. `device` (not
/// owned) presents its frames.
IVideoDriver* createOpenGLDriver(const SDeviceCreationParameters& parameters, io::IFileSystem* fileSystem,
                                 CSDLDevice* device);

} // namespace kel::video
