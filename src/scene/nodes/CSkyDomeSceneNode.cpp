/*
 * Builds a dome, or up to a whole sphere, as one mesh buffer and draws it around the active
 * camera. `buildDomeMesh` works from the stored resolutions, percentages and radius and corrects
 * some of them in place, so saving and cloning see the values really used; the constructor and
 * `deserializeAttributes` both end with it. `render` marks the buffer as in use while the driver
 * draws the dome, and a rebuild during that time goes into a new buffer.
 */
#include "scene/nodes/CSkyDomeSceneNode.h"

#include "kel/io/IAttributes.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/nodes/MeshNodeHelpers.h"
#include "scene/nodes/SkyHelpers.h"

#include <algorithm>
#include <cmath>

namespace kel::scene
{

namespace
{

constexpr u32 MostVertices = 65536;

/// Resolutions for a build: at least 1 each, and no more vertices than 16-bit indices reach.
void limitResolutions(u32& horizontal, u32& vertical)
{
    // The cap of 32767 leaves room for one row, since 65536 / 32768 - 1 = 1; a higher cap could
    // put the second clamp's upper bound below its lower one, which `std::clamp` does not allow.
    // Asking for 1000 by 200 gives 1000 by 64, with 1001 * 65 = 65065 vertices.
    horizontal = std::clamp<u32>(horizontal, 1, MostVertices / 2 - 1);
    vertical = std::clamp<u32>(vertical, 1, MostVertices / (horizontal + 1) - 1);
}

/// A resolution read from a file: 1 for a missing, zero or negative value.
u32 resolutionFrom(s32 value) { return value < 1 ? 1 : u32(value); }

} // namespace

CSkyDomeSceneNode::CSkyDomeSceneNode(video::ITexture* texture, u32 horizontalResolution, u32 verticalResolution,
                                     f32 texturePercentage, f32 spherePercentage, f32 radius, ISceneNode* parent,
                                     ISceneManager* manager, s32 id)
    : ISceneNode(parent, manager, id),
      buffer_(makeRef<CMeshBuffer<video::SVertex>>()),
      horizontalResolution_(horizontalResolution),
      verticalResolution_(verticalResolution),
      texturePercentage_(texturePercentage),
      spherePercentage_(spherePercentage),
      radius_(radius)
{
    AutomaticCulling = CULLING_OFF;
    video::SMaterial& material = buffer_->getMaterial();
    material = skyMaterial();
    material.TextureLayer[0].Texture = texture;
    buffer_->setBoundingBox(core::box3df(0, 0, 0, 0, 0, 0));
    buildDomeMesh();
}

void CSkyDomeSceneNode::buildDomeMesh()
{
    limitResolutions(horizontalResolution_, verticalResolution_);
    const u32 h = horizontalResolution_;
    const u32 v = verticalResolution_;
    const f32 r = radius_;

    if (bufferInUse_)
    {
        // Rebuilt while the dome is drawn: the driver still reads the buffer it was given.
        auto fresh = makeRef<CMeshBuffer<video::SVertex>>();
        // Material and box are set up in the constructor, not in a build, so a new buffer has to
        // take them over.
        fresh->getMaterial() = buffer_->getMaterial();
        fresh->setBoundingBox(buffer_->getBoundingBox());
        buffer_ = fresh;
    }
    core::array<video::SVertex>& vertices = buffer_->vertices;
    core::array<u16>& indices = buffer_->indices;
    vertices.clear();
    indices.clear();

    const f32 azimuthStep = 6.2831855f / f32(h);
    if (spherePercentage_ < 0)
        spherePercentage_ = -spherePercentage_;
    // 1 is a half sphere and 2 a whole one: the elevation falls from 90 degrees at the top by 90
    // times this value, so 1.5 ends 45 degrees below the horizon.
    const bool wholeSphere = spherePercentage_ > 2;
    if (wholeSphere)
        spherePercentage_ = 2;
    const f32 elevationStep = (wholeSphere ? 3.1415927f : spherePercentage_ * 1.5707964f) / f32(v);

    vertices.reallocate((h + 1) * (v + 1));
    // A column has one triangle at the top and two in each of its other v - 1 rows. With h = 16
    // and v = 8 that makes 153 vertices and 720 indices.
    indices.reallocate(3 * h * (2 * v - 1));

    f32 azimuth = 0;
    // The last column lies where the first does but has u = 1 instead of 0; reusing the first
    // would run the texture backwards across the last strip.
    for (u32 k = 0; k <= h; ++k)
    {
        const f32 u = f32(k) / f32(h);
        const f32 sinA = std::sin(azimuth);
        const f32 cosA = std::cos(azimuth);
        f32 elevation = 1.5707964f;
        for (u32 j = 0; j <= v; ++j)
        {
            const f32 cosE = r * std::cos(elevation);
            const core::vector3df position(sinA * cosE, r * std::sin(elevation), cosA * cosE);
            core::vector3df normal = -position;
            const f32 squared = normal.X * normal.X + normal.Y * normal.Y + normal.Z * normal.Z;
            // The normal points inwards, to the centre. With a radius of 0 it stays zero instead
            // of being divided by a length of 0.
            if (squared != 0)
            {
                const f64 length = std::sqrt(f64(squared));
                normal = core::vector3df(f32(normal.X / length), f32(normal.Y / length), f32(normal.Z / length));
            }
            // The second coordinate runs from 0 at the top to `texturePercentage_` at the lower
            // edge, whatever part of the sphere is built.
            vertices.push_back(video::SVertex(position, normal, video::SColor(0xFFFFFFFF),
                                              core::vector2df(u, f32(j) * (texturePercentage_ / f32(v)))));
            elevation -= elevationStep;
        }
        azimuth += azimuthStep;
    }

    // The top row meets in one point, so each column's cap is one triangle.
    for (u32 k = 0; k < h; ++k)
    {
        const u32 b = k * (v + 1);
        auto triangle = [&indices](u32 a, u32 c, u32 d)
        {
            indices.push_back(u16(a));
            indices.push_back(u16(c));
            indices.push_back(u16(d));
        };
        // `b` is this column's top vertex and b + v + 1 the next column's. With v = 8 the first
        // column starts with 10, 1, 0; then j = 1 adds 11, 2, 1 and 10, 11, 1, the two halves of
        // the square 1, 2, 11, 10, with the same winding.
        triangle(b + v + 2, b + 1, b);
        for (u32 j = 1; j < v; ++j)
        {
            triangle(b + v + 2 + j, b + 1 + j, b + j);
            triangle(b + v + 1 + j, b + v + 2 + j, b + j);
        }
    }

    buffer_->setHardwareMappingHint(HARDWARE_MAPPING_STATIC, BUFFER_VERTEX_AND_INDEX);
    // A driver that keeps a copy of the buffer must not draw the old dome.
    buffer_->setDirty(BUFFER_VERTEX_AND_INDEX);
}

void CSkyDomeSceneNode::registerForRendering()
{
    registerWhenVisible(*this, RENDER_PASS_SKY_BOX);
    ISceneNode::registerForRendering();
}

void CSkyDomeSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (!driver || !camera)
        return;
    if (!camera->isOrthogonal())
    {
        driver->setTransform(video::TRANSFORM_WORLD, followCamera(*this, *camera));
        driver->setMaterial(buffer_->getMaterial());
        // A driver may call back into the application while it draws, and the application may remove the node
        // or have it rebuild its dome there: both stay until the call returns.
        const RefPtr<CSkyDomeSceneNode> self(this);
        const RefPtr<CMeshBuffer<video::SVertex>> drawn = buffer_;
        // `buildDomeMesh` reads this flag to decide whether it may write into `buffer_`. `self`
        // keeps the node alive for the line that clears it after the call.
        bufferInUse_ = true;
        driver->drawMeshBuffer(drawn.get());
        bufferInUse_ = false;
    }
    if (!DebugDataVisible)
        return;
    video::SMaterial debug;
    debug.Lighting = false;
    driver->setMaterial(debug);
    if (DebugDataVisible & DEBUG_NORMALS)
        drawNormals(*SceneManager, *driver, *buffer_);
    if (DebugDataVisible & DEBUG_WIRE_OVERLAY)
    {
        debug.Wireframe = true;
        driver->setMaterial(debug);
        driver->drawMeshBuffer(buffer_.get());
    }
}

void CSkyDomeSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    // The limits applied by the build keep both resolutions below 32768, so the casts lose
    // nothing.
    out->addInt("HorizontalResolution", s32(horizontalResolution_));
    out->addInt("VerticalResolution", s32(verticalResolution_));
    out->addFloat("TexturePercentage", texturePercentage_);
    out->addFloat("SpherePercentage", spherePercentage_);
    out->addFloat("Radius", radius_);
}

void CSkyDomeSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    horizontalResolution_ = resolutionFrom(in->getInt("HorizontalResolution"));
    verticalResolution_ = resolutionFrom(in->getInt("VerticalResolution"));
    texturePercentage_ = in->getFloat("TexturePercentage");
    spherePercentage_ = in->getFloat("SpherePercentage");
    radius_ = in->getFloat("Radius");
    ISceneNode::deserializeAttributes(in, options);
    // Has to follow the reads above: it builds from those values and brings them within their
    // limits.
    buildDomeMesh();
}

ISceneNode* CSkyDomeSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    return cloneWith<CSkyDomeSceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager)
        {
            // The constructor builds the mesh anew from values already within their limits, so it
            // comes out the same. It takes only the texture; the second function brings over the
            // rest of the material.
            return new CSkyDomeSceneNode(buffer_->getMaterial().TextureLayer[0].Texture, horizontalResolution_,
                                         verticalResolution_, texturePercentage_, spherePercentage_, radius_, parent,
                                         manager, Id);
        },
        [this](CSkyDomeSceneNode& copy) { copy.buffer_->getMaterial() = buffer_->getMaterial(); });
}

} // namespace kel::scene
