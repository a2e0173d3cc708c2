/*
 * Turns the hall and its baked lightmaps into the bytes of one level file. A single pass over the
 * surfaces fills the vertex, index and face buffers side by side, with running counts that tell
 * each face where its own vertices and indices begin. Each grid is first checked for its winding
 * and mirrored where that is needed. The other lumps follow, and finally a header with a directory
 * of offsets goes in front of the joined lumps, which works only because both loops over the lumps
 * use the same order and padding.
 */
#include "LevelFile.h"

#include <algorithm>
#include <cstring>

namespace level
{

namespace
{

// The values are positions in the file's directory, so they cannot be renumbered. Positions
// without a name here are written as empty lumps.
enum Lump
{
    LUMP_ENTITIES = 0,
    LUMP_TEXTURES = 1,
    LUMP_MODELS = 7,
    LUMP_VERTICES = 10,
    LUMP_MESH_VERTICES = 11,
    LUMP_FACES = 13,
    LUMP_LIGHTMAPS = 14,
    LUMP_COUNT = 17
};

struct Writer
{
    std::vector<std::uint8_t> bytes;

    // Shifting the value out from its lowest byte gives little-endian output whatever the byte
    // order of the machine that runs this.
    void s32(std::int32_t value)
    {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back((bits >> shift) & 0xFF);
    }
    // The hall is kept in doubles, but the file holds four-byte floats; the bits are copied
    // unchanged and written like an integer.
    void f32(double value)
    {
        const auto single = static_cast<float>(value);
        std::int32_t bits;
        std::memcpy(&bits, &single, 4);
        s32(bits);
    }
    void vec(const Vec& v)
    {
        f32(v.X);
        f32(v.Y);
        f32(v.Z);
    }
    void name(const std::string& text, size_t size)
    {
        // Cutting to size - 1 leaves room for at least one closing zero. In a field of 64, the 23
        // characters of "textures/keldrith/floor" are followed by 41 zeros.
        std::string field = text.substr(0, size - 1);
        field.resize(size, '\0');
        bytes.insert(bytes.end(), field.begin(), field.end());
    }
};

struct Face
{
    std::int32_t type, texture, firstVertex, vertexCount, firstIndex, indexCount, lightmap, width, height;
    Vec normal;
};

/// True when the grid's first cell, as a renderer makes it into triangles (row, column), (row + 1, column),
/// (row + 1, column + 1), runs clockwise seen from the side its normals face.
bool clockwise(const Surface& surface)
{
    // In a patch the odd control points generally lie off the surface, so the corners of the first
    // sub-patch, two points apart, are used instead.
    const int step = surface.curved ? 2 : 1;
    const auto at = [&](int column, int row) { return surface.grid[row * surface.width + column].position; };
    const Vec a = at(0, 0), b = at(0, step), c = at(step, step);
    // A floor tile with across = x and down = y has its normal along +z. Here b - a is y and c - a
    // is x + y, whose cross product is -z, so the result is negative and the tile already runs
    // clockwise.
    return (b - a).crossProduct(c - a).dotProduct(surface.grid[0].normal) < 0;
}

/// A grid vertex with its place in the surface's lightmap block, from 0 to 1 across and down.
struct PlacedVertex
{
    SurfaceVertex vertex;
    double s, t;
};

/// The grid row by row, its columns mirrored when that is needed to make the triangles run clockwise. The
/// lightmap places stay with their vertices.
std::vector<PlacedVertex> clockwiseGrid(const Surface& surface)
{
    const bool mirror = !clockwise(surface);
    std::vector<PlacedVertex> grid;
    for (int row = 0; row < surface.height; ++row)
        for (int i = 0; i < surface.width; ++i)
        {
            // With five columns, a mirrored row starts at source column 4 and gives it s = 1. The
            // baker samples the unmirrored grid, so s has to come from the source column and not
            // from i.
            const int column = mirror ? surface.width - 1 - i : i;
            grid.push_back({surface.grid[row * surface.width + column], double(column) / (surface.width - 1),
                            double(row) / (surface.height - 1)});
        }
    return grid;
}

} // namespace

std::vector<std::uint8_t> writeLevelFile(const Hall& hall, const Lightmaps& lightmaps)
{
    Writer vertices, indices, faces;
    std::int32_t vertexCount = 0, indexCount = 0, faceCount = 0;
    // The bounds start inside out, so that the first vertex sets both of them.
    Vec low(1e9, 1e9, 1e9), high(-1e9, -1e9, -1e9);
    for (size_t index = 0; index < hall.surfaces.size(); ++index)
    {
        const Surface& surface = hall.surfaces[index];
        // Places are parallel to the hall's surfaces; an unlit surface has a negative page, which
        // goes into the face as it is.
        const LightmapPlace& place = lightmaps.places[index];
        Face face{surface.curved ? 2 : 1,
                  surface.texture,
                  vertexCount,
                  0,
                  indexCount,
                  0,
                  place.page,
                  surface.curved ? surface.width : 0,
                  surface.curved ? surface.height : 0,
                  surface.grid[0].normal};
        for (const PlacedVertex& placed : clockwiseGrid(surface))
        {
            const SurfaceVertex& vertex = placed.vertex;
            vertices.vec(vertex.position);
            vertices.f32(vertex.u);
            vertices.f32(vertex.v);
            // The 1 steps over the border of the block. For a block at x = 10 with 4 luxels, s = 0
            // gives 11 and s = 1 gives 15, and the first luxel's centre, s = 0.125, gives 11.5,
            // the middle of the pixel that holds it.
            vertices.f32((place.x + 1 + placed.s * surface.luxelsAcross) / LightmapSide);
            vertices.f32((place.y + 1 + placed.t * surface.luxelsDown) / LightmapSide);
            vertices.vec(vertex.normal);
            vertices.bytes.insert(vertices.bytes.end(), {255, 255, 255, 255});
            low = Vec(std::min(low.X, vertex.position.X), std::min(low.Y, vertex.position.Y),
                      std::min(low.Z, vertex.position.Z));
            high = Vec(std::max(high.X, vertex.position.X), std::max(high.Y, vertex.position.Y),
                       std::max(high.Z, vertex.position.Z));
            ++face.vertexCount;
        }
        // Corner numbers count from the face's firstVertex, so every quad writes the same six. A
        // patch writes none and keeps an index count of 0.
        if (!surface.curved)
        {
            // Vertices 0 1 / 2 3: the triangles (0, 2, 3) and (0, 3, 1) follow the grid's turn.
            for (const std::int32_t corner : {0, 2, 3, 0, 3, 1})
                indices.s32(corner);
            face.indexCount = 6;
        }
        vertexCount += face.vertexCount;
        indexCount += face.indexCount;
        // The field order is the record layout: 26 values of four bytes, 104 bytes a face.
        faces.s32(face.texture);
        faces.s32(-1); // no fog
        faces.s32(face.type);
        faces.s32(face.firstVertex);
        faces.s32(face.vertexCount);
        faces.s32(face.firstIndex);
        faces.s32(face.indexCount);
        faces.s32(face.lightmap);
        for (int i = 0; i < 4; ++i)
            faces.s32(0); // lightmap start and size: the renderer takes the coordinates of the vertices
        for (int i = 0; i < 9; ++i)
            faces.f32(0);
        faces.vec(face.normal);
        faces.s32(face.width);
        faces.s32(face.height);
        ++faceCount;
    }

    Writer entities, textures, models, lightmapBytes;
    entities.bytes.assign(hall.entities.begin(), hall.entities.end());
    entities.bytes.push_back(0);
    // Faces store an index into this list, so the records must keep the order of the hall's
    // textures.
    for (const std::string& name : hall.textures)
    {
        textures.name(name, 64);
        textures.s32(0);
        textures.s32(1); // solid
    }
    // The one model spans all faces, starting at face 0, and has no brushes.
    models.vec(low);
    models.vec(high);
    models.s32(0);
    models.s32(faceCount);
    models.s32(0);
    models.s32(0);
    for (const LightmapPage& page : lightmaps.pages)
        lightmapBytes.bytes.insert(lightmapBytes.bytes.end(), page.begin(), page.end());

    const std::vector<std::uint8_t>* contents[LUMP_COUNT] = {};
    contents[LUMP_ENTITIES] = &entities.bytes;
    contents[LUMP_TEXTURES] = &textures.bytes;
    contents[LUMP_MODELS] = &models.bytes;
    contents[LUMP_VERTICES] = &vertices.bytes;
    contents[LUMP_MESH_VERTICES] = &indices.bytes;
    contents[LUMP_FACES] = &faces.bytes;
    contents[LUMP_LIGHTMAPS] = &lightmapBytes.bytes;

    Writer file;
    file.bytes = {'I', 'B', 'S', 'P'};
    file.s32(46);
    // The lumps start behind the 4-byte mark, the 4-byte version and 17 directory entries of 8
    // bytes, at 144.
    std::uint32_t offset = 8 + 8 * LUMP_COUNT;
    for (const auto* lump : contents)
    {
        const std::uint32_t length = lump ? static_cast<std::uint32_t>(lump->size()) : 0;
        file.s32(static_cast<std::int32_t>(offset));
        file.s32(static_cast<std::int32_t>(length));
        // The directory keeps the true length, while the next offset is rounded up to a multiple
        // of 4: a length of 70 moves it on by 72.
        offset += (length + 3) & ~3u;
    }
    for (const auto* lump : contents)
        if (lump)
        {
            file.bytes.insert(file.bytes.end(), lump->begin(), lump->end());
            // This padding must match the rounding of the offsets above, or the directory would
            // point beside the later lumps.
            file.bytes.resize((file.bytes.size() + 3) & ~size_t(3), 0);
        }
    return file.bytes;
}

} // namespace level
