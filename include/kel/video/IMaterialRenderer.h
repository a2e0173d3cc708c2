#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/video/SVertex.h"

namespace kel::video
{

class IMaterialRendererServices;
struct SMaterial;

/// Draws one material type: the driver hands it every material of its type before drawing. The defaults are
/// those of a renderer that changes nothing.
class IMaterialRenderer : public virtual IReferenceCounted
{
public:
    /// Called when a material of this type becomes current; `lastMaterial` is the one before it, and
    /// `resetAllRenderStates` asks for every state to be set, changed or not.
    virtual void onSetMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderStates,
                               IMaterialRendererServices* services)
    {
        (void)material;
        (void)lastMaterial;
        (void)resetAllRenderStates;
        (void)services;
    }
    /// Called before each draw with the material current; false when the renderer cannot draw this vertex type.
    virtual bool onRender(IMaterialRendererServices* services, EVertexType vertexType)
    {
        (void)services;
        (void)vertexType;
        return true;
    }
    /// Called when a material of another type replaces this one.
    virtual void onUnsetMaterial() {}
    /// True when the type draws with blending: its nodes go into the transparent pass.
    virtual bool isTransparent() const { return false; }
    /// 0 when the renderer can draw on this driver; other values say how much of it is missing.
    virtual s32 getRenderCapability() const { return 0; }
};

} // namespace kel::video
