/*
 * Holds the state behind a software draw call (transformations, material, lights, target, view
 * port) and works out what depends on it when a setter runs, not when something is drawn.
 * setTransform keeps the combined matrices current; setMaterial sends the texture matrices through
 * it and then has selectCorvidRenderer pick a triangle renderer from the table filled at
 * construction. drawVertexPrimitiveList gathers the results into an SCorvidDrawState and hands it
 * to the vertex pipeline with that renderer. A renderer keeps the surface and view port it was
 * last given, so both are handed over again when a renderer is selected or the view port changes.
 */
#include "CCorvidVideoDriver.h"

#include "CCorvidTexture.h"
#include "core/LoadBoundary.h"
#include "kel/core/Logging.h"
#include "kel/io/IAttributes.h"
#include "video/TextureForLoad.h"

namespace kel::video
{
namespace
{

/// The material renderers only answer the scene manager: transparency decides the pass.
template <bool Transparent, s32 Capability>
class CCorvidMaterialRendererKind : public IMaterialRenderer
{
public:
    bool isTransparent() const override { return Transparent; }
    s32 getRenderCapability() const override { return Capability; }
};

using CCorvidMaterialRendererSolid = CCorvidMaterialRendererKind<false, 0>;
using CCorvidMaterialRendererTransparent = CCorvidMaterialRendererKind<true, 0>;
using CCorvidMaterialRendererUnsupported = CCorvidMaterialRendererKind<false, 1>;

// Only the constructor asks this, once per material type. The answer reaches the scene manager
// through isTransparent and plays no part in choosing the triangle renderer.
bool isTransparentType(s32 type)
{
    switch (type)
    {
    case MATERIAL_LIGHTMAP_ADD:
    case MATERIAL_TRANSPARENT_ADD:
    case MATERIAL_TRANSPARENT_ALPHA_CHANNEL:
    case MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF:
    case MATERIAL_TRANSPARENT_VERTEX_ALPHA:
    case MATERIAL_NORMAL_MAP_TRANSPARENT_VERTEX_ALPHA:
    case MATERIAL_PARALLAX_MAP_TRANSPARENT_ADD:
    case MATERIAL_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA:
    case MATERIAL_ONETEXTURE_BLEND:
        return true;
    default:
        return false;
    }
}

/// The texture as this driver's own, or null for a texture of another driver.
CCorvidTexture* ownTexture(const ITexture* texture)
{
    // Comparing the driver type first turns foreign textures away before the cast. A null result
    // has two causes, no texture or a foreign one, and setRenderTarget tells them apart by testing
    // its argument as well.
    if (!texture || texture->getDriverType() != DRIVER_CORVID)
        return nullptr;
    return dynamic_cast<CCorvidTexture*>(const_cast<ITexture*>(texture));
}

/// The renderers in the order they are made; the table keeps the rest of its 27 entries empty.
constexpr u32 RendererOrder[] = {2, 18, 19, 6, 12, 13, 14, 15, 17, 16, 7, 8, 9, 10, 11, 20, 21, 22, 23, 24, 25};

} // namespace

CCorvidVideoDriver::CCorvidVideoDriver(const SDeviceCreationParameters& parameters, io::IFileSystem* fileSystem,
                                       IImagePresenter* presenter)
    : CSoftwareDriverBase(fileSystem, parameters.WindowSize, presenter, A8R8G8B8)
{
    const core::dimension2d<u32> size = backBuffer_->getDimension();
    // Depth and stencil buffers take the size of the back buffer; drawStencilShadow shades nothing
    // when the stencil size differs from the surface.
    if (parameters.DepthBits != 0)
        depthBuffer_ = adopt(createCorvidDepthBuffer(size));
    if (parameters.StencilBuffer)
        stencilBuffer_ = adopt(createCorvidStencilBuffer(size));

    // The texture size and light limits repeat getMaxTextureSize and getMaxDynamicLightCount, so
    // change them together.
    attributes_->setInt("MaxTextures", 2);
    attributes_->setInt("MaxIndices", 0x10000);
    attributes_->setInt("MaxTextureSize", 1024);
    attributes_->setInt("MaxLights", 8);
    attributes_->setFloat("MaxTextureLODBias", 16.0f);
    attributes_->setInt("Version", 47);

    // Must follow the creation of both buffers: each renderer receives their pointers here, null
    // where the parameters asked for none. Entries 0, 1, 3, 4, 5 and 26 are not in the order list
    // and stay null, so users of the table test for null.
    for (u32 index : RendererOrder)
        renderers_[index] = adopt(createCorvidRenderer(index, depthBuffer_.get(), stencilBuffer_.get()));

    auto solid = makeRef<CCorvidMaterialRendererSolid>();
    auto transparent = makeRef<CCorvidMaterialRendererTransparent>();
    auto unsupported = makeRef<CCorvidMaterialRendererUnsupported>();
    for (s32 type = 0; type < MATERIAL_TYPE_COUNT; ++type)
    {
        IMaterialRenderer* kind = solid.get();
        // Tested before isTransparentType, which would report both as not transparent and so give
        // them the solid kind with capability 0 instead of 1.
        if (type == MATERIAL_SPHERE_MAP || type == MATERIAL_NORMAL_MAP_TRANSPARENT_ADD)
            kind = unsupported.get();
        else if (isTransparentType(type))
            kind = transparent.get();
        addMaterialRenderer(kind, nullptr);
    }

    // The surface comes first because selectCorvidRenderer passes it on to the renderer it picks.
    setRenderSurface(backBuffer_.get());
    selectCorvidRenderer();
}

bool CCorvidVideoDriver::beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color,
                                    const SExposedWindowData& windowData, const core::rect<s32>* sourceRect)
{
    CSoftwareDriverBase::beginScene(clearBackBuffer, clearZBuffer, color, windowData, sourceRect);
    // Forgets which matrices are the identity but keeps the matrices. A cleared bit only costs
    // work: until the next setTransform of that slot, an identity world matrix is multiplied in
    // and passed on like any other.
    std::fill(std::begin(transformFlags_), std::end(transformFlags_), 0u);
    return true;
}

