/*
 * Draws vertex and index lists through GL client arrays, with a 3D and a 2D entry that differ in
 * the render states they set and then share one path. That path points GL at the parts of the
 * vertex record, issues the draw call and switches the arrays off again. Vertex pointers may be
 * null, which stands for a bound buffer object. Colours that GL cannot read in place are first
 * rewritten into a scratch array shared between calls, so the conversion has to come before the
 * arrays are set up.
 */
#include "video/opengl/COpenGLDriver.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Vertex and index lists, 3D and 2D, through client vertex arrays.

namespace kel::video
{

namespace
{

/// Where GL finds the parts of a vertex record.
struct SVertexLayout
{
    // Bytes from one vertex to the next.
    GLsizei Stride;
    /// Byte offset of the second texture coordinates (2 floats), or 0 for none.
    u32 SecondCoordinates;
    /// Byte offsets of tangent and binormal (3 floats each), or 0 for none.
    u32 Tangent;
    u32 Binormal;
};

// Indexed by the EVertexType value, so the rows must keep the enum's order. Offset 0 can stand for
// "none" because the position lies there. In the last row the binormal follows the three tangent
// floats: 36 + 12 = 48.
constexpr SVertexLayout VertexLayouts[] = {
    {sizeof(SVertex), 0, 0, 0},
    {sizeof(SVertexTwoCoords), 36, 0, 0},
    {sizeof(SVertexTangents), 0, 36, 48},
};
// These checks tie the plain numbers used below (12, 24, 28, 36, 48) to the real structs; a
// changed vertex struct stops the build instead of drawing garbage.
static_assert(sizeof(SVertex) == 36 && sizeof(SVertexTwoCoords) == 44 && sizeof(SVertexTangents) == 60);
static_assert(offsetof(SVertex, normal) == 12 && offsetof(SVertex, color) == 24 && offsetof(SVertex, texCoords) == 28);

/// `offset` bytes on from `base`. With a buffer object bound, GL takes `base` as an offset into the buffer, and it is
/// null for the buffer's start: the sum is formed on the address as a number, since no pointer may step off null.
const u8* at(const void* base, size_t offset)
{
    return reinterpret_cast<const u8*>(reinterpret_cast<std::uintptr_t>(base) + offset);
}

/// True when GL can read `SColor` words as they lie in memory: B, G, R, A bytes on little-endian hosts only.
bool readsColorsInPlace(const COpenGLExtensionTable& extensions)
{
    // Either extension will do. On a big-endian host the same word lies as A, R, G, B, which does
    // not fit GL_BGRA with unsigned bytes.
    return std::endian::native == std::endian::little &&
           (extensions.has(EXTENSION_ARB_vertex_array_bgra) || extensions.has(EXTENSION_EXT_vertex_array_bgra));
}

// Point lists are drawn with neither the texture coordinate array nor the normal array enabled.
bool isPointType(EPrimitiveType type) { return type == PRIMITIVE_POINTS || type == PRIMITIVE_POINT_SPRITES; }

} // namespace

// The buffer upload asks this too, so the colour order stored in a buffer object matches the
// pointer that drawClientArrays sets for it.
bool COpenGLDriver::vertexColorsInPlace() const { return readsColorsInPlace(extensions_); }

void COpenGLDriver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                            u32 primitiveCount, EVertexType vertexType, EPrimitiveType primitiveType,
                                            EIndexType indexType)
{
    const DrawScope scope(*this);
    if (vertexCount == 0 || primitiveCount == 0)
        return;
    drawVertexPrimitiveListGL(vertices, vertexCount, indices, primitiveCount, vertexType, primitiveType, indexType);
}

