/*
 * Draws scenes in software by choosing one triangle renderer for the current material and texture
 * and keeping it supplied with a target image and a viewport. The constructor builds the depth
 * buffer first, then the renderers that use it, and then selects the back buffer as surface. A new
 * material or texture leads to a fresh choice of renderer. A new target goes through
 * setRenderSurface, which resizes the depth buffer and comes back to setViewPort here, where the
 * current renderer learns of the change. Textures of other drivers are refused with a logged
 * error.
 */
#include "video/software/CSoftwareDriver.h"

#include "core/LoadBoundary.h"
#include "kel/core/Logging.h"
#include "kel/io/IAttributes.h"
#include "video/TextureForLoad.h"

namespace kel::video
{
namespace
{

constexpr const c8* ForeignTextureMessage = "Fatal Error: Tried to set a texture not owned by this driver.";

/// The texture as this driver's own, or null for a texture of another driver.
CSoftwareTexture* ownTexture(const ITexture* texture)
{
    // Null comes back for no texture as well as for a foreign one, so callers that treat the two
    // differently also test their argument.
    if (!texture || texture->getDriverType() != DRIVER_SOFTWARE)
        return nullptr;
    return dynamic_cast<CSoftwareTexture*>(const_cast<ITexture*>(texture));
}

} // namespace

// The order matters: the renderers take the depth buffer's pointer, and setRenderSurface resizes
// that buffer. No renderer is current while setRenderSurface runs, which is why setViewPort tests
// for one; selectTriangleRenderer then hands the finished surface and viewport to the first.
CSoftwareDriver::CSoftwareDriver(const core::dimension2d<u32>& windowSize, io::IFileSystem* fileSystem,
                                 IImagePresenter* presenter)
    : CSoftwareDriverBase(fileSystem, windowSize, presenter, A1R5G5B5)
{
    zBuffer_ = adopt(createSoftwareZBuffer(backBuffer_->getDimension()));

    attributes_->setInt("MaxTextures", 1);
    attributes_->setInt("MaxIndices", 0x10000);
    attributes_->setInt("MaxTextureSize", 1024);
    attributes_->setInt("Version", 1);

    ISoftwareZBuffer* z = zBuffer_.get();
    renderers_[RENDERER_FLAT] = adopt(createRendererFlat(z));
    renderers_[RENDERER_FLAT_WIRE] = adopt(createRendererFlatWire(z));
    renderers_[RENDERER_GOURAUD] = adopt(createRendererGouraud(z));
    renderers_[RENDERER_GOURAUD_WIRE] = adopt(createRendererGouraudWire(z));
    renderers_[RENDERER_TEXTURE_FLAT] = adopt(createRendererTextureFlat(z));
    renderers_[RENDERER_TEXTURE_FLAT_WIRE] = adopt(createRendererTextureFlatWire(z));
    renderers_[RENDERER_TEXTURE_GOURAUD] = adopt(createRendererTextureGouraud(z));
    renderers_[RENDERER_TEXTURE_GOURAUD_WIRE] = adopt(createRendererTextureGouraudWire(z));
    renderers_[RENDERER_TEXTURE_GOURAUD_NO_Z] = adopt(createRendererTextureGouraudNoZ());
    renderers_[RENDERER_TEXTURE_GOURAUD_ADD] = adopt(createRendererTextureGouraudAdd(z));

    setRenderSurface(backBuffer_.get());
    selectTriangleRenderer();
}

// Both conditions must hold: the feature is one of these two, and it has not been switched off.
bool CSoftwareDriver::queryFeature(EVideoDriverFeature feature) const
{
    return (feature == FEATURE_RENDER_TO_TARGET || feature == FEATURE_TEXTURE_NON_SQUARE) && isFeatureEnabled(feature);
}

void CSoftwareDriver::setTransform(ETransformationState state, const core::matrix4& matrix)
{
    if (state < TRANSFORM_COUNT)
        transforms_[state] = matrix;
}

const core::matrix4& CSoftwareDriver::getTransform(ETransformationState state) const
{
    // A state out of range answers with the view matrix, since a reference has to refer to
    // something.
    return transforms_[state < TRANSFORM_COUNT ? state : TRANSFORM_VIEW];
}

void CSoftwareDriver::setMaterial(const SMaterial& material)
{
    // The caller may pass the driver's own material back, which then needs no copy.
    if (&material != &material_)
        material_ = material;
    // The override goes in before the texture is read, so that a texture it replaces is the one
    // bound.
    overrideMaterial_.apply(material_);
    setCurrentTexture(material_.TextureLayer[0].Texture);
    setTransform(TRANSFORM_TEXTURE_0, material.TextureLayer[0].getTextureMatrix());
}

// Null unbinds the texture and selects an untextured renderer. After a foreign texture the former
// texture and renderer stay current.
bool CSoftwareDriver::setCurrentTexture(ITexture* texture)
{
    CSoftwareTexture* own = ownTexture(texture);
    if (texture && !own)
    {
        Logging::log(ForeignTextureMessage, LOG_ERROR);
        return false;
    }
    currentTexture_ = own;
    selectTriangleRenderer();
    return true;
}

// Picks the renderer by texture first, then shading, wireframe, transparency and depth, so a
// wireframe material is drawn as wires even when it is transparent. Adding `wire` relies on each
// wire renderer following its solid one in ERenderer: untextured Gouraud is 2, and with wireframe
// 2 + 1 = 3, RENDERER_GOURAUD_WIRE. The choice without depth needs both the depth test and depth
// writing to be off.
void CSoftwareDriver::selectTriangleRenderer()
{
    const u32 wire = material_.Wireframe ? 1 : 0;
    u32 index = 0;
    if (!currentTexture_)
        index = (material_.GouraudShading ? RENDERER_GOURAUD : RENDERER_FLAT) + wire;
    else if (!material_.GouraudShading)
        index = RENDERER_TEXTURE_FLAT + wire;
    else if (material_.Wireframe)
        index = RENDERER_TEXTURE_GOURAUD_WIRE;
    else if (material_.MaterialType == MATERIAL_TRANSPARENT_ADD ||
             material_.MaterialType == MATERIAL_TRANSPARENT_ALPHA_CHANNEL ||
             material_.MaterialType == MATERIAL_TRANSPARENT_VERTEX_ALPHA)
        index = RENDERER_TEXTURE_GOURAUD_ADD;
    else if (material_.ZBuffer != 0 || material_.ZWriteEnable)
        index = RENDERER_TEXTURE_GOURAUD;
    else
        index = RENDERER_TEXTURE_GOURAUD_NO_Z;

    // Each renderer is told culling, texture and target anew on every selection, because the one
    // chosen may have last been used with other settings.
    currentRenderer_ = renderers_[index].get();
    currentRenderer_->setBackfaceCulling(material_.BackfaceCulling);
    currentRenderer_->setTexture(currentTexture_ ? currentTexture_->getTexture() : nullptr);
    currentRenderer_->setRenderTarget(renderSurface_.get(), viewPort_);
}

// The requested format is ignored: a target has the back buffer's A1R5G5B5. The returned pointer
// carries no reference for the caller.
ITexture* CSoftwareDriver::addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
                                                  EColorFormat)
{
    auto image = adopt(createImage(A1R5G5B5, size));
    // A target without its pixels would draw into nothing.
    requirePixels(*image, size);
    auto texture = makeRef<CSoftwareTexture>(image.get(), name, true);
    addTexture(texture.get());
    return texture.get();
}

