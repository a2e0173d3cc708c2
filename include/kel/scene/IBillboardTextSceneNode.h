#pragma once

#include "kel/scene/IBillboardSceneNode.h"

namespace kel::scene
{

/// A line of text on camera-facing quads, one a character, textured with the glyphs of a bitmap font. The
/// size is that of the whole line in world units; each character takes a share of the width by its glyph's
/// width. The billboard's upper and lower colours tint the glyphs.
class IBillboardTextSceneNode : public IBillboardSceneNode
{
public:
    using IBillboardSceneNode::IBillboardSceneNode;

    /// Copies the zero-terminated text (null: empty) and lays out its glyphs anew, in the current top and
    /// bottom colours. Nothing without a bitmap font.
    virtual void setText(const wchar* text) = 0;
    /// Accepted for the text node's sake; the glyphs' colours come from `setColor`.
    virtual void setTextColor(video::SColor color) = 0;
};

} // namespace kel::scene