// Fills colorScratch_ with four tightly packed bytes per vertex, red first; drawClientArrays reads
// them with stride 0. The contents hold only until the next conversion.
void COpenGLDriver::convertVertexColors(const void* vertices, u32 vertexCount, EVertexType vertexType)
{
    // The scratch array only grows: after 1000 vertices it keeps its 4000 bytes for a later list
    // of 200.
    if (colorScratch_.size() < vertexCount * 4)
    {
        colorScratch_.clear();
        colorScratch_.setSize(vertexCount * 4);
    }
    if (u32(vertexType) >= std::size(VertexLayouts))
        return;
    const GLsizei stride = VertexLayouts[vertexType].Stride;
    u8* out = colorScratch_.pointer();
    for (u32 i = 0; i < vertexCount; ++i, out += 4)
    {
        u32 word = 0;
        // 24 is the colour's offset in the record. For vertex 2 with a stride of 44, the word is
        // read at 2 x 44 + 24 = 112. Copying the bytes avoids any demand on the alignment of the
        // caller's memory.
        std::memcpy(&word, at(vertices, size_t(i) * stride + 24), sizeof(word));
        const SColor color(word);
        out[0] = u8(color.getRed());
        out[1] = u8(color.getGreen());
        out[2] = u8(color.getBlue());
        out[3] = u8(color.getAlpha());
    }
}

void COpenGLDriver::drawVertexPrimitiveListGL(const void* vertices, u32 vertexCount, const void* indices,
                                              u32 primitiveCount, EVertexType vertexType, EPrimitiveType primitiveType,
                                              EIndexType indexType)
{
    if (!checkPrimitiveCount(primitiveCount))
        return;
    CNullVideoDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType, primitiveType,
                                              indexType);
    // Null vertices mean a bound buffer object, whose colours were already reordered when it was
    // uploaded.
    if (vertices && !readsColorsInPlace(extensions_))
        convertVertexColors(vertices, vertexCount, vertexType);

    setRenderStates3D();

    drawClientArrays(vertices, indices, primitiveCount, vertexType, primitiveType, indexType, true);
}

