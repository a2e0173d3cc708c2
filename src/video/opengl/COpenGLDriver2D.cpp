/*
 * Draws images, rectangles, lines and points with immediate-mode GL calls, using a projection that
 * maps one unit to one pixel. A draw first settles the texture stages, then calls
 * setRenderStates2D, and only then emits vertices, because that method reads the texture bound on
 * stage 0 and GL allows no state changes between glBegin and glEnd. Unscaled images are clipped on
 * the CPU by cutting the quad and its source together; the stretched image and the indexed batch
 * use GL's scissor test instead. Matrices are loaded only on entry into 2D mode or after a
 * transformation change, which renderMode_ and transformsChanged_ record, while lastMaterial_
 * holds the material later changes are compared with.
 */
#include "video/opengl/COpenGLDriver.h"

#include "video/opengl/COpenGLTexture.h"

#include <algorithm>

// 2D drawing in pixels of the current target, (0, 0) at the upper left.

namespace kel::video
{

namespace
{

// Sets GL's current colour, which stays in force for the vertices that follow. One call therefore
// serves a whole batch, and a gradient needs one before each vertex.
void color4(SColor color)
{
    glColor4ub(GLubyte(color.getRed()), GLubyte(color.getGreen()), GLubyte(color.getBlue()), GLubyte(color.getAlpha()));
}

/// One image quad: where it goes and which part of the source it shows.
struct SImageQuad
{
    // Width and Height count for the source and the target alike, so a quad of this kind is never
    // scaled.
    s32 X, Y, SourceX, SourceY, Width, Height;
};

/// Cuts one axis of a quad to [low, high); false when nothing is left.
bool cutAxis(s32& position, s32& source, s32& extent, s32 low, s32 high)
{
    // A cut at the low end moves the source start along with the position, so the remaining pixels
    // keep their place in the image. With position -10, source 0, extent 64 and the range [0, 30),
    // this step gives position 0, source 10, extent 54; the next one shortens the extent to 30.
    if (position < low)
    {
        extent -= low - position;
        source += low - position;
        position = low;
    }
    if (position + extent > high)
        extent = high - position;
    // A quad wholly outside the range ends with a zero or negative extent: position 40 with high
    // 30 gives -10. The fields are then meaningless and must not be drawn.
    return extent > 0;
}

/// Cuts a quad to the area from (left, top) to (right, bottom); false when nothing is left.
bool cutQuad(SImageQuad& quad, s32 left, s32 top, s32 right, s32 bottom)
{
    // Both axes are cut before the results are combined; the quad may be used only when something
    // is left on each.
    const bool across = cutAxis(quad.X, quad.SourceX, quad.Width, left, right);
    const bool down = cutAxis(quad.Y, quad.SourceY, quad.Height, top, bottom);
    return across && down;
}

/// The quad for `source` drawn at `position`, cut to the clip rectangle (if any) and the target.
bool clipQuad(SImageQuad& quad, const core::vector2d<s32>& position, const core::rect<s32>& source,
              const core::rect<s32>* clip, const core::dimension2d<u32>& target)
{
    quad = {position.X,        position.Y,        source.UpperLeftCorner.X, source.UpperLeftCorner.Y,
            source.getWidth(), source.getHeight()};
    if (clip && !cutQuad(quad, clip->UpperLeftCorner.X, clip->UpperLeftCorner.Y, clip->LowerRightCorner.X,
                         clip->LowerRightCorner.Y))
        return false;
    // The second cut, to the target itself, also applies without a clip rectangle. The limit of
    // 0x7FFFFFFF keeps the unsigned size from turning negative in the cast to s32.
    return cutQuad(quad, 0, 0, s32(std::min<u32>(target.Width, 0x7FFFFFFF)),
                   s32(std::min<u32>(target.Height, 0x7FFFFFFF)));
}

/// Texture coordinates of a part of a texture.
struct STextureArea
{
    f32 Left, Top, Right, Bottom;
};

// Turns a pixel rectangle into texture coordinates by dividing by the texture's original size, so
// callers give source rectangles in pixels of the original image. For an original size of 256 x
// 128, the part at (64, 32) of 64 x 64 pixels gives left 0.25, top 0.25, right 0.5 and bottom
// 0.75.
STextureArea textureArea(const ITexture* texture, s32 x, s32 y, s32 width, s32 height)
{
    const core::dimension2d<u32>& size = texture->getOriginalSize();
    const f32 w = f32(size.Width);
    const f32 h = f32(size.Height);
    return {f32(x) / w, f32(y) / h, f32(x + width) / w, f32(y + height) / h};
}

/// Emits one quad of GL_QUADS: upper left, upper right, lower right, lower left.
void emitQuad(const STextureArea& area, f32 x, f32 y, f32 width, f32 height)
{
    glTexCoord2f(area.Left, area.Top);
    glVertex2f(x, y);
    glTexCoord2f(area.Right, area.Top);
    glVertex2f(x + width, y);
    glTexCoord2f(area.Right, area.Bottom);
    glVertex2f(x + width, y + height);
    glTexCoord2f(area.Left, area.Bottom);
    glVertex2f(x, y + height);
}

// Must run between glBegin(GL_QUADS) and glEnd, with a quad that clipQuad has accepted.
void emitQuad(const ITexture* texture, const SImageQuad& quad)
{
    emitQuad(textureArea(texture, quad.SourceX, quad.SourceY, quad.Width, quad.Height), f32(quad.X), f32(quad.Y),
             f32(quad.Width), f32(quad.Height));
}

/// Limits drawing to `clip`, whose y runs down from the target's top; false for an invalid rectangle.
bool scissor(const core::rect<s32>& clip, const core::dimension2d<u32>& target)
{
    // The test is made before anything is enabled, so a caller may return at once on false. After
    // true, the caller has to disable the scissor test itself, or later drawing stays limited too.
    if (!clip.isValid())
        return false;
    glEnable(GL_SCISSOR_TEST);
    // GL measures the scissor box from the target's lower edge, so the y value is turned round. On
    // a target 600 high, a clip from y 100 to 200 starts at 600 - 200 = 400 and is 100 high.
    glScissor(clip.UpperLeftCorner.X, s32(target.Height) - clip.LowerRightCorner.Y, clip.getWidth(), clip.getHeight());
    return true;
}

// One corner below 255 is enough to need blending for the whole quad, since GL interpolates alpha
// between the corners.
bool anyTranslucent(const SColor* colors, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (colors[i].getAlpha() < 255)
            return true;
    return false;
}

} // namespace

void COpenGLDriver::setRenderStates2D(bool alpha, bool texture, bool alphaChannel)
{
    // Consecutive 2D calls skip this block. It runs again when another mode was in force or when
    // transformsChanged_ says the loaded matrices no longer fit.
    if (renderMode_ != RENDER_MODE_2D || transformsChanged_)
    {
        // Whatever the mode was left in: after enableMaterial2D(false) in 3D, a renderer is still in force.
        unsetRendererInForce();

        // Loaded on every entry into 2D: a 3D draw in between loads its own matrices.
        const core::dimension2d<u32>& size = getCurrentRenderTargetSize();
        const f32 w = f32(size.Width);
        const f32 h = -f32(size.Height);
        // Column-major, with the height negated so that y runs downwards. On an 800 x 600 target x
        // becomes 2x / 800 - 1 and y becomes 1 - 2y / 600, so (0, 0) lands on (-1, 1) and (800,
        // 600) on (1, -1).
        const GLfloat projection[16] = {2.0f / w, 0.0f, 0.0f, 0.0f, 0.0f,  2.0f / h, 0.0f, 0.0f,
                                        0.0f,     0.0f, 0.5f, 0.0f, -1.0f, 1.0f,     0.0f, 1.0f};
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // This small shift moves whole-number coordinates off the pixel edges and centres, where
        // rounding could make points, lines and filled quads hit neighbouring pixels.
        glTranslatef(0.375f, 0.375f, 0.0f);
        selectTextureUnit(0);
        transformsChanged_ = false;

        if (!material2DEnabled_)
        {
            // Entry applies the plain 2D material in full, whatever the last material was.
            // Recording it in lastMaterial_ keeps later comparisons in line with what GL holds.
            setBasicRenderStates(initMaterial2D_, lastMaterial_, true);
            lastMaterial_ = initMaterial2D_;
        }
        stateCache_.setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (extensions_.has(EXTENSION_EXT_clip_volume_hint))
            glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, GL_FASTEST);
    }
    if (material2DEnabled_)
    {
        // Lighting has to be off, as GL would otherwise compute the vertex colour from lights and
        // ignore the one set by glColor. This branch runs on every call, not just on entry, so
        // changes to material2D_ between two 2D draws take effect.
        material2D_.Lighting = false;
        setBasicRenderStates(material2D_, lastMaterial_, false);
        lastMaterial_ = material2D_;
    }

