/*
 * Turns a string into textured quads, one for each character the font can draw, and keeps them
 * facing the active camera. Construction prepares one buffer per sprite-bank texture; `setText`
 * then fills the buffers with colours, texture coordinates and indices, and notes in `glyphs_`
 * where each quad lies. Corner positions come later: `animate` walks `glyphs_` and writes them in
 * world space, so a new text needs an `animate` before its `render`. `glyphs_` and `buffers_`
 * index each other and must be rebuilt together. Without a bitmap font `font_` stays null, and the
 * methods that work on glyphs return early.
 */
#include "scene/nodes/CBillboardTextSceneNode.h"

#include "kel/core/Logging.h"
#include "kel/gui/IGUIBitmapFont.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/ITexture.h"
#include "kel/video/IVideoDriver.h"
#include "scene/nodes/CameraFacing.h"
#include "scene/nodes/MeshNodeHelpers.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kel::scene
{

namespace
{

/// 16-bit indices reach 65,536 vertices: 16,384 quads. A buffer with more quads is drawn in batches of that
/// many, and each quad's indices count from the start of its batch.
constexpr u32 BatchVertices = 65536;

/// The glyph that the font draws for `c`: its texture number and source rectangle, or nothing when the
/// sprite bank does not hold what the font names.
struct SGlyphSource
{
    u32 texture;
    core::recti rect;
};

// Both passes of `setText` call this and must get the same answer for a character, since the first
// sizes the lists that the second fills. Only the first frame of a sprite is used, so an animated
// sprite shows as a still glyph.
std::optional<SGlyphSource> glyphSource(const gui::IGUIBitmapFont& font, const gui::IGUISpriteBank& bank, wchar c)
{
    const core::array<gui::SGUISprite>& sprites = const_cast<gui::IGUISpriteBank&>(bank).getSprites();
    const core::array<core::recti>& positions = const_cast<gui::IGUISpriteBank&>(bank).getPositions();
    const u32 sprite = font.getSpriteIndexForCharacter(c);
    // The bound is tested first, so `sprites[sprite]` is read only for an index inside the list.
    if (sprite >= sprites.size() || sprites[sprite].Frames.empty())
        return std::nullopt;
    const gui::SGUISpriteFrame& frame = sprites[sprite].Frames[0];
    if (frame.rectNumber >= positions.size() || frame.textureNumber >= bank.getTextureCount())
        return std::nullopt;
    return SGlyphSource{frame.textureNumber, positions[frame.rectNumber]};
}

/// A texture coordinate of pixel edge `pixel` on a side of `extent` texels; 0 for a texture without texels.
f32 coordinate(f32 pixel, u32 extent) { return extent ? pixel / f32(extent) : 0.0f; }

} // namespace

CBillboardTextSceneNode::CBillboardTextSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id,
                                                 gui::IGUIFont* font, const wchar* text,
                                                 const core::vector3df& position, const core::dimension2df& size,
                                                 video::SColor colorTop, video::SColor colorBottom)
    : IBillboardTextSceneNode(parent, manager, id, position),
      size_(0, 0),
      colorTop_(colorTop),
      colorBottom_(colorBottom)
{
    material_.MaterialType = video::MATERIAL_TRANSPARENT_ALPHA_CHANNEL;
    material_.MaterialTypeParam = 1.0f / 255.0f;
    material_.Lighting = false;
    material_.ZWriteEnable = false;
    material_.BackfaceCulling = false;

    if (font)
    {
        auto* bitmapFont =
            font->getType() == gui::GUI_FONT_TYPE_BITMAP ? dynamic_cast<gui::IGUIBitmapFont*>(font) : nullptr;
        if (!bitmapFont)
            Logging::log("Sorry, CBillboardTextSceneNode does not support this font type", LOG_INFORMATION);
        else
        {
            font_ = bitmapFont;
            // The count is tested before 1 is taken from it: 0 - 1 would wrap to the largest u32,
            // and the loop in `addBuffersUpTo` could then never end.
            if (const gui::IGUISpriteBank* bank = font_->getSpriteBank(); bank && bank->getTextureCount())
                addBuffersUpTo(bank->getTextureCount() - 1);
        }
    }
    // Comes after the font, colours and buffers, all of which `setText` reads.
    setText(text);
    CBillboardTextSceneNode::setSize(size);
    AutomaticCulling = CULLING_BOX;
}