// Expects colorScratch_ to be filled already if `vertices` is memory whose colours GL cannot read
// in place. `threeD` selects three position floats and normals; otherwise two floats are read and
// normals are left out.
void COpenGLDriver::drawClientArrays(const void* vertices, const void* indices, u32 primitiveCount,
                                     EVertexType vertexType, EPrimitiveType primitiveType, EIndexType indexType,
                                     bool threeD)
{
    const bool multi = extensions_.multiTexture;
    // Texture coordinate calls act on the selected client unit, so unit 0 is selected before its
    // array is enabled and set.
    if (multi)
        stateCache_.setClientActiveTexture(0);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (!isPointType(primitiveType))
    {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        if (threeD)
            glEnableClientState(GL_NORMAL_ARRAY);
    }

    const bool known = u32(vertexType) < std::size(VertexLayouts);
    const bool stageOneTexture = stageTextures_[1] != nullptr;
    // 2D vertices have no tangent frame to hand on.
    const bool tangents = threeD && vertexType == VERTEX_TANGENTS;
    if (known)
    {
        const SVertexLayout& layout = VertexLayouts[vertexType];
        // Colours have three sources: the record itself as BGRA, the packed scratch copy, or a
        // bound buffer object that already holds RGBA bytes at the record's own stride.
        if (readsColorsInPlace(extensions_))
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, layout.Stride, at(vertices, 24));
        else if (vertices)
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, colorScratch_.pointer());
        else
            glColorPointer(4, GL_UNSIGNED_BYTE, layout.Stride, at(nullptr, 24));
        if (threeD)
            glNormalPointer(GL_FLOAT, layout.Stride, at(vertices, 12));
        glTexCoordPointer(2, GL_FLOAT, layout.Stride, at(vertices, 28));
        // In 2D only X and Y are read; the stride still steps over the whole record.
        glVertexPointer(threeD ? 3 : 2, GL_FLOAT, layout.Stride, vertices);
        if (multi)
        {
            // Leaves `unit` selected, which is why the cleanup below ends by selecting unit 0.
            auto coordinates = [&](u32 unit, GLint components, u32 offset)
            {
                stateCache_.setClientActiveTexture(unit);
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(components, GL_FLOAT, layout.Stride, at(vertices, offset));
            };
            // A standard vertex has one set of coordinates, so a texture on stage 1 reuses the set
            // at 28. Two-coordinate vertices supply their own at 36. Tangent vertices pass tangent
            // and binormal as three-float coordinates on units 1 and 2.
            if (vertexType == VERTEX_STANDARD && stageOneTexture)
                coordinates(1, 2, 28);
            else if (layout.SecondCoordinates)
                coordinates(1, 2, layout.SecondCoordinates);
            else if (tangents)
            {
                coordinates(1, 3, layout.Tangent);
                coordinates(2, 3, layout.Binormal);
            }
        }
    }

    renderArray(indices, primitiveCount, primitiveType, indexType);

    // Undoes the extra units from the highest down. Disabling an array that was never enabled has
    // no effect, so the conditions may be wider than those above.
    if (multi)
    {
        if (tangents)
        {
            stateCache_.setClientActiveTexture(2);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        if (vertexType != VERTEX_STANDARD || stageOneTexture)
        {
            stateCache_.setClientActiveTexture(1);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        // The last disable below acts on the selected unit and is meant for unit 0.
        stateCache_.setClientActiveTexture(0);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Points are drawn straight from the vertex arrays and ignore `indices`; the other types go
// through glDrawElements, where null `indices` mean the start of the bound index buffer.
void COpenGLDriver::renderArray(const void* indices, u32 primitiveCount, EPrimitiveType primitiveType,
                                EIndexType indexType)
{
    const GLenum type = indexType == INDEX_16_BIT ? GL_UNSIGNED_SHORT : indexType == INDEX_32_BIT ? GL_UNSIGNED_INT : 0;
    if (primitiveType == PRIMITIVE_POINTS || primitiveType == PRIMITIVE_POINT_SPRITES)
    {
        const bool sprites = primitiveType == PRIMITIVE_POINT_SPRITES && extensions_.has(EXTENSION_ARB_point_sprite);
        if (sprites)
            glEnable(GL_POINT_SPRITE_ARB);
        // The material's thickness serves as the point size, held to the range given by the
        // driver.
        const f32 size = clampForGL(currentMaterial_.Thickness, extensions_.aliasedPointSizeRange);
        if (extensions_.glPointParameterfvARB)
        {
            // GL scales the size by the square root of 1 / (a + b x distance + c x distance
            // squared). With 1, 1, 0 a point of size 10 at distance 3 is drawn at 10 x sqrt(1/4) =
            // 5.
            const GLfloat attenuation[3] = {1.0f, 1.0f, 0.0f};
            extensions_.glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
        }
        if (extensions_.glPointParameterfARB)
        {
            extensions_.glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, size);
            extensions_.glPointParameterfARB(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 1.0f);
        }
        glPointSize(size);
        // Makes GL generate texture coordinates across each sprite instead of using one coordinate
        // for the whole point.
        if (sprites)
            glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, 1.0f);
        // One vertex per point, starting at vertex 0. The count is capped at the largest value a
        // GLsizei holds.
        glDrawArrays(GL_POINTS, 0, GLsizei(std::min<u64>(primitiveCount, 0x7FFFFFFF)));
        if (sprites)
        {
            glDisable(GL_POINT_SPRITE_ARB);
            glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, 0.0f);
        }
        // The attenuation and the size limit are for the list alone: later point clouds draw without them.
        if (extensions_.glPointParameterfvARB)
        {
            // With 1, 0, 0 the scale is 1 at every distance.
            const GLfloat none[3] = {1.0f, 0.0f, 0.0f};
            extensions_.glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, none);
        }
        if (extensions_.glPointParameterfARB)
            extensions_.glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, std::max(extensions_.aliasedPointSizeRange[1],
                                                                             extensions_.smoothPointSizeRange[1]));
        return;
    }

    // Indices passed for a primitive count: count x Multiplier + Extra.
    struct SModeRow
    {
        GLenum Mode;
        u64 Multiplier;
        u64 Extra;
    };
    // Indexed by the EPrimitiveType value, so the order matters. 12 triangles take 12 x 3 = 36
    // indices, a strip of 10 triangles takes 10 + 2 = 12, and 3 quads in a strip take 3 x 2 + 2 =
    // 8. For a polygon the primitive count is its number of corners. The points row only keeps the
    // places aligned, since points have returned above.
    static constexpr SModeRow rows[] = {
        {GL_POINTS, 0, 0},         {GL_LINE_STRIP, 1, 1},   {GL_LINE_LOOP, 1, 0}, {GL_LINES, 2, 0},
        {GL_TRIANGLE_STRIP, 1, 2}, {GL_TRIANGLE_FAN, 1, 2}, {GL_TRIANGLES, 3, 0}, {GL_QUAD_STRIP, 2, 2},
        {GL_QUADS, 4, 0},          {GL_POLYGON, 1, 0},
    };
    if (u32(primitiveType) >= std::size(rows))
        return;
    const SModeRow& row = rows[primitiveType];
    const GLenum mode = row.Mode;
    // Computed in 64 bits: 2,000,000,000 triangles need 6,000,000,000 indices, which would wrap in
    // 32 bits and slip past the limit below.
    const u64 count = u64(primitiveCount) * row.Multiplier + row.Extra;
    // An unknown index type would only raise a GL error.
    if (count > 0x7FFFFFFF || type == 0)
        return;
    glDrawElements(mode, GLsizei(count), type, indices);
}

