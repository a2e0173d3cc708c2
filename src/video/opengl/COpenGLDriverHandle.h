#pragma once

#include "kel/core/IReferenceCounted.h"

namespace kel::video
{

class COpenGLDriver;

/// What the textures and shader renderers of the OpenGL driver hold of it, one reference each, so that they can
/// outlive it: the driver while it and its GL context are there, null from the moment either goes. An object
/// whose driver is gone calls neither the driver nor the GL again; its GL objects go with the context.
class COpenGLDriverHandle : public virtual IReferenceCounted
{
public:
    explicit COpenGLDriverHandle(COpenGLDriver* driver) : driver_(driver) {}

    /// The driver, or null once it or its context is gone.
    COpenGLDriver* get() const { return driver_; }
    /// For the driver, when it or its context goes.
    void release() { driver_ = nullptr; }

private:
    COpenGLDriver* driver_;
};

} // namespace kel::video
