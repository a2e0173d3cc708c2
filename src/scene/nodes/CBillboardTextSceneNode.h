#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/core/string.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/IBillboardTextSceneNode.h"
#include "kel/video/SMaterial.h"
#include "kel/video/SVertex.h"

namespace kel::gui
{
class IGUIBitmapFont;
class IGUIFont;
} // namespace kel::gui

namespace kel::scene
{

/// The engine's billboard text, type 'text': one quad a character in the transparent pass, placed each frame
/// by `animate` to face the active camera, centred on the node's absolute position (the node's rotation and
/// scale do not enter). The quads of the glyphs of sprite-bank texture t lie in buffer t, which draws with
/// material t. A font that is not a bitmap font leaves the node without glyphs: it draws nothing and has no
/// materials. It saves only the base's attributes and cannot be cloned.
class CBillboardTextSceneNode : public IBillboardTextSceneNode
{
public:
    /// The font is held; a null text is the empty text.
    CBillboardTextSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, gui::IGUIFont* font, const wchar* text,
                            const core::vector3df& position, const core::dimension2df& size, video::SColor colorTop,
                            video::SColor colorBottom);

    void setText(const wchar* text) override;
    void setTextColor(video::SColor) override {}

    /// Width of the whole line and height of each glyph in world units; a zero becomes 1.
    void setSize(const core::dimension2df& size) override;
    /// The dimension form with (bottom edge width, height); the top edge width is ignored.
    void setSize(f32 height, f32 bottomEdgeWidth, f32 topEdgeWidth) override;
    const core::dimension2df& getSize() const override { return size_; }
    /// Both edge widths are the size's width.
    void getSize(f32& height, f32& bottomEdgeWidth, f32& topEdgeWidth) const override;
    /// Gives every glyph one colour until the next `setText`, which uses the top and bottom colours again.
    void setColor(video::SColor overallColor) override;
    void setColor(video::SColor topColor, video::SColor bottomColor) override;
    void getColor(video::SColor& topColor, video::SColor& bottomColor) const override;

    void registerForRendering() override;
    /// Places the quads facing the active camera and updates the box.
    void animate(u32 timeMs) override;
    void render() override;
    /// The box around the quads of the last `animate`, in node coordinates.
    const core::box3df& getBoundingBox() const override { return box_; }
    /// The material of buffer `index`; past the last, the base's scratch material.
    video::SMaterial& getMaterial(u32 index) override;
    u32 getMaterialCount() const override { return buffers_.size(); }
    ESceneNodeType getType() const override { return SCENE_NODE_TEXT; }

private:
    using GlyphBuffer = CMeshBuffer<video::SVertex>;

    struct SGlyphInfo
    {
        u32 buffer;
        f32 width;
        f32 kerning;
        u32 firstIndex;
        u32 firstVertex;
    };

    void addBuffersUpTo(u32 texture);
    void drawBuffer(const GlyphBuffer& buffer) const;

    core::stringw text_;
    RefPtr<gui::IGUIBitmapFont> font_;
    core::dimension2df size_;
    core::box3df box_{-1, -1, -1, 1, 1, 1};
    video::SMaterial material_;
    video::SColor colorTop_;
    video::SColor colorBottom_;
    core::array<SGlyphInfo> glyphs_;
    /// One for each texture of the font's sprite bank; empty without a bitmap font.
    core::array<RefPtr<GlyphBuffer>> buffers_;
    /// True while the driver draws `buffers_`, which a new text must then leave as they are.
    bool buffersInUse_ = false;
    /// A new text given while the buffers are drawn moves them here (once), with every element where it was, and
    /// the drawing goes on with them to its end.
    core::array<RefPtr<GlyphBuffer>> retiredBuffers_;
    bool buffersRetired_ = false;
};

} // namespace kel::scene