// Keeps the rule that buffer t draws with texture t. It only appends: with one buffer present and
// `texture` 2, it adds buffers 1 and 2. The caller must have checked that the font and its bank
// exist.
void CBillboardTextSceneNode::addBuffersUpTo(u32 texture)
{
    const gui::IGUISpriteBank* bank = font_->getSpriteBank();
    while (buffers_.size() <= texture)
    {
        RefPtr<GlyphBuffer> buffer = makeRef<GlyphBuffer>();
        buffer->getMaterial() = material_;
        // The current size is the index the new buffer will get, so the texture must be fetched
        // before the buffer is appended.
        buffer->getMaterial().TextureLayer[0].Texture = bank->getTexture(buffers_.size());
        buffers_.push_back(std::move(buffer));
    }
}

// Works in two passes over the text: the first counts the quads of each texture, the second writes
// them. Characters without a glyph are skipped in both and take up no width.
void CBillboardTextSceneNode::setText(const wchar* text)
{
    if (!font_)
        return;
    text_ = text ? text : L"";
    glyphs_.clear();
    // A second text during the same drawing takes the other branch: `buffers_` is by then the
    // fresh set, which the driver is not reading, and can be cleared in place. Retiring again
    // would overwrite the set still being drawn.
    if (buffersInUse_ && !buffersRetired_)
    {
        // Set while the text is drawn: the driver still reads the glyphs it was given, and the old text is
        // drawn whole in this frame.
        core::array<RefPtr<GlyphBuffer>> fresh;
        fresh.reallocate(buffers_.size());
        for (const RefPtr<GlyphBuffer>& buffer : buffers_)
        {
            fresh.push_back(makeRef<GlyphBuffer>());
            // Copied from the old buffer rather than from `material_`, so that changes made
            // through `getMaterial` outlive the new text.
            fresh.getLast()->getMaterial() = buffer->getMaterial();
        }
        retiredBuffers_ = std::move(buffers_);
        buffers_ = std::move(fresh);
        buffersRetired_ = true;
    }
    else
        for (RefPtr<GlyphBuffer>& buffer : buffers_)
        {
            buffer->vertices.clear();
            buffer->indices.clear();
        }
    gui::IGUISpriteBank* bank = font_->getSpriteBank();
    if (!bank)
        return;

    // Counted first, so that every list grows once.
    std::vector<u32> quads;
    for (u32 i = 0; i < text_.size(); ++i)
        if (const auto source = glyphSource(*font_, *bank, text_[i]))
        {
            // The bank may hold more textures now than at construction. Growing the buffers first
            // and the counters to the same size keeps both indices by `source->texture` in range.
            addBuffersUpTo(source->texture);
            quads.resize(buffers_.size());
            ++quads[source->texture];
        }
    u32 total = 0;
    for (u32 t = 0; t < quads.size(); ++t)
    {
        buffers_[t]->vertices.reallocate(quads[t] * 4);
        buffers_[t]->indices.reallocate(quads[t] * 6);
        total += quads[t];
    }
    glyphs_.reallocate(total);

    for (u32 i = 0; i < text_.size(); ++i)
    {
        const auto source = glyphSource(*font_, *bank, text_[i]);
        if (!source)
            continue;
        const core::recti& rect = source->rect;
        GlyphBuffer& buffer = *buffers_[source->texture];
        const video::ITexture* texture = bank->getTexture(source->texture);
        // A missing texture gets extent 0, for which `coordinate` returns 0 instead of dividing by
        // zero.
        const core::dimension2du extent = texture ? texture->getOriginalSize() : core::dimension2du(0, 0);
        // Half a texel wider on every side.
        const f32 left = coordinate(f32(rect.UpperLeftCorner.X) - 0.5f, extent.Width);
        // A glyph from pixel 10 to pixel 20 on a side of 64 texels runs from 9.5 / 64 to 20.5 /
        // 64.
        const f32 right = coordinate(f32(rect.LowerRightCorner.X) + 0.5f, extent.Width);
        const f32 top = coordinate(f32(rect.UpperLeftCorner.Y) - 0.5f, extent.Height);
        const f32 bottom = coordinate(f32(rect.LowerRightCorner.Y) + 0.5f, extent.Height);

        const u32 firstIndex = buffer.indices.size();
        const u32 firstVertex = buffer.vertices.size();
        const core::vector3df nowhere(0, 0, 0);
        // The corner order is bottom right, top right, top left, bottom left. `animate` and the
        // two-colour `setColor` rely on it. Position and normal are placeholders until `animate`
        // writes them.
        buffer.vertices.push_back(video::SVertex(nowhere, nowhere, colorBottom_, {right, bottom}));
        buffer.vertices.push_back(video::SVertex(nowhere, nowhere, colorTop_, {right, top}));
        buffer.vertices.push_back(video::SVertex(nowhere, nowhere, colorTop_, {left, top}));
        buffer.vertices.push_back(video::SVertex(nowhere, nowhere, colorBottom_, {left, bottom}));
        // Quad 16,384 starts at vertex 65,536 and so gets base 0 again, the next one base 4. As
        // the batch size is a multiple of 4, no quad straddles two batches, and the largest index
        // is 65,532 + 3 = 65,535, which still fits u16.
        const u32 base = firstVertex % BatchVertices;
        for (u32 corner : {0u, 2u, 1u, 0u, 3u, 2u})
            buffer.indices.push_back(u16(base + corner));

        // The predecessor is the previous character of the text, even if that one has no glyph;
        // the first character has none.
        const s32 kerning = font_->getKerningWidth(&text_[i], i ? &text_[i - 1] : nullptr);
        glyphs_.push_back(SGlyphInfo{source->texture, f32(rect.getWidth()), f32(kerning), firstIndex, firstVertex});
    }
}

