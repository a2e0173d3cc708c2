/*
 * Sets up the state shared by drivers and keeps the records that need no graphics device: fog,
 * lights, feature switches, texture flags and screen size. A frame runs from beginScene, which
 * zeroes primitivesDrawn_, to endScene, which passes that count to the frame rate counter and then
 * tidies up buffers and queries. getPrimitiveCountDrawn reads the counter, so its figures cover
 * finished frames only. The constructor registers image readers and writers but no material
 * renderers; createNullDriver adds those.
 */
#include "video/CNullVideoDriver.h"

#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"
#include "kel/io/IAttributes.h"
#include "video/image/CColorConverter.h"
#include "video/image/formats/ImageFormats.h"

#include <algorithm>
#include <iterator>

namespace kel::video
{
namespace
{

/// The renderer of every material type of the null driver: the interface's defaults, which change nothing.
class CPlaceholderMaterialRenderer final : public IMaterialRenderer
{
};

} // namespace

CNullVideoDriver::CNullVideoDriver(io::IFileSystem* fileSystem, const core::dimension2d<u32>& screenSize)
    : fileSystem_(fileSystem),
      meshTools_(adopt(scene::createMeshTools())),
      viewPort_(0, 0, s32(screenSize.Width), s32(screenSize.Height)),
      screenSize_(screenSize),
      attributes_(adopt(io::createAttributes()))
{
    // Real drivers overwrite these limits with their own.
    attributes_->addInt("MaxTextures", 4);
    attributes_->addInt("MaxSupportedTextures", 4);
    attributes_->addInt("MaxLights", 0);
    attributes_->addInt("MaxAnisotropy", 1);
    attributes_->addInt("MaxMultipleRenderTargets", 1);
    attributes_->addInt("MaxIndices", -1);
    attributes_->addInt("MaxTextureSize", -1);
    attributes_->addInt("Version", 1);

    // Asked newest first: BMP is asked first, WAL2 last.
    for (IImageLoader* loader :
         {createImageLoaderWAL2(), createImageLoaderWAL(), createImageLoaderLMP(), createImageLoaderPPM(),
          createImageLoaderRGB(), createImageLoaderPSD(), createImageLoaderPCX(), createImageLoaderTGA(),
          createImageLoaderPNG(), createImageLoaderJPG(), createImageLoaderBMP()})
        imageLoaders_.add(adopt(loader));
    for (IImageWriter* writer :
         {createImageWriterPPM(), createImageWriterPCX(), createImageWriterPSD(), createImageWriterTGA(),
          createImageWriterJPG(), createImageWriterPNG(), createImageWriterBMP()})
        imageWriters_.add(adopt(writer));

    // The array has no initializer of its own, so without this the switches would hold
    // indeterminate values.
    featureEnabled_.fill(true);

    initMaterial2D_.Lighting = false;
    initMaterial2D_.ZWriteEnable = false;
    initMaterial2D_.UseMipMaps = false;
    initMaterial2D_.ZBuffer = COMPARISON_NEVER;
    initMaterial2D_.AntiAliasing = ANTI_ALIASING_OFF;
    for (SMaterialLayer& layer : initMaterial2D_.TextureLayer)
    {
        layer.TextureWrapU = TEXTURE_CLAMP_REPEAT;
        layer.TextureWrapV = TEXTURE_CLAMP_REPEAT;
        layer.BilinearFilter = false;
    }
    // The copy comes after all defaults are set. Changes made through getMaterial2D reach
    // material2D_ only, and initMaterial2D_ keeps the defaults.
    material2D_ = initMaterial2D_;
}

// Virtual calls made from here resolve to this class, so a derived driver's deleteHardwareBuffer
// can no longer run.
CNullVideoDriver::~CNullVideoDriver()
{
    // A derived driver has freed its own buffers already; what is left are links of this base.
    removeAllHardwareBuffers();
}

IVideoDriver* createNullDriver(io::IFileSystem* fileSystem, const core::dimension2d<u32>& screenSize)
{
    auto driver = makeRef<CNullVideoDriver>(fileSystem, screenSize);
    // Types are added in ascending order because renderers are looked up by number. The temporary
    // reference ends with each statement, and the table's own reference keeps the renderer alive.
    for (s32 type = 0; type < MATERIAL_TYPE_COUNT; ++type)
        driver->addMaterialRenderer(makeRef<CPlaceholderMaterialRenderer>().get(), nullptr);
    return driver.release();
}

bool CNullVideoDriver::beginScene(bool, bool, SColor, const SExposedWindowData&, const core::rect<s32>*)
{
    primitivesDrawn_ = 0;
    return true;
}

bool CNullVideoDriver::endScene()
{
    // The count is not reset here, so a second endScene without a beginScene would register the
    // same primitives again.
    frameRateCounter_.addFrame(SystemClock::getRealTime(), primitivesDrawn_);
    purgeUnusedHardwareBuffers();
    updateAllOcclusionQueries(true);
    return true;
}

// The answer is false whatever disableFeature has recorded; the switches are read through
// isFeatureEnabled.
bool CNullVideoDriver::queryFeature(EVideoDriverFeature) const { return false; }

void CNullVideoDriver::disableFeature(EVideoDriverFeature feature, bool disable)
{
    // Values from FEATURE_COUNT up are ignored, since they would index past the array.
    if (feature < FEATURE_COUNT)
        featureEnabled_[feature] = !disable;
}

bool CNullVideoDriver::setRenderTarget(ERenderTarget target, bool clearTarget, bool clearZBuffer, SColor color)
{
    if (target != RENDER_TARGET_FRAME_BUFFER)
        return false;
    // The cast selects the texture overload, where null stands for the frame buffer. The call is
    // virtual, so a real driver's override does the switching; this class's own overload returns
    // false.
    return setRenderTarget(static_cast<ITexture*>(nullptr), clearTarget, clearZBuffer, color);
}

void CNullVideoDriver::setFog(SColor color, EFogType fogType, f32 start, f32 end, f32 density, bool pixelFog,
                              bool rangeFog)
{
    fogColor_ = color;
    fogType_ = fogType;
    fogStart_ = start;
    fogEnd_ = end;
    fogDensity_ = density;
    pixelFog_ = pixelFog;
    rangeFog_ = rangeFog;
}

void CNullVideoDriver::getFog(SColor& color, EFogType& fogType, f32& start, f32& end, f32& density, bool& pixelFog,
                              bool& rangeFog)
{
    color = fogColor_;
    fogType = fogType_;
    start = fogStart_;
    end = fogEnd_;
    density = fogDensity_;
    pixelFog = pixelFog_;
    rangeFog = rangeFog_;
}

u32 CNullVideoDriver::getPrimitiveCountDrawn(u32 mode) const
{
    switch (mode)
    {
    case 0:
        return frameRateCounter_.getLastFramePrimitives();
    case 1:
        return frameRateCounter_.getPrimitivesPerSecond();
    default:
        return frameRateCounter_.getTotalPrimitives();
    }
}

s32 CNullVideoDriver::addDynamicLight(const SLight& light)
{
    dynamicLights_.push_back(light);
    // The index is good until removeAllDynamicLights, after which numbering starts at 0 again.
    return s32(dynamicLights_.size() - 1);
}

const SLight& CNullVideoDriver::getDynamicLight(u32 index) const
{
    // A reference must be returned even for an index out of range, so a default light that
    // outlives the call stands in.
    static const SLight none;
    return index < dynamicLights_.size() ? dynamicLights_[index] : none;
}

void CNullVideoDriver::setTextureCreationFlag(u32 flag, bool enabled)
{
    constexpr u32 exclusive[] = {TEXTURE_ALWAYS_16_BIT, TEXTURE_ALWAYS_32_BIT, TEXTURE_OPTIMIZED_FOR_QUALITY,
                                 TEXTURE_OPTIMIZED_FOR_SPEED};
    // These four flags exclude one another, so enabling one first clears them all. The nested
    // calls pass false and therefore go no deeper. From the default flags, enabling
    // TEXTURE_ALWAYS_16_BIT clears TEXTURE_ALWAYS_32_BIT and keeps TEXTURE_CREATE_MIP_MAPS. Pass
    // one flag at a time: a combined mask matches no entry and clears nothing.
    if (enabled && std::find(std::begin(exclusive), std::end(exclusive), flag) != std::end(exclusive))
        for (u32 other : exclusive)
            setTextureCreationFlag(other, false);
    if (enabled)
        textureCreationFlags_ |= flag;
    else
        textureCreationFlags_ &= ~flag;
}

void CNullVideoDriver::onResize(const core::dimension2d<u32>& size)
{
    // The viewport follows the screen only if it had the full old size, so this test must come
    // before screenSize_ changes. Going from 800 x 600 to 1024 x 768, a full viewport grows along,
    // while one of 400 x 300 stays as it is.
    if (viewPort_.getWidth() == s32(screenSize_.Width) && viewPort_.getHeight() == s32(screenSize_.Height))
        viewPort_ = core::rect<s32>(0, 0, s32(size.Width), s32(size.Height));
    screenSize_ = size;
}

void CNullVideoDriver::convertColor(const void* source, EColorFormat sourceFormat, s32 count, void* destination,
                                    EColorFormat destinationFormat) const
{
    CColorConverter::convertFormat(source, sourceFormat, count, destination, destinationFormat);
}

bool CNullVideoDriver::checkPrimitiveCount(u32 primitiveCount) const
{
    // The limit comes from a virtual call, so a derived driver's own maximum applies; a count
    // equal to it still passes.
    const u32 most = getMaxPrimitiveCount();
    if (primitiveCount <= most)
        return true;
    Logging::logf(LOG_ERROR, "Could not draw triangles, too many primitives(%u), maxium is %u.", primitiveCount, most);
    return false;
}

void CNullVideoDriver::logRendererName() const
{
    core::stringw text = L"Using renderer: ";
    // getName is virtual too, so the log shows the derived driver's name once that driver's
    // constructor is running.
    text.append(getName());
    Logging::log(text.chars(), LOG_INFORMATION);
}

} // namespace kel::video