bool CCorvidVideoDriver::queryFeature(EVideoDriverFeature feature) const
{
    bool supported = false;
    switch (feature)
    {
    case FEATURE_RENDER_TO_TARGET:
    case FEATURE_HARDWARE_TRANSFORM_AND_LIGHTING:
    case FEATURE_MULTITEXTURE:
    case FEATURE_BILINEAR_FILTER:
    case FEATURE_MIP_MAP:
    case FEATURE_TEXTURE_NON_SQUARE:
    case FEATURE_TEXTURE_MATRIX:
        supported = true;
        break;
    // Shadow volumes count in the stencil buffer, which only the creation parameters give.
    case FEATURE_STENCIL_BUFFER:
        supported = stencilBuffer_ != nullptr;
        break;
    default:
        break;
    }
    return supported && isFeatureEnabled(feature);
}

void CCorvidVideoDriver::setTransform(ETransformationState state, const core::matrix4& matrix)
{
    // The derived matrices share this array from slot 7 on, and this test keeps callers from
    // overwriting them.
    if (state >= TRANSFORM_COUNT)
        return;
    transforms_[state] = matrix;
    const bool identity = matrix.isIdentity();
    // Bit 0 says that the slot holds the identity. The product below then skips the world matrix,
    // and drawState passes null for it.
    transformFlags_[state] = (transformFlags_[state] & ~1u) | (identity ? 1u : 0u);
    switch (state)
    {
    case TRANSFORM_VIEW:
        // A view without an inverse is stored in the inverse slot itself, so the slot never keeps
        // the inverse of an earlier view.
        if (!transforms_[TRANSFORM_VIEW].getInverse(transforms_[SLOT_VIEW_INVERSE]))
            transforms_[SLOT_VIEW_INVERSE] = transforms_[TRANSFORM_VIEW];
        transformFlags_[SLOT_VIEW_INVERSE] = 0;
        [[fallthrough]];
    case TRANSFORM_WORLD:
    case TRANSFORM_PROJECTION:
        // Every one of the three reaches the vertices at once, whatever order they come in.
        transforms_[SLOT_VIEW_PROJECTION] = transforms_[TRANSFORM_PROJECTION] * transforms_[TRANSFORM_VIEW];
        // The right-hand factor acts on a vertex first, giving world, then view, then projection;
        // swapping the factors would change the result.
        transforms_[SLOT_WORLD_VIEW_PROJECTION] =
            (transformFlags_[TRANSFORM_WORLD] & 1) != 0
                ? transforms_[SLOT_VIEW_PROJECTION]
                : transforms_[SLOT_VIEW_PROJECTION] * transforms_[TRANSFORM_WORLD];
        transformFlags_[SLOT_WORLD_VIEW_PROJECTION] = 0;
        break;
    // Texture matrices end up here. The switch goes on at once because drawState passes them only
    // while it is set; a return to the identity leaves it on until selectCorvidRenderer works it
    // out again.
    default:
        if (!identity)
            switches_ |= SWITCH_TEXTURE_STAGE;
        break;
    }
}