// A zero width would make `h` in `animate` a null vector, leaving the cross product that gives the
// vertical without a direction. The new size shows after the next `animate`.
void CBillboardTextSceneNode::setSize(const core::dimension2df& size)
{
    size_ = size;
    if (size_.Width == 0.0f)
        size_.Width = 1.0f;
    if (size_.Height == 0.0f)
        size_.Height = 1.0f;
}

void CBillboardTextSceneNode::setSize(f32 height, f32 bottomEdgeWidth, f32)
{
    setSize(core::dimension2df(bottomEdgeWidth, height));
}

void CBillboardTextSceneNode::getSize(f32& height, f32& bottomEdgeWidth, f32& topEdgeWidth) const
{
    height = size_.Height;
    bottomEdgeWidth = size_.Width;
    topEdgeWidth = size_.Width;
}

// Writes only the vertices and leaves `colorTop_` and `colorBottom_`, so `getColor` goes on
// returning that pair.
void CBillboardTextSceneNode::setColor(video::SColor overallColor)
{
    if (!font_ || text_.empty())
        return;
    for (RefPtr<GlyphBuffer>& buffer : buffers_)
        for (video::SVertex& vertex : buffer->vertices)
            vertex.color = overallColor;
}

void CBillboardTextSceneNode::setColor(video::SColor topColor, video::SColor bottomColor)
{
    if (!font_)
        return;
    colorTop_ = topColor;
    colorBottom_ = bottomColor;
    // Corners 1 and 2 of each quad are its top ones: in the second quad, vertices 5 and 6 take the
    // top colour, 4 and 7 the bottom one.
    for (RefPtr<GlyphBuffer>& buffer : buffers_)
        for (u32 v = 0; v < buffer->vertices.size(); ++v)
            buffer->vertices[v].color = v % 4 == 1 || v % 4 == 2 ? topColor : bottomColor;
}

void CBillboardTextSceneNode::getColor(video::SColor& topColor, video::SColor& bottomColor) const
{
    topColor = colorTop_;
    bottomColor = colorBottom_;
}

void CBillboardTextSceneNode::registerForRendering()
{
    registerWhenVisible(*this, RENDER_PASS_TRANSPARENT);
    ISceneNode::registerForRendering();
}