void COpenGLDriver::draw3DLine(const core::vector3df& start, const core::vector3df& end, SColor color)
{
    const DrawScope scope(*this);
    setRenderStates3D();
    glBegin(GL_LINES);
    // The colour is set once before the vertices, so both ends share it. It is passed channel by
    // channel and needs no reordering.
    glColor4ub(GLubyte(color.getRed()), GLubyte(color.getGreen()), GLubyte(color.getBlue()), GLubyte(color.getAlpha()));
    glVertex3f(start.X, start.Y, start.Z);
    glVertex3f(end.X, end.Y, end.Z);
    glEnd();
}

// Follows the same steps as the 3D entry, but sets up texture stage 0 and the 2D states itself,
// from the current material.
void COpenGLDriver::draw2DVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                              u32 primitiveCount, EVertexType vertexType, EPrimitiveType primitiveType,
                                              EIndexType indexType)
{
    const DrawScope scope(*this);
    if (vertexCount == 0 || primitiveCount == 0 || !checkPrimitiveCount(primitiveCount))
        return;
    CNullVideoDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType, primitiveType,
                                              indexType);
    if (vertices && !readsColorsInPlace(extensions_))
        convertVertexColors(vertices, vertexCount, vertexType);

    const ITexture* texture = currentMaterial_.TextureLayer[0].Texture;
    // Stage 0 is set only when its texture differs from the one already there.
    if (extensions_.maxSupportedTextures > 0 && texture != stageTextures_[0].get())
        setTextureStage(0, texture);

    bool alpha = currentMaterial_.MaterialType == MATERIAL_TRANSPARENT_VERTEX_ALPHA;
    bool alphaChannel = currentMaterial_.MaterialType == MATERIAL_TRANSPARENT_ALPHA_CHANNEL;
    if (currentMaterial_.MaterialType == MATERIAL_ONETEXTURE_BLEND)
    {
        // The float parameter carries packed flags in its bit pattern, so the bits are taken as
        // they are, not converted as a number. Bits of 0x3000 would switch on both vertex alpha
        // and the texture's alpha channel.
        const u32 bits = std::bit_cast<u32>(currentMaterial_.MaterialTypeParam);
        alpha = (bits & 0x1000) != 0;
        alphaChannel = (bits & 0x2000) != 0;
    }
    setRenderStates2D(alpha, texture != nullptr, alphaChannel);

    drawClientArrays(vertices, indices, primitiveCount, vertexType, primitiveType, indexType, false);
}

} // namespace kel::video