    // Without a texture there is no texture alpha to blend by, so the request is dropped.
    alphaChannel = alphaChannel && texture;
    const bool blend = alphaChannel || alpha;
    stateCache_.setBlend(blend);
    if (blend)
    {
        // Fragments with an alpha of zero are discarded rather than blended.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.0f);
    }
    else
        glDisable(GL_ALPHA_TEST);

    if (texture)
    {
        // Sampler parameters, the texture matrix and the texture environment below all act on the
        // selected unit, so unit 0 must be selected first.
        selectTextureUnit(0);
        const ITexture* bound = stageTextures_[0].get();
        // The plain 2D mode forces nearest filtering and repeat wrapping; with an enabled 2D
        // material this is left alone. The driver type check has to come before the cast to
        // COpenGLTexture.
        if (!material2DEnabled_ && bound && bound->getDriverType() == DRIVER_OPENGL)
        {
            // These values belong to the texture, not to the stage, so they are remembered with
            // it. Any code that changes a parameter in GL must update this record as well, or the
            // comparison below skips a call that is needed.
            COpenGLTexture::SSamplerState& sampler = static_cast<const COpenGLTexture*>(bound)->samplerState();
            auto set = [](GLint& known, GLenum name, GLint value)
            {
                if (known != value)
                {
                    glTexParameteri(GL_TEXTURE_2D, name, value);
                    known = value;
                }
            };
            set(sampler.MinFilter, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            set(sampler.MagFilter, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            set(sampler.WrapS, GL_TEXTURE_WRAP_S, GL_REPEAT);
            set(sampler.WrapT, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }

        // The material's texture matrix stays the material's: GL's alone is replaced, upright for render
        // targets, which are stored upside down.
        glMatrixMode(GL_TEXTURE);
        if (bound && bound->isRenderTarget())
        {
            // Maps t to 1 - t: a coordinate of 0.25 reads at 0.75.
            const GLfloat flip[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f,  0.0f, 1.0f};
            glLoadMatrixf(flip);
        }
        else
            glLoadIdentity();
        // Leaves the model-view matrix selected, as the entry block does.
        glMatrixMode(GL_MODELVIEW);

        const bool combine =
            extensions_.has(EXTENSION_ARB_texture_env_combine) || extensions_.has(EXTENSION_EXT_texture_env_combine);
        // Exactly one alpha source is wanted here, so alpha is taken from the texture or the
        // vertex colour alone, while red, green and blue are still multiplied. A colour alpha of
        // 128 with the texture's alpha unused gives an evenly half-transparent image, even where
        // the texture's alpha is 0. When both are wanted, plain modulation multiplies them.
        if (combine && alphaChannel != alpha)
        {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, alphaChannel ? GL_TEXTURE : GL_PRIMARY_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
            glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
            glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
        }
        else
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    renderMode_ = RENDER_MODE_2D;
}

void COpenGLDriver::draw2DImage(const ITexture* texture, const core::vector2d<s32>& destination,
                                const core::rect<s32>& source, const core::rect<s32>* clip, SColor color,
                                bool useAlphaChannelOfTexture)
{
    const DrawScope scope(*this);
    if (!texture || !source.isValid())
        return;
    // Clipping comes before any texture or state change, so an image that is wholly cut away costs
    // no GL call here.
    SImageQuad quad;
    if (!clipQuad(quad, destination, source, clip, getCurrentRenderTargetSize()))
        return;
    disableTextureStagesFrom(1);
    if (!setActiveTexture(0, texture))
        return;
    setRenderStates2D(color.getAlpha() < 255, true, useAlphaChannelOfTexture);
    color4(color);
    glBegin(GL_QUADS);
    emitQuad(texture, quad);
    glEnd();
}

void COpenGLDriver::draw2DImageBatch(const ITexture* texture, const core::array<core::vector2d<s32>>& positions,
                                     const core::array<core::rect<s32>>& sourceRects, const core::rect<s32>* clip,
                                     SColor color, bool useAlphaChannelOfTexture)
{
    const DrawScope scope(*this);
    if (!texture)
        return;
    // Surplus entries in the longer array are ignored.
    const u32 count = std::min(positions.size(), sourceRects.size());
    disableTextureStagesFrom(1);
    if (!setActiveTexture(0, texture))
        return;
    setRenderStates2D(color.getAlpha() < 255, true, useAlphaChannelOfTexture);
    color4(color);
    const core::dimension2d<u32>& target = getCurrentRenderTargetSize();
    glBegin(GL_QUADS);
    for (u32 i = 0; i < count; ++i)
    {
        SImageQuad quad;
        // An invalid or fully clipped entry is skipped and the rest are still drawn, unlike in the
        // indexed batch, which stops.
        if (sourceRects[i].isValid() && clipQuad(quad, positions[i], sourceRects[i], clip, target))
            emitQuad(texture, quad);
    }
    glEnd();
}

// Stretches the source over the destination, so clipping is left to the scissor test and the
// texture coordinates need no adjusting. The corner colours run upper left, lower left, lower
// right, upper right; a null `colors` draws the image in its own colours.
void COpenGLDriver::draw2DImage(const ITexture* texture, const core::rect<s32>& destination,
                                const core::rect<s32>& source, const core::rect<s32>* clip, const SColor* colors,
                                bool useAlphaChannelOfTexture)
{
    const DrawScope scope(*this);
    if (!texture)
        return;
    const STextureArea area =
        textureArea(texture, source.UpperLeftCorner.X, source.UpperLeftCorner.Y, source.getWidth(), source.getHeight());
    static const SColor white[4] = {SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF)};
    const SColor* c = colors ? colors : white;
    disableTextureStagesFrom(1);
    setActiveTexture(0, texture);
    setRenderStates2D(anyTranslucent(c, 4), true, useAlphaChannelOfTexture);
    if (clip && !scissor(*clip, getCurrentRenderTargetSize()))
        return;
    const f32 left = f32(destination.UpperLeftCorner.X);
    const f32 top = f32(destination.UpperLeftCorner.Y);
    const f32 right = f32(destination.LowerRightCorner.X);
    const f32 bottom = f32(destination.LowerRightCorner.Y);
    glBegin(GL_QUADS);
    color4(c[0]);
    glTexCoord2f(area.Left, area.Top);
    glVertex2f(left, top);
    // The vertices go clockwise from the upper left while the colours are stored the other way
    // round, hence the order 0, 3, 2, 1.
    color4(c[3]);
    glTexCoord2f(area.Right, area.Top);
    glVertex2f(right, top);
    color4(c[2]);
    glTexCoord2f(area.Right, area.Bottom);
    glVertex2f(right, bottom);
    color4(c[1]);
    glTexCoord2f(area.Left, area.Bottom);
    glVertex2f(left, bottom);
    glEnd();
    if (clip)
        glDisable(GL_SCISSOR_TEST);
}

void COpenGLDriver::draw2DImageBatch(const ITexture* texture, const core::vector2d<s32>& position,
                                     const core::array<core::rect<s32>>& sourceRects, const core::array<s32>& indices,
                                     const core::rect<s32>* clip, SColor color, bool useAlphaChannelOfTexture)
{
    const DrawScope scope(*this);
    if (!texture)
        return;
    disableTextureStagesFrom(1);
    if (!setActiveTexture(0, texture))
        return;
    setRenderStates2D(color.getAlpha() < 255, true, useAlphaChannelOfTexture);
    color4(color);
    if (clip && !scissor(*clip, getCurrentRenderTargetSize()))
        return;
    core::vector2d<s32> at = position;
    for (u32 i = 0; i < indices.size(); ++i)
    {
        const s32 index = indices[i];
        // A bad index ends the run instead of being skipped. It breaks out rather than returning,
        // so that the scissor test is still switched off below.
        if (index < 0 || u32(index) >= sourceRects.size())
            break;
        const core::rect<s32>& r = sourceRects[u32(index)];
        if (!r.isValid())
            break;
        glBegin(GL_QUADS);
        emitQuad(textureArea(texture, r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.getWidth(), r.getHeight()), f32(at.X),
                 f32(at.Y), f32(r.getWidth()), f32(r.getHeight()));
        glEnd();
        // The position advances by the source width even for quads outside the clip. With widths 8
        // and 6 from x = 100, the quads start at 100 and 108, and a third would start at 114.
        at.X += r.getWidth();
    }
    if (clip)
        glDisable(GL_SCISSOR_TEST);
}

void COpenGLDriver::draw2DRectangle(SColor color, const core::rect<s32>& area, const core::rect<s32>* clip)
{
    const DrawScope scope(*this);
    // Unbinding from stage 0 on leaves no texture that could tint the fill.
    disableTextureStagesFrom(0);
    setRenderStates2D(color.getAlpha() < 255, false, false);
    core::rect<s32> r = area;
    if (clip)
        r.clipAgainst(*clip);
    if (!r.isValid())
        return;
    color4(color);
    glRectf(f32(r.UpperLeftCorner.X), f32(r.UpperLeftCorner.Y), f32(r.LowerRightCorner.X), f32(r.LowerRightCorner.Y));
}

void COpenGLDriver::draw2DRectangle(const core::rect<s32>& area, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                                    SColor lowerRight, const core::rect<s32>* clip)
{
    const DrawScope scope(*this);
    // Clipping happens before the colours are assigned, so they sit on the corners of the clipped
    // rectangle and the whole gradient spans what is left of it.
    core::rect<s32> r = area;
    if (clip)
        r.clipAgainst(*clip);
    if (!r.isValid())
        return;
    disableTextureStagesFrom(0);
    // This order matters only to the alpha check; the vertices below go round the outline, with
    // lower right before lower left.
    const SColor colors[4] = {upperLeft, upperRight, lowerLeft, lowerRight};
    setRenderStates2D(anyTranslucent(colors, 4), false, false);
    glBegin(GL_QUADS);
    color4(upperLeft);
    glVertex2f(f32(r.UpperLeftCorner.X), f32(r.UpperLeftCorner.Y));
    color4(upperRight);
    glVertex2f(f32(r.LowerRightCorner.X), f32(r.UpperLeftCorner.Y));
    color4(lowerRight);
    glVertex2f(f32(r.LowerRightCorner.X), f32(r.LowerRightCorner.Y));
    color4(lowerLeft);
    glVertex2f(f32(r.UpperLeftCorner.X), f32(r.LowerRightCorner.Y));
    glEnd();
}

void COpenGLDriver::draw2DLine(const core::vector2d<s32>& start, const core::vector2d<s32>& end, SColor color)
{
    const DrawScope scope(*this);
    // A GL line of no length draws nothing, so a single point is drawn as a pixel. Negative
    // coordinates are dropped first, since the cast to u32 would make them huge. drawPixel opens a
    // DrawScope of its own inside this one, so scopes must be able to nest.
    if (start == end)
    {
        if (start.X >= 0 && start.Y >= 0)
            drawPixel(u32(start.X), u32(start.Y), color);
        return;
    }
    disableTextureStagesFrom(0);
    setRenderStates2D(color.getAlpha() < 255, false, false);
    // The end with the larger coordinate reaches half a pixel further, so both end pixels are drawn.
    f32 x0 = f32(start.X), y0 = f32(start.Y), x1 = f32(end.X), y1 = f32(end.Y);
    // Each axis is handled by itself: from (10, 5) to (2, 5) the start becomes x 10.5, and y stays
    // 5 at both ends.
    if (start.X < end.X)
        x1 += 0.5f;
    else if (start.X > end.X)
        x0 += 0.5f;
    if (start.Y < end.Y)
        y1 += 0.5f;
    else if (start.Y > end.Y)
        y0 += 0.5f;
    glBegin(GL_LINES);
    color4(color);
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
    glEnd();
}

void COpenGLDriver::drawPixel(u32 x, u32 y, const SColor& color)
{
    const DrawScope scope(*this);
    const core::dimension2d<u32>& target = getCurrentRenderTargetSize();
    if (x > target.Width || y > target.Height)
        return;
    disableTextureStagesFrom(0);
    setRenderStates2D(color.getAlpha() < 255, false, false);
    glBegin(GL_POINTS);
    color4(color);
    // The limit keeps a large unsigned coordinate from turning negative as a GLint.
    glVertex2i(GLint(std::min<u32>(x, 0x7FFFFFFF)), GLint(std::min<u32>(y, 0x7FFFFFFF)));
    glEnd();
}

} // namespace kel::video