const core::matrix4& CCorvidVideoDriver::getTransform(ETransformationState state) const
{
    return transforms_[u32(state) < SLOT_COUNT ? u32(state) : 0u];
}

void CCorvidVideoDriver::setMaterial(const SMaterial& material)
{
    // Passing the kept material itself skips only the copy; matrices, switches and renderer are
    // still worked out anew.
    if (&material != &material_)
        material_ = material;
    // Read through the const view, which answers the identity without making a matrix.
    const SMaterial& kept = material_;
    // Both matrices must be stored before selectCorvidRenderer tests them for the identity. They
    // also replace any texture matrix a caller set directly through setTransform.
    setTransform(TRANSFORM_TEXTURE_0, kept.TextureLayer[0].getTextureMatrix());
    setTransform(TRANSFORM_TEXTURE_1, kept.TextureLayer[1].getTextureMatrix());
    switches_ &= ~u32(SWITCH_SPECULAR | SWITCH_FOG | SWITCH_NORMALIZE);
    if (material_.Shininess != 0.0f)
        switches_ |= SWITCH_SPECULAR;
    if (material_.FogEnable)
        switches_ |= SWITCH_FOG;
    if (material_.NormalizeNormals)
        switches_ |= SWITCH_NORMALIZE;
    selectCorvidRenderer();
}

void CCorvidVideoDriver::selectCorvidRenderer()
{
    choice_ = chooseCorvidRenderer(material_, zWriteOnTransparent_);
    // The chosen parameter goes into the driver's kept material before setMaterial below shows
    // that material to the renderer.
    if (material_.MaterialType == MATERIAL_TRANSPARENT_ALPHA_CHANNEL_REF)
        material_.MaterialTypeParam = choice_.param;
    // The choice decides what the vertex stage works out; texture matrices in force keep it on.
    switches_ &= ~u32(SWITCH_TEXTURE_STAGE);
    if (choice_.textureStage || !transforms_[TRANSFORM_TEXTURE_0].isIdentity() ||
        !transforms_[TRANSFORM_TEXTURE_1].isIdentity())
        switches_ |= SWITCH_TEXTURE_STAGE;
    // A borrowed pointer into the table, which owns the renderers. For an empty entry it is null,
    // and drawVertexPrimitiveList then hands nothing to the pipeline.
    currentRenderer_ = renderers_[choice_.index].get();
    if (!currentRenderer_)
        return;
    currentRenderer_->setZCompare(material_.ZBuffer);
    currentRenderer_->setRenderTarget(renderSurface_.get(), viewPort_);
    currentRenderer_->setMaterial(material_);
    if (choice_.index == 20 || choice_.index == 21 || choice_.index == 24)
        currentRenderer_->setParam(0, choice_.param);
}

// For draws that pick a renderer by number instead of by material. Such a renderer may still hold
// an earlier surface or view port, so both are set on each request; currentRenderer_ is left
// alone.
ICorvidTriangleRenderer* CCorvidVideoDriver::prepareRenderer(u32 index)
{
    ICorvidTriangleRenderer* renderer = renderers_[index].get();
    if (renderer)
        renderer->setRenderTarget(renderSurface_.get(), viewPort_);
    return renderer;
}

