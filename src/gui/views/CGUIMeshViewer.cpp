#include "gui/views/CGUIMeshViewer.h"

#include "gui/ElementEnvironment.h"
#include "gui/views/SunkenFrame.h"
#include "kel/core/SystemClock.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/scene/IMesh.h"
#include "kel/scene/IMeshBuffer.h"
#include "kel/video/IVideoDriver.h"

namespace kel::gui
{

CGUIMeshViewer::CGUIMeshViewer(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle)
    : IGUIMeshViewer(GUI_ELEMENT_MESH_VIEWER, environment, parent, id, rectangle)
{
}

void CGUIMeshViewer::draw()
{
    if (!visible_)
        return;
    IGUISkin* skin = skinOf(*this);
    video::IVideoDriver* driver = driverOf(*this);

    core::recti viewPort(absoluteRect_.UpperLeftCorner.X + 1, absoluteRect_.UpperLeftCorner.Y + 1,
                         absoluteRect_.LowerRightCorner.X - 1, absoluteRect_.LowerRightCorner.Y - 1);
    // Wholly outside the clip the corners meet: an empty viewport, never an inverted one.
    viewPort.clipAgainst(absoluteClippingRect_);

    if (skin)
        drawSunkenFrame(*skin, this, absoluteRect_, &absoluteClippingRect_);

    // Held for the draw: a material renderer or the event receiver may give the viewer another mesh while the
    // driver draws this one, and the old one must not go before its last buffer is drawn.
    if (const RefPtr<scene::IAnimatedMesh> shown = mesh_; shown && driver)
    {
        const core::recti saved = driver->getViewPort();
        driver->setViewPort(viewPort);
        driver->setTransform(video::TRANSFORM_WORLD, core::matrix4());
        driver->setMaterial(material_);
        const u32 frames = shown->getFrameCount();
        const u32 frame = frames == 0 ? 0 : (SystemClock::getTime() / 20) % frames;
        if (scene::IMesh* mesh = shown->getMesh(s32(frame), 255, -1, -1))
            for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
            {
                const scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
                driver->drawVertexPrimitiveList(buffer->getVertices(), buffer->getVertexCount(), buffer->getIndices(),
                                                buffer->getIndexCount() / 3, buffer->getVertexType(),
                                                video::PRIMITIVE_TRIANGLES, buffer->getIndexType());
            }
        driver->setViewPort(saved);
    }
    IGUIElement::draw();
}

} // namespace kel::gui
