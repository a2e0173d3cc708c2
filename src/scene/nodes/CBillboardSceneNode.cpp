/*
 * Draws a coloured quad that turns to the active camera, with top and bottom edges that may differ
 * in width. Sizes and colours are set beforehand, while the corner positions are worked out in
 * world space on each render, so nothing has to be updated when the camera moves. Colours have no
 * fields of their own: they live in the four vertices, where 0 and 3 form the bottom edge and 1
 * and 2 the top. Size changes go through setSize, which also refits the bounding box.
 */
#include "scene/nodes/CBillboardSceneNode.h"

#include "kel/core/math.h"
#include "kel/io/IAttributes.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/nodes/CameraFacing.h"
#include "scene/nodes/MeshNodeHelpers.h"

namespace kel::scene
{

namespace
{

bool isZero(f32 value) { return core::iszero(value, 1e-6f); }

core::box3df cube(f32 a) { return core::box3df(-a, -a, -a, a, a, a); }

} // namespace

CBillboardSceneNode::CBillboardSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id,
                                         const core::vector3df& position, const core::dimension2df& size,
                                         video::SColor colorTop, video::SColor colorBottom)
    : IBillboardSceneNode(parent, manager, id, position)
{
    // The calls name their class because virtual dispatch does not reach a derived class during
    // construction.
    CBillboardSceneNode::setSize(size);
    const core::vector2df coordinates[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (u32 i = 0; i < 4; ++i)
        Vertices[i].texCoords = coordinates[i];
    CBillboardSceneNode::setColor(colorTop, colorBottom);
}

void CBillboardSceneNode::setSize(const core::dimension2df& size)
{
    Size = size;
    if (isZero(Size.Width))
        Size.Width = 1;
    TopEdgeWidth = Size.Width;
    if (isZero(Size.Height))
        Size.Height = 1;
    // The box is a cube around the node, whatever way the quad faces. A size of 10 by 20 gives a
    // half extent of 5.
    BBox = cube((Size.Width + Size.Height) / 6);
}

void CBillboardSceneNode::setSize(f32 height, f32 bottomEdgeWidth, f32 topEdgeWidth)
{
    Size.Width = bottomEdgeWidth;
    Size.Height = height;
    TopEdgeWidth = topEdgeWidth;
    if (isZero(Size.Height))
        Size.Height = 1;
    f32 a;
    // One edge may be zero, which makes a triangle; if both are, each becomes 1 so that the quad
    // keeps an area. Otherwise the wider edge sets the box: height 4, bottom 0 and top 2 give (2 +
    // 4) / 6 = 1.
    if (isZero(Size.Width) && isZero(TopEdgeWidth))
    {
        Size.Width = 1;
        TopEdgeWidth = 1;
        a = (1 + Size.Height) / 6;
    }
    else
        a = (TopEdgeWidth > Size.Width ? TopEdgeWidth + Size.Height : Size.Width + Size.Height) / 6;
    BBox = cube(a);
}

void CBillboardSceneNode::getSize(f32& height, f32& bottomEdgeWidth, f32& topEdgeWidth) const
{
    height = Size.Height;
    bottomEdgeWidth = Size.Width;
    topEdgeWidth = TopEdgeWidth;
}

void CBillboardSceneNode::setColor(video::SColor overallColor)
{
    for (video::SVertex& vertex : Vertices)
        vertex.color = overallColor;
}

void CBillboardSceneNode::setColor(video::SColor topColor, video::SColor bottomColor)
{
    Vertices[0].color = bottomColor;
    Vertices[1].color = topColor;
    Vertices[2].color = topColor;
    Vertices[3].color = bottomColor;
}

void CBillboardSceneNode::getColor(video::SColor& topColor, video::SColor& bottomColor) const
{
    // Vertices 1 and 0 stand for their edges, as both setters give the two corners of an edge the
    // same colour.
    topColor = Vertices[1].color;
    bottomColor = Vertices[0].color;
}

void CBillboardSceneNode::registerForRendering()
{
    if (isVisible() && SceneManager)
        SceneManager->registerForRenderPass(this, RENDER_PASS_AUTOMATIC);
    ISceneNode::registerForRendering();
}

void CBillboardSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    const ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (!driver || !camera)
        return;

    // Just the position is taken from the node, so its rotation and scale do not affect the quad.
    const core::vector3df p = getAbsolutePosition();
    const SCameraFacing facing = cameraFacing(*camera);
    const core::vector3df t = facing.horizontal * (0.5f * TopEdgeWidth);
    const core::vector3df h = facing.horizontal * (0.5f * Size.Width);
    // A bottom edge of width 0 (a triangle) takes the direction from the unit horizontal, so that it keeps its
    // height.
    core::vector3df v = (Size.Width == 0 ? facing.horizontal : h).crossProduct(facing.view);
    // The cross product's length depends on the edge width, so it is brought to 1 before being
    // scaled to half the height. The vector points towards the bottom edge, which is why vertices
    // 0 and 3 add it.
    v.normalize();
    v *= 0.5f * Size.Height;

    for (video::SVertex& vertex : Vertices)
        vertex.normal = -facing.view;
    Vertices[0].position = p + h + v;
    Vertices[1].position = p + t - v;
    Vertices[2].position = p - t - v;
    Vertices[3].position = p - h + v;

    if (DebugDataVisible & DEBUG_BOX)
    {
        driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
        driver->setMaterial(debugMaterial());
        driver->draw3DBox(BBox, video::SColor(0, 208, 195, 152));
    }
    // The corners are already in world space, so the identity is needed here; the node's
    // transformation, which the debug box may have left set, would move them a second time.
    driver->setTransform(video::TRANSFORM_WORLD, core::matrix4());
    driver->setMaterial(Material);
    driver->drawVertexPrimitiveList(Vertices, 4, Indices, 2, video::VERTEX_STANDARD, video::PRIMITIVE_TRIANGLES,
                                    video::INDEX_16_BIT);
}

