/*
 * Turns a table of cube faces into 24 vertices once, at construction, and draws them as six quads
 * centred on the active camera. The order front, left, back, right, top, bottom ties together the
 * `Faces` table, the materials and the textures searched for the inset, so one index means the
 * same face throughout. `render` sizes the cube from the camera's clipping planes; for an
 * orthogonal camera it hands over to `drawBackground`, which relies on the driver and camera
 * `render` has already checked.
 */
#include "scene/nodes/CSkyBoxSceneNode.h"

#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/ITexture.h"
#include "kel/video/IVideoDriver.h"
#include "scene/nodes/MeshNodeHelpers.h"
#include "scene/nodes/SkyHelpers.h"

#include <cmath>

namespace kel::scene
{

namespace
{

/// One corner of a face: its position on the unit cube and whether each texture coordinate is the high one
/// (1 - inset) or the low one (inset).
struct SCorner
{
    s8 x, y, z;
    bool highU, highV;
};

struct SFace
{
    s8 nx, ny, nz;
    SCorner corners[4];
};

// The normals point into the box. The bottom face winds differently from the other five.
constexpr SFace Faces[] = {
    {0, 0, 1, {{-1, -1, -1, true, true}, {1, -1, -1, false, true}, {1, 1, -1, false, false}, {-1, 1, -1, true, false}}},
    {-1, 0, 0, {{1, -1, -1, true, true}, {1, -1, 1, false, true}, {1, 1, 1, false, false}, {1, 1, -1, true, false}}},
    {0, 0, -1, {{1, -1, 1, true, true}, {-1, -1, 1, false, true}, {-1, 1, 1, false, false}, {1, 1, 1, true, false}}},
    {1, 0, 0, {{-1, -1, 1, true, true}, {-1, -1, -1, false, true}, {-1, 1, -1, false, false}, {-1, 1, 1, true, false}}},
    {0, -1, 0, {{1, 1, -1, true, true}, {1, 1, 1, false, true}, {-1, 1, 1, false, false}, {-1, 1, -1, true, false}}},
    {0, 1, 0, {{1, -1, 1, false, false}, {1, -1, -1, true, false}, {-1, -1, -1, true, true}, {-1, -1, 1, false, true}}},
};

// As a fan these give the triangles 0, 1, 2 and 0, 2, 3. They count from the face's first vertex,
// so one list serves the six faces.
constexpr u16 FanIndices[] = {0, 1, 2, 3};

/// Two thirds of a texel of the first texture, in the order front, left, back, right, top, bottom, keeps
/// the faces from sampling their neighbours' border; 0 without a texture or for one without texels.
f32 insetFrom(video::ITexture* const (&byFace)[6])
{
    for (video::ITexture* texture : byFace)
        if (texture)
        {
            // Width 256 gives 1 / 384, about 0.0026. Width 0 makes the quotient infinite, which
            // ends as 0. The height plays no part: the same inset serves both coordinates.
            const f32 inset = 1.0f / (f32(texture->getSize().Width) * 1.5f);
            return std::isfinite(inset) ? inset : 0.0f;
        }
    return 0.0f;
}

} // namespace

CSkyBoxSceneNode::CSkyBoxSceneNode(video::ITexture* top, video::ITexture* bottom, video::ITexture* left,
                                   video::ITexture* right, video::ITexture* front, video::ITexture* back,
                                   ISceneNode* parent, ISceneManager* manager, s32 id)
    : ISceneNode(parent, manager, id)
{
    AutomaticCulling = CULLING_OFF;
    video::SMaterial face = skyMaterial();
    // Clamping keeps filtering at a face's border from blending in texels of the opposite edge,
    // which would show as seams.
    face.TextureLayer[0].TextureWrapU = video::TEXTURE_CLAMP_CLAMP_TO_EDGE;
    face.TextureLayer[0].TextureWrapV = video::TEXTURE_CLAMP_CLAMP_TO_EDGE;
    // Not the order of the parameters: it must match the rows of `Faces`, since material i is
    // drawn with vertices 4i to 4i + 3.
    video::ITexture* const byFace[FaceCount] = {front, left, back, right, top, bottom};
    for (u32 i = 0; i < FaceCount; ++i)
    {
        materials_[i] = face;
        materials_[i].TextureLayer[0].Texture = byFace[i];
    }
    fillVertices(insetFrom(byFace));
}

void CSkyBoxSceneNode::fillVertices(f32 inset)
{
    const f32 high = 1.0f - inset;
    const f32 low = inset;
    for (u32 f = 0; f < FaceCount; ++f)
        for (u32 c = 0; c < 4; ++c)
        {
            // Face 2, corner 1 becomes vertex 9 at (-1, -1, 1); an inset of 0.01 gives it the
            // texture coordinates 0.01 and 0.99.
            const SCorner& corner = Faces[f].corners[c];
            vertices_[f * 4 + c] =
                video::SVertex(corner.x, corner.y, corner.z, Faces[f].nx, Faces[f].ny, Faces[f].nz,
                               video::SColor(0xFFFFFFFF), corner.highU ? high : low, corner.highV ? high : low);
        }
}

void CSkyBoxSceneNode::registerForRendering()
{
    registerWhenVisible(*this, RENDER_PASS_SKY_BOX);
    ISceneNode::registerForRendering();
}

void CSkyBoxSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (!driver || !camera)
        return;
    if (camera->isOrthogonal())
    {
        drawBackground();
        return;
    }
    // Halfway between the clipping planes, so that the whole box is inside the view volume.
    const f32 distance = (camera->getNearValue() + camera->getFarValue()) * 0.5f;
    // Near 1 and far 3000 give 1500.5. The cube's corners are then about 2599 away, still nearer
    // than the far plane as long as the node itself is not scaled up.
    core::matrix4 scale;
    scale.setScale(core::vector3df(distance, distance, distance));
    // The scale has to act on the cube first; the other way round it would multiply the camera's
    // position too.
    driver->setTransform(video::TRANSFORM_WORLD, followCamera(*this, *camera) * scale);
    for (u32 f = 0; f < FaceCount; ++f)
    {
        driver->setMaterial(materials_[f]);
        driver->drawVertexPrimitiveList(&vertices_[f * 4], 4, FanIndices, 2, video::VERTEX_STANDARD,
                                        video::PRIMITIVE_TRIANGLE_FAN, video::INDEX_16_BIT);
    }
}