// The result points into this driver's matrices and light array, so it must be used before a
// transformation changes or a light is added or removed. The draw methods build it just before
// they call the pipeline.
SCorvidDrawState CCorvidVideoDriver::drawState() const
{
    SCorvidDrawState state;
    state.worldViewProjection = transforms_[SLOT_WORLD_VIEW_PROJECTION];
    const bool textureStage = (switches_ & SWITCH_TEXTURE_STAGE) != 0;
    for (u32 j = 0; j < 2; ++j)
    {
        const core::matrix4& m = transforms_[TRANSFORM_TEXTURE_0 + j];
        state.textureMatrix[j] = textureStage && !m.isIdentity() ? &m : nullptr;
        state.sphereMap[j] = choice_.sphereMap[j];
    }
    state.vertexExtras = choice_.vertexExtras;
    state.twoPairsFromStandard = material_.MaterialType == MATERIAL_REFLECTION_2_LAYER;
    state.textureStage = textureStage;
    state.world = (transformFlags_[TRANSFORM_WORLD] & 1) != 0 ? nullptr : &transforms_[TRANSFORM_WORLD];
    state.view = transforms_[TRANSFORM_VIEW];
    const core::matrix4& inverse = transforms_[SLOT_VIEW_INVERSE];
    // The translation of the inverse view is the eye: a view that only moves points by (0, 0, 10)
    // has an inverse moving them by (0, 0, -10), so the eye is at z = -10.
    state.eye = core::vector3df(inverse[12], inverse[13], inverse[14]);
    state.lights = lights_.pointer();
    state.lightCount = lights_.size();
    state.ambientLight = ambientLight_;
    state.specularHighlights = (switches_ & SWITCH_SPECULAR) != 0;
    state.normalizeNormals = (switches_ & SWITCH_NORMALIZE) != 0;
    return state;
}

ITexture* CCorvidVideoDriver::addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
                                                     EColorFormat)
{
    auto image = adopt(createImage(A8R8G8B8, size));
    if (!image)
        return nullptr;
    // A target without its pixels would draw into nothing.
    requirePixels(*image, size);
    auto texture = makeRef<CCorvidTexture>(image.get(), name, CCorvidTexture::FLAG_RENDER_TARGET);
    // The local reference ends with this method, so the returned pointer relies on the driver's
    // texture list and gives the caller no reference.
    addTexture(texture.get());
    return texture.get();
}

bool CCorvidVideoDriver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color)
{
    CCorvidTexture* own = ownTexture(texture);
    // Null is a valid argument and selects the back buffer. A foreign texture is refused before
    // any state changes, so the former target stays in force.
    if (texture && !own)
    {
        Logging::log("Fatal Error: Tried to set a texture not owned by this driver.", LOG_ERROR);
        return false;
    }
    renderTargetTexture_ = texture;
    setRenderSurface(own ? own->getTexture() : backBuffer_.get());
    if (renderSurface_)
    {
        if (clearBackBuffer)
        {
            // The parameter hides the method of the same name, hence the explicit this.
            if (clearZBuffer)
                this->clearZBuffer();
            renderSurface_->fill(color);
        }
        else if (clearZBuffer)
            this->clearZBuffer();
    }
    return true;
}

void CCorvidVideoDriver::setViewPort(const core::rect<s32>& area)
{
    core::rect<s32>& v = viewPort_;
    v = area;
    // The unsigned size is capped at the largest s32 before the cast, which would otherwise turn a
    // huge size negative.
    v.LowerRightCorner.X = std::min(v.LowerRightCorner.X, s32(std::min<u32>(renderSurfaceSize_.Width, 0x7FFFFFFF)));
    v.LowerRightCorner.Y = std::min(v.LowerRightCorner.Y, s32(std::min<u32>(renderSurfaceSize_.Height, 0x7FFFFFFF)));
    v.UpperLeftCorner.X = std::max(v.UpperLeftCorner.X, 0);
    v.UpperLeftCorner.Y = std::max(v.UpperLeftCorner.Y, 0);
    // Edges that crossed collapse into an empty area: on a 640 wide target, 700 to 800 becomes 700
    // to 640 and then 640 to 640.
    if (v.LowerRightCorner.Y < v.UpperLeftCorner.Y)
        v.UpperLeftCorner.Y = v.LowerRightCorner.Y;
    if (v.LowerRightCorner.X < v.UpperLeftCorner.X)
        v.UpperLeftCorner.X = v.LowerRightCorner.X;

    const f32 x1 = f32(v.UpperLeftCorner.X), y1 = f32(v.UpperLeftCorner.Y);
    const f32 x2 = f32(v.LowerRightCorner.X), y2 = f32(v.LowerRightCorner.Y);
    core::matrix4& m = transforms_[SLOT_VIEWPORT];
    m.makeIdentity();
    // For a 640 by 480 area at the origin the scales are 319.625 and -239.625 and the offsets
    // 319.5 and 239.5. So x from -1 to 1 maps to -0.125 to 639.125, and the negative y scale puts
    // y = 1 at the top. The pipeline is given the rectangle, not this matrix.
    m[0] = ((x2 - x1) - 0.75f) * 0.5f;
    m[5] = -((y2 - y1) - 0.75f) * 0.5f;
    m[12] = (x2 + x1) * 0.5f - 0.5f;
    m[13] = (y2 + y1) * 0.5f - 0.5f;
    pipeline_.setViewport(v);
    // The selected renderer still holds the former view port and would otherwise keep it until the
    // next material.
    if (currentRenderer_)
        currentRenderer_->setRenderTarget(renderSurface_.get(), v);
}

