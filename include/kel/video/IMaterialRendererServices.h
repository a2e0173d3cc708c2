#pragma once

#include "kel/core/types.h"

namespace kel::video
{

class IVideoDriver;
struct SMaterial;

/// What a driver offers the material renderers and shader callbacks while a material is set.
class IMaterialRendererServices
{
public:
    virtual ~IMaterialRendererServices() = default;

    /// Applies the fixed render states of `material`, changing only what differs from `lastMaterial` unless
    /// `resetAllRenderStates`.
    virtual void setBasicRenderStates(const SMaterial& material, const SMaterial& lastMaterial,
                                      bool resetAllRenderStates) = 0;

    /// Sets a named constant of the current high-level vertex program; false when the program has none of that
    /// name, or the services hold no such program.
    virtual bool setVertexShaderConstant(const c8* name, const f32* floats, u32 count) = 0;
    virtual bool setVertexShaderConstant(const c8* name, const bool* bools, u32 count) = 0;
    virtual bool setVertexShaderConstant(const c8* name, const s32* ints, u32 count) = 0;
    /// Sets `constantCount` registers of four floats each from `startRegister` on in the current assembly
    /// vertex program.
    virtual void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount = 1) = 0;

    /// Sets a named constant of the current high-level pixel program; false when the program has none of that
    /// name, or the services hold no such program.
    virtual bool setPixelShaderConstant(const c8* name, const f32* floats, u32 count) = 0;
    virtual bool setPixelShaderConstant(const c8* name, const bool* bools, u32 count) = 0;
    virtual bool setPixelShaderConstant(const c8* name, const s32* ints, u32 count) = 0;
    /// Sets `constantCount` registers of four floats each from `startRegister` on in the current assembly pixel
    /// program.
    virtual void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount = 1) = 0;

    /// The driver these services belong to; no reference for the caller.
    virtual IVideoDriver* getVideoDriver() = 0;
};

} // namespace kel::video