void CSkyBoxSceneNode::drawBackground()
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    ICameraSceneNode* camera = SceneManager->getActiveCamera();
    core::vector3df look = camera->getTarget() - camera->getAbsolutePosition();
    // With the target at the camera's own position the components stay 0, the first test below
    // holds and face 2 is drawn.
    if (look.getLengthSQ() != 0)
        look.normalize();
    const f32 x = std::fabs(look.X), y = std::fabs(look.Y), z = std::fabs(look.Z);
    // Along x the front and back textures show, along z the left and right ones.
    u32 face = 0;
    // The longest component picks the axis and its sign the face: (0.2, -0.9, 0.1) gives face 5.
    // On a tie x goes before y and y before z.
    if (x >= y && x >= z)
        face = look.X > 0 ? 0 : 2;
    else if (y >= x && y >= z)
        face = look.Y > 0 ? 4 : 5;
    else if (z >= x && z >= y)
        face = look.Z > 0 ? 1 : 3;
    const video::ITexture* texture = materials_[face].TextureLayer[0].Texture;
    if (!texture)
        return;
    const core::dimension2du& target = driver->getCurrentRenderTargetSize();
    const core::dimension2du& source = texture->getOriginalSize();
    driver->draw2DImage(texture, core::recti(0, 0, s32(target.Width), s32(target.Height)),
                        core::recti(0, 0, s32(source.Width), s32(source.Height)), nullptr, nullptr, false);
}

video::SMaterial& CSkyBoxSceneNode::getMaterial(u32 index)
{
    return index < FaceCount ? materials_[index] : ISceneNode::getMaterial(index);
}

ISceneNode* CSkyBoxSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    return cloneWith<CSkyBoxSceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager)
        { return new CSkyBoxSceneNode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, parent, manager, Id); },
        [this](CSkyBoxSceneNode& copy)
        {
            for (u32 i = 0; i < FaceCount; ++i)
                copy.materials_[i] = materials_[i];
            // The copy was built without textures, so its inset is 0; copying the vertices brings
            // over the inset this node uses.
            for (u32 i = 0; i < FaceCount * 4; ++i)
                copy.vertices_[i] = vertices_[i];
        });
}

} // namespace kel::scene