ISceneNode* CBillboardSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
    return cloneWith<CBillboardSceneNode>(
        newParent, newManager,
        [this](ISceneNode* parent, ISceneManager* manager)
        { return new CBillboardSceneNode(parent, manager, Id, RelativePosition, Size); },
        [this](CBillboardSceneNode& copy)
        {
            // The constructor took Size alone, which makes both edges equally wide and turns a
            // zero bottom width into 1. Copying the fields afterwards restores a trapezoid or
            // triangle along with its box, and the vertices bring the colours.
            copy.Material = Material;
            copy.Size = Size;
            copy.TopEdgeWidth = TopEdgeWidth;
            copy.BBox = BBox;
            for (u32 i = 0; i < 4; ++i)
                copy.Vertices[i] = Vertices[i];
        });
}

void CBillboardSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->addFloat("Width", Size.Width);
    out->addFloat("TopEdgeWidth", TopEdgeWidth);
    out->addFloat("Height", Size.Height);
    out->addColor("Shade_Top", Vertices[1].color);
    out->addColor("Shade_Down", Vertices[0].color);
}

void CBillboardSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    ISceneNode::deserializeAttributes(in, options);
    const f32 width = in->getFloat("Width");
    const f32 height = in->getFloat("Height");
    // The size rules always run, so that the box fits the size read.
    if (in->hasAttribute("TopEdgeWidth"))
        setSize(height, width, in->getFloat("TopEdgeWidth"));
    else
        setSize(core::dimension2df(width, height));
    // One colour is stored per edge, so each is read into one corner and then copied to the other
    // corner of that edge.
    Vertices[1].color = in->getColor("Shade_Top");
    Vertices[0].color = in->getColor("Shade_Down");
    Vertices[2].color = Vertices[1].color;
    Vertices[3].color = Vertices[0].color;
}

} // namespace kel::scene
