#pragma once

#include "kel/core/IReferenceCounted.h"

namespace kel::video
{

class IMaterialRendererServices;
struct SMaterial;

/// An application's hook into a shader material: sets the program constants before each draw.
class IShaderConstantCallback : public virtual IReferenceCounted
{
public:
    /// Called when a material of the shader's type becomes current.
    virtual void onSetMaterial(const SMaterial& material) { (void)material; }
    /// Called before each draw; sets the constants through `services`. `userData` is the value given when the
    /// shader material was added.
    virtual void onSetConstants(IMaterialRendererServices* services, s32 userData) = 0;
};

} // namespace kel::video