void CBillboardTextSceneNode::animate(u32 timeMs)
{
    // Held, should an animator remove it.
    RefPtr<CBillboardTextSceneNode> self(this);
    // Runs first, because animators may move or hide the node, and the position and visibility are
    // read below.
    ISceneNode::animate(timeMs);
    const ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (!Visible || !font_ || !camera)
        return;

    // The line's length in font pixels, kerning included. Dividing by it scales the text to
    // `size_.Width` whatever its length. Widths 10 and 20 with kernings 0 and 2 give 32; at a size
    // width of 64 the quads are 20 and 40 units wide and the second kerning takes 4.
    f32 textLength = 0;
    for (const SGlyphInfo& glyph : glyphs_)
        textLength += glyph.width + glyph.kerning;
    // An empty text, or negative kerning that outweighs the widths, must not reach the divisions
    // below.
    if (textLength <= 0)
        textLength = 1;

    const core::vector3df position = getAbsolutePosition();
    const SCameraFacing facing = cameraFacing(*camera);
    const core::vector3df& horizontal = facing.horizontal;
    const core::vector3df h = horizontal * (0.5f * size_.Width);
    // This points towards the bottom edge of the text: corners 0 and 3, which carry the bottom
    // colour and texture coordinates, are the ones that add it. Swapping the operands would turn
    // the text upside down. Its length follows the width until it is normalized, then becomes half
    // the height.
    core::vector3df vertical = h.crossProduct(facing.view);
    vertical.normalize();
    vertical *= 0.5f * size_.Height;
    const core::vector3df normal = -facing.view;

    core::vector3df start = position - h;
    for (const SGlyphInfo& glyph : glyphs_)
    {
        // Half the quad's width in world units, as the corners are measured from its centre.
        const f32 half = glyph.width / textLength * size_.Width * 0.5f;
        const core::vector3df centre = start + horizontal * half;
        const core::vector3df across = horizontal * half;
        video::SVertex* quad = &buffers_[glyph.buffer]->vertices[glyph.firstVertex];
        quad[0].position = centre + across + vertical;
        quad[1].position = centre + across - vertical;
        quad[2].position = centre - across - vertical;
        quad[3].position = centre - across + vertical;
        for (u32 c = 0; c < 4; ++c)
            quad[c].normal = normal;
        // Moves on by the other half of the quad and then its kerning. In the example above
        // `start` goes from -32 to -12 and then to 32, the far end of the line.
        start = centre + horizontal * (size_.Width * glyph.kerning / textLength + half);
    }

    // Buffers without glyphs have no place and stay out of the box.
    bool any = false;
    // Replaced by the first filled buffer's box, not merged with it; merging would stretch the
    // result to the world origin.
    core::box3df box(0, 0, 0, 0, 0, 0);
    for (RefPtr<GlyphBuffer>& buffer : buffers_)
    {
        buffer->recalculateBoundingBox();
        if (buffer->vertices.empty())
            continue;
        if (any)
            box.addInternalBox(buffer->getBoundingBox());
        else
            box = buffer->getBoundingBox();
        any = true;
    }
    // The corners are in world space but the node's box is in node coordinates, hence the inverse
    // of the absolute transformation.
    core::matrix4 toNode = core::matrix4::zero();
    AbsoluteTransformation.getInverse(toNode);
    toNode.transformBoxEx(box);
    box_ = box;
}

// Requires a scene manager with a driver, which `render` has checked.
void CBillboardTextSceneNode::drawBuffer(const GlyphBuffer& buffer) const
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    const u32 count = buffer.vertices.size();
    if (count <= BatchVertices)
    {
        driver->drawMeshBuffer(&buffer);
        return;
    }
    // Four vertices go with six indices and two triangles. For 20,000 quads the first call draws
    // 65,536 vertices as 32,768 triangles; the second starts at vertex 65,536 and index 98,304 and
    // draws the other 14,464 vertices as 7,232 triangles.
    for (u32 first = 0; first < count; first += BatchVertices)
    {
        const u32 vertices = std::min(BatchVertices, count - first);
        driver->drawVertexPrimitiveList(&buffer.vertices[first], vertices, &buffer.indices[first / 4 * 6], vertices / 2,
                                        video::VERTEX_STANDARD, video::PRIMITIVE_TRIANGLES, video::INDEX_16_BIT);
    }
}

void CBillboardTextSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver || !font_)
        return;
    // The vertices are already in world space; the node's own transformation would move them a
    // second time.
    driver->setTransform(video::TRANSFORM_WORLD, core::matrix4());
    // A driver may call back into the application while it draws, and the application may remove the node or
    // give it another text there: the node and the glyphs drawn stay until the call returns.
    const RefPtr<CBillboardTextSceneNode> self(this);
    buffersInUse_ = true;
    // Taken before the first draw call, since `setText` may replace `buffers_` during one. The
    // loop must not go back to the member, whose buffers may by then be others.
    const RefPtr<GlyphBuffer>* drawing = buffers_.pointer();
    const u32 count = buffers_.size();
    for (u32 i = 0; i < count; ++i)
        if (const GlyphBuffer& buffer = *drawing[i]; !buffer.vertices.empty())
        {
            driver->setMaterial(buffer.getMaterial());
            drawBuffer(buffer);
        }
    // Reset only after the last draw call; from here on `setText` may clear buffers in place and
    // the retired ones can be released.
    buffersInUse_ = false;
    buffersRetired_ = false;
    retiredBuffers_.clear();
    if (DebugDataVisible & DEBUG_BOX)
    {
        // Unlike the vertices, `box_` is in node coordinates and needs the node's transformation.
        driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
        video::SMaterial debug;
        debug.Lighting = false;
        driver->setMaterial(debug);
        driver->draw3DBox(box_, video::SColor(0x00D0C398));
    }
}

// The reference points into the buffer, so it has to be fetched again after a text set during
// drawing, which replaces the buffers.
video::SMaterial& CBillboardTextSceneNode::getMaterial(u32 index)
{
    return index < buffers_.size() ? buffers_[index]->getMaterial() : ISceneNode::getMaterial(index);
}

} // namespace kel::scene
