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

/// Tells an OpenGL driver that something still holds past its device that the window's context ends now: the
/// driver frees what it can through the context while it is there, and neither its destruction nor its textures
/// and renderers call the GL afterwards. Nothing for null or a driver of another type.
void endOpenGLContext(IVideoDriver* driver);

/// Tells an OpenGL driver that another window takes its context, which ends now, while its device lives on: the
/// driver keeps its textures for the materials that name them, but calls no GL entry point and presents no frame
/// any more, and refuses what needs the GL with a logged reason. Nothing for null or a driver of another type.
void loseOpenGLContext(IVideoDriver* driver);

} // namespace kel::video