// Null returns to the back buffer. A foreign texture changes nothing and gives false.
bool CSoftwareDriver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color)
{
    CSoftwareTexture* own = ownTexture(texture);
    if (texture && !own)
    {
        Logging::log(ForeignTextureMessage, LOG_ERROR);
        return false;
    }
    // A target is drawn at its own size, as a screen of that size would be; the renderers sample the texture's
    // power-of-two image, which follows the drawing once the texture stops being the target.
    if (renderTargetTexture_ && renderTargetTexture_ != own)
        renderTargetTexture_->refreshSampledImage();
    // The former target has been refreshed by now, while this member still held it.
    renderTargetTexture_ = own;
    // Must precede the clearing below, which then reaches the new surface and a depth buffer of
    // its size. It also resets the viewport to the whole surface, even if the target is the same
    // as before.
    setRenderSurface(own ? own->getImage() : backBuffer_.get());
    if (renderSurface_)
    {
        if (clearZBuffer)
            zBuffer_->clear();
        if (clearBackBuffer)
            renderSurface_->fill(color);
    }
    return true;
}

void CSoftwareDriver::resizeDepth(const core::dimension2d<u32>& size)
{
    if (zBuffer_)
        zBuffer_->setSize(size);
}

// The result tells whether the texture is this driver's, apart from whether it has an image, so
// drawableImage logs an error for foreign textures only.
bool CSoftwareDriver::textureImage(const ITexture* texture, IImage*& image) const
{
    const CSoftwareTexture* own = ownTexture(texture);
    image = own ? own->getImage() : nullptr;
    return own != nullptr;
}

void CSoftwareDriver::setViewPort(const core::rect<s32>& area)
{
    viewPort_ = area;
    viewPort_.clipAgainst(core::rect<s32>(0, 0, s32(renderSurfaceSize_.Width), s32(renderSurfaceSize_.Height)));
    viewPortSize_ = core::dimension2d<u32>(u32(viewPort_.getWidth()), u32(viewPort_.getHeight()));
    // The centre is measured from the left and bottom edges with halves rounded down, the same
    // halves that drawAccepted scales by. A viewport of 101 by 101 at the origin has its centre at
    // X = 50 and Y = 101 - 50 = 51.
    viewPortCenter_.X = viewPort_.UpperLeftCorner.X + s32(viewPortSize_.Width / 2);
    viewPortCenter_.Y = viewPort_.LowerRightCorner.Y - s32(viewPortSize_.Height / 2);
    // The renderer was given the old viewport when it was selected, so it has to be told of the
    // new one.
    if (currentRenderer_)
        currentRenderer_->setRenderTarget(renderSurface_.get(), viewPort_);
}

void CSoftwareDriver::clearZBuffer()
{
    if (zBuffer_)
        zBuffer_->clear();
}

ITexture* CSoftwareDriver::createDriverTexture(IImage* image, const io::path& name, void* mipmapData)
{
    // Memory running out makes no texture, which the log names, rather than one without its pixels.
    return core::guardLoad(name, [&]() -> ITexture* { return new CSoftwareTexture(image, name, false, mipmapData); });
}

IVideoDriver* createSoftwareDriver(const core::dimension2d<u32>& windowSize, bool, io::IFileSystem* fileSystem,
                                   IImagePresenter* presenter)
{
    return new CSoftwareDriver(windowSize, fileSystem, presenter);
}

} // namespace kel::video