void CCorvidVideoDriver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                                 u32 primitiveCount, EVertexType vertexType,
                                                 EPrimitiveType primitiveType, EIndexType indexType)
{
    if (!checkPrimitiveCount(primitiveCount))
        return;
    CNullVideoDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType, primitiveType,
                                              indexType);
    if (!currentRenderer_)
        return;
    const SCorvidDrawState state = drawState();
    pipeline_.draw(*currentRenderer_, material_, state, vertices, vertexCount, indices, primitiveCount, vertexType,
                   primitiveType, indexType);
}

void CCorvidVideoDriver::removeAllDynamicLights()
{
    lights_.clear();
    switches_ = 0;
    ambientLight_ = SColorf(0.0f, 0.0f, 0.0f, 0.0f);
    CNullVideoDriver::removeAllDynamicLights();
}

s32 CCorvidVideoDriver::addDynamicLight(const SLight& light)
{
    // Both light lists grow and are emptied together, so the index returned here also fits
    // lights_, where setDynamicLightOn uses it.
    const s32 index = CNullVideoDriver::addDynamicLight(light);
    lights_.push_back(SCorvidLight::from(light));
    if (light.Type == LIGHT_POINT || light.Type == LIGHT_SPOT)
        switches_ |= SWITCH_POSITIONAL_LIGHT;
    return index;
}

void CCorvidVideoDriver::setDynamicLightOn(u32 index, bool on)
{
    if (index < lights_.size())
        lights_[index].on = on;
}

void CCorvidVideoDriver::clearZBuffer()
{
    if (depthBuffer_)
        depthBuffer_->clear();
}

void CCorvidVideoDriver::setAmbientLight(const SColorf& color)
{
    ambientLight_ = SColorf(color.r, color.g, color.b, 0.0f);
}

ITexture* CCorvidVideoDriver::createDriverTexture(IImage* image, const io::path& name, void* mipmapData)
{
    u32 flags = 0;
    if (getTextureCreationFlag(TEXTURE_CREATE_MIP_MAPS))
        flags |= CCorvidTexture::FLAG_MIP_MAPS;
    // Rounding to a power of two is the default; the creation flag switches it off.
    if (!getTextureCreationFlag(TEXTURE_ALLOW_NON_POWER_OF_TWO))
        flags |= CCorvidTexture::FLAG_ROUND_TO_POWER_OF_TWO;
    // Memory running out makes no texture, which the log names, rather than one without its pixels.
    return core::guardLoad(name, [&]() -> ITexture* { return new CCorvidTexture(image, name, flags, mipmapData); });
}

bool CCorvidVideoDriver::textureImage(const ITexture* texture, IImage*& image) const
{
    const CCorvidTexture* own = ownTexture(texture);
    // The two results are separate: the return value says whether the texture is this driver's,
    // and a foreign or null one also sets the image to null.
    image = own ? own->getImage() : nullptr;
    return own != nullptr;
}

void CCorvidVideoDriver::resizeDepth(const core::dimension2d<u32>& size)
{
    if (depthBuffer_)
        depthBuffer_->setSize(size);
    if (stencilBuffer_)
        stencilBuffer_->setSize(size);
}

IVideoDriver* createCorvidDriver(const SDeviceCreationParameters& parameters, io::IFileSystem* fileSystem,
                                 IImagePresenter* presenter)
{
    return new CCorvidVideoDriver(parameters, fileSystem, presenter);
}

} // namespace kel::video
