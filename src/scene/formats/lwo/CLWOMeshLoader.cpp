/*
 * Turns the chunks of a LightWave object into a static mesh whose triangles are grouped by
 * surface. createMesh makes one Load per file and calls it in order: readHeader fixes the layout,
 * readChunks gathers points, surfaces, clips and maps, and finish builds the mesh. The two older
 * layouts send polygons to the builder while reading, whereas LWO2 stores them until finish,
 * because later chunks assign their surfaces and maps. Points and polygons are numbered over the
 * whole file, and pointBase_ and polygonBase_ convert a layer's own numbers. A surface and its
 * builder slot share one index.
 */
#include "scene/formats/lwo/CLWOMeshLoader.h"

#include "io/FileBytes.h"
#include "kel/core/ByteReader.h"
#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/IMeshTools.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/MeshBuilder.h"
#include "scene/formats/common/Polygons.h"
#include "scene/formats/common/StaticMesh.h"
#include "scene/formats/common/TextureSearch.h"
#include "scene/formats/common/managerForLoad.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kel::scene
{
namespace
{

// Packs four characters with the first in the highest byte, the order in which u32be reads an id,
// so both compare as plain numbers: "FORM" becomes 0x464F524D. The array of five takes exactly
// four characters and the terminating zero; a literal of another length does not compile.
constexpr u32 id4(const char (&text)[5])
{
    return u32(u8(text[0])) << 24 | u32(u8(text[1])) << 16 | u32(u8(text[2])) << 8 | u32(u8(text[3]));
}

enum EForm : u8
{
    FORM_LWOB = 0,
    FORM_LWLO = 1,
    FORM_LWO2 = 2,
};

// The values are positions in the Channels and TextureTypes tables of readSurface, so all three
// must change together. Positions 1, 2 and 5 have no name because applyTextures does not use them,
// but they still receive their own items, which keeps those out of the colour slot.
enum ESlot : u32
{
    SLOT_COLOR = 0,
    SLOT_REFLECTION = 3,
    SLOT_TRANSPARENCY = 4,
    SLOT_BUMP = 6,
    SLOT_COUNT = 7,
};

// The projection at which mapPlanar leaves the coordinates taken from the maps alone.
constexpr u8 ProjectionUV = 5;

// What a surface says about the texture of one channel. An axis of 255 means that none was given:
// mapPlanar then picks one from the surface's box in LWO2 files.
struct SLWOTextureSlot
{
    core::stringc image;
    core::stringc mapName;
    u16 flags = 0;
    core::vector3df size;
    core::vector3df center;
    u8 projection = 0;
    u8 axis = 255;
};

struct SLWOSurface
{
    core::stringc name;
    // Whether the name is known to be a surface. Names from the older layouts are from the start;
    // an LWO2 tag becomes one when a surface tag in readTags refers to it, and readSurface passes
    // over the others.
    bool isSurface = false;
    video::SMaterial material;
    f32 transparency = 0.0f;
    SLWOTextureSlot slots[SLOT_COUNT];
    // Vertices added by addPolygon. A surface still at 0 in finish gets no textures loaded and no
    // material set.
    u32 vertexCount = 0;
};

// A run of cornerCount entries in corners_ from firstCorner on. The surface is an index into
// surfaces_ and stays 0 until a tag sets it; a cornerCount of 0 marks a polygon that is numbered
// but not built.
struct Polygon
{
    u32 firstCorner;
    u32 cornerCount;
    u32 surface;
};

// A reader over one chunk's data that knows where the data starts in the file, since a string's pad byte
// depends on the position in the file.
struct Data
{
    core::ByteReader in;
    size_t base;

    // True after a failed read as well as at the end, so a loop over damaged data stops instead of
    // spinning.
    bool done() const { return !in.ok() || in.atEnd(); }
    u16 u2() { return in.u16be(); }
    u32 u4() { return in.u32be(); }
    f32 f4() { return in.f32be(); }
    core::vector3df vec12()
    {
        const f32 x = f4(), y = f4(), z = f4();
        return {x, y, z};
    }
    // An index of two bytes, or of four when the first byte is 0xFF.
    u32 vx()
    {
        // The bytes FF 01 00 02 give first = 0xFF01, which is above 0xFEFF, so two more bytes are
        // read and the marker is masked off: 0x010002, or 65538. The bytes 00 05 are simply 5.
        const u16 first = u2();
        return first > 0xFEFF ? (u32(first) << 16 | u2()) & 0x00FFFFFF : first;
    }
    // Text up to a zero byte, padded to an even position in the file.
    core::stringc s0()
    {
        core::stringc text = in.zeroTerminated();
        // The parity is that of the file position, not of the offset in the chunk: "ab" and its
        // zero starting at 20 end at 23, so one byte is skipped to reach 24.
        if ((base + in.position()) % 2 && !in.atEnd())
            in.skip(1);
        return text;
    }
    video::SColor color(EForm form, video::SColor previous)
    {
        // The older layouts store three bytes and a fourth that is read only to move past it; the
        // alpha of the previous colour is kept.
        if (form != FORM_LWO2)
        {
            const u8 r = in.byte(), g = in.byte(), b = in.byte();
            in.byte();
            return video::SColor(previous.getAlpha(), r, g, b);
        }
        // LWO2 stores floats, which are rounded to the nearest step and then limited: 0.5 gives
        // floor(127.5 + 0.5) = 128, and 1.2 ends at 255. The saturating cast comes before the
        // clamp so that huge values do not overflow the integer.
        u32 channels[3];
        for (u32& channel : channels)
            channel = u32(std::clamp(core::saturatingCast<s32>(std::floor(f4() * 255.0f + 0.5f)), 0, 255));
        return video::SColor(255, channels[0], channels[1], channels[2]);
    }
};

// Key of a texture coordinate: map name, polygon (discontinuous maps only) and point, numbered over the whole
// file.
struct MapKey
{
    u32 name, polygon, point;
    bool operator==(const MapKey&) const = default;
};
struct MapKeyHash
{
    size_t operator()(const MapKey& k) const
    {
        return (size_t(k.name) * 0x9E3779B97F4A7C15ull) ^ (size_t(k.polygon) * 0xC2B2AE3D27D4EB4Full) ^ k.point;
    }
};

// The texture coordinate maps of one kind, by name: the first entry of a key wins.
struct UVMaps
{
    std::vector<core::stringc> names;
    std::unordered_map<MapKey, core::vector2df, MapKeyHash> entries;

    // Returns the number of a name, adding it when new. Each UVMaps counts for itself, so the same
    // name can have different numbers in the continuous and the discontinuous maps.
    u32 nameIndex(const core::stringc& name)
    {
        for (u32 i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return i;
        names.push_back(name);
        return u32(names.size() - 1);
    }
    // The map a surface names; an empty or unknown name takes the file's first map.
    std::optional<u32> find(const core::stringc& name) const
    {
        if (names.empty())
            return std::nullopt;
        for (u32 i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return i;
        return 0u;
    }
    void add(const MapKey& key, core::vector2df uv) { entries.try_emplace(key, uv); }
    const core::vector2df* at(const MapKey& key) const
    {
        const auto found = entries.find(key);
        return found == entries.end() ? nullptr : &found->second;
    }
};

// The state of loading one file. readHeader must succeed before readChunks, and finish comes last,
// since it moves the result out of the builder.
class Load
{
public:
    Load(ISceneManager* manager, io::IFileSystem* fileSystem, std::span<const u8> bytes, const io::path& name)
        : manager_(manager),
          fileSystem_(fileSystem),
          bytes_(bytes),
          fileName_(name)
    {
    }

    bool readHeader()
    {
        // Twelve bytes are needed: the form id, a length that is read but not used, and the
        // layout. Success therefore guarantees that readChunks can start at position 12 without
        // its size subtraction wrapping below zero.
        core::ByteReader in(bytes_);
        const u32 form = in.u32be();
        in.u32be();
        const u32 type = in.u32be();
        if (!in.ok() || form != id4("FORM"))
            return false;
        if (type == id4("LWOB"))
            form_ = FORM_LWOB;
        else if (type == id4("LWLO"))
            form_ = FORM_LWLO;
        else if (type == id4("LWO2"))
            form_ = FORM_LWO2;
        else
            return false;
        return true;
    }

    // Walks the chunks after the header to the end of the file; a chunk that runs past the end ends the walk.
    void readChunks()
    {
        size_t position = 12;
        while (bytes_.size() - position >= 8)
        {
            core::ByteReader head(bytes_.subspan(position, 8));
            const u32 id = head.u32be(), size = head.u32be();
            const size_t start = position + 8;
            // Comparing with the space that is left, rather than adding size to start, cannot
            // overflow. It also keeps position within the file, which the subtraction in the loop
            // condition relies on.
            if (size > bytes_.size() - start)
                return;
            Data data{core::ByteReader(bytes_.subspan(start, size)), start};
            readChunk(id, data);
            position = start + size;
            // An odd-sized chunk may be followed by a pad byte; no id begins with 0.
            if (size % 2 && position < bytes_.size() && bytes_[position] == 0)
                ++position;
        }
    }

    IAnimatedMesh* finish();

private:
    // Hands a chunk to its reader; unknown ids are ignored. The order in the file matters: points
    // set the base for the polygons and maps after them, and surface names must be known before
    // tags, old polygons or surface settings refer to them.
    void readChunk(u32 id, Data& data)
    {
        if (id == id4("TAGS") || id == id4("SRFS"))
            while (!data.done())
            {
                SLWOSurface surface;
                surface.name = data.s0();
                surface.isSurface = form_ != FORM_LWO2;
                if (data.in.ok())
                    addSurface(std::move(surface));
            }
        else if (id == id4("PNTS"))
        {
            // Each PNTS chunk starts a new layer. The base is taken before its points are
            // appended, so point 0 of a second layer after 100 points becomes point 100. A
            // remainder of fewer than 12 bytes is dropped.
            pointBase_ = u32(points_.size());
            const size_t count = data.in.remaining() / 12;
            points_.reserve(points_.size() + count);
            for (size_t i = 0; i < count; ++i)
                points_.push_back(data.vec12());
        }
        else if (id == id4("POLS") || id == id4("PTCH"))
            form_ == FORM_LWO2 ? readPolygons(data) : readOldPolygons(data);
        else if (id == id4("PTAG"))
            readTags(data);
        else if (id == id4("VMAP") || id == id4("VMAD"))
            readMap(data, id == id4("VMAD"));
        else if (id == id4("CLIP"))
        {
            // A clip is its number followed by sub-chunks, of which only STIL, the name of a still
            // image, is kept. The size is limited to the data left, so a wrong one cannot reach
            // past the clip.
            const u32 index = data.u4();
            while (!data.done())
            {
                const u32 sub = data.u4();
                const u16 size = data.u2();
                Data inner{data.in.sub(std::min<size_t>(size, data.in.remaining())), data.base + data.in.position()};
                if (sub == id4("STIL"))
                    clips_.push_back({index, inner.s0()});
                if (size % 2 && !data.in.atEnd() && data.in.bytes()[data.in.position()] == 0)
                    data.in.skip(1);
            }
        }
        else if (id == id4("SURF"))
            readSurface(data);
    }

    // The one place where surfaces are added, so that surfaces_ and the builder's slots stay the
    // same length and an index means the same in both.
    void addSurface(SLWOSurface&& surface)
    {
        surfaces_.push_back(std::move(surface));
        builder_.addSlot();
    }

    // The points of the layer being read.
    u32 layerPointCount() const { return u32(points_.size()) - pointBase_; }

    void readPolygons(Data& data)
    {
        const u32 type = data.u4();
        // Only FACE polygons are kept. The flag makes readTags skip the tags that follow another
        // kind, because their numbers would otherwise be applied to the faces of an earlier chunk.
        facesLast_ = type == id4("FACE");
        if (!facesLast_)
            return;
        polygonBase_ = u32(polygons_.size());
        while (!data.done())
        {
            // The low ten bits hold the corner count, so a polygon has at most 1023 corners; the
            // upper bits are dropped.
            const u32 count = data.u2() & 0x03FF;
            Polygon polygon{u32(corners_.size()), count, 0};
            bool inLayer = true;
            for (u32 i = 0; i < count; ++i)
            {
                const u32 point = data.vx();
                inLayer = inLayer && point < layerPointCount();
                corners_.push_back(pointBase_ + point);
            }
            // The data ended inside this polygon: its corners are taken back, so that corners_
            // holds only those of stored polygons, and the complete ones before it remain.
            if (!data.in.ok())
            {
                corners_.resize(polygon.firstCorner);
                break;
            }
            // A polygon naming a point outside its layer keeps its place for the tags but adds nothing.
            if (!inLayer)
                polygon.cornerCount = 0;
            polygons_.push_back(polygon);
        }
    }

    // Reads the polygons of LWOB and LWLO. Each names its surface directly, so it goes to the
    // builder at once, with coordinates of 0 that mapPlanar may replace in finish.
    void readOldPolygons(Data& data)
    {
        while (!data.done())
        {
            const u16 count = data.u2();
            // Taking the corners as a reader of their own moves data past them, so the surface
            // number behind them can be checked first and a rejected polygon is skipped whole.
            core::ByteReader corners = data.in.sub(size_t(count) * 2);
            s32 surface = data.in.s16be();
            // Surface numbers count from 1, and a negative one announces detail polygons: -3 means
            // surface 3, which is index 2 in surfaces_. Zero or a number past the list drops the
            // polygon.
            if (surface < 0)
            {
                surface = -surface;
                data.u2(); // the number of detail polygons, which follow as ordinary ones
            }
            if (!data.in.ok() || surface == 0 || u32(surface) > surfaces_.size())
                continue;
            std::vector<u32> points(count);
            bool inLayer = true;
            for (u32& point : points)
            {
                point = corners.u16be();
                inLayer = inLayer && point < layerPointCount();
                point += pointBase_;
            }
            if (inLayer)
                addPolygon(u32(surface) - 1, points, [](u32) { return core::vector2df(0, 0); });
        }
    }

    // Gives the polygons of the last FACE chunk their surfaces and marks the tags used this way as
    // surfaces. Tag kinds other than SURF are ignored.
    void readTags(Data& data)
    {
        const u32 type = data.u4();
        if (type != id4("SURF") || !facesLast_)
            return;
        while (!data.done())
        {
            const u32 polygon = data.vx();
            const u16 tag = data.u2();
            if (!data.in.ok())
                break;
            // The sum is made in 64 bits so that a large polygon number cannot wrap round to a
            // valid index. The tag is stored unchecked; buildPolygons skips a polygon whose
            // surface is past the list.
            if (polygonBase_ + u64(polygon) < polygons_.size())
                polygons_[polygonBase_ + polygon].surface = tag;
            if (tag < surfaces_.size())
                surfaces_[tag].isSurface = true;
        }
    }

    // Reads texture coordinates into the continuous maps (VMAP, one entry per point) or the
    // discontinuous ones (VMAD, one per point of a polygon). Map types other than TXUV are skipped
    // before their name is registered, so they can never become the first map that UVMaps::find
    // falls back to.
    void readMap(Data& data, bool discontinuous)
    {
        const u32 type = data.u4();
        data.u2();
        const core::stringc name = data.s0();
        if (type != id4("TXUV") || !data.in.ok())
            return;
        UVMaps& maps = discontinuous ? discontinuousMaps_ : continuousMaps_;
        const u32 nameIndex = maps.nameIndex(name);
        while (!data.done())
        {
            const u32 point = data.vx();
            const u32 polygon = discontinuous ? data.vx() : 0;
            const f32 u = data.f4(), v = data.f4();
            if (!data.in.ok())
                break;
            // The bases make the key unique over all layers and equal to what buildPolygons looks
            // up: the index in polygons_ and the index in points_. A continuous map uses polygon 0
            // throughout.
            maps.add({nameIndex, discontinuous ? polygonBase_ + polygon : 0, pointBase_ + point}, {u, v});
        }
    }

    // Finds the image with this clip number, else takes the number as a position counted from 1:
    // with clips numbered 5 and 7, number 2 gives the second. The number must not be 0, since
    // number - 1 would wrap; the callers test for that.
    core::stringc clipImage(u32 number) const
    {
        for (const auto& [index, name] : clips_)
            if (index == number)
                return name;
        return number <= clips_.size() ? clips_[number - 1].second : core::stringc();
    }

    // Fills the first surface of this name from the chunk's items. For LWO2 the tags must have
    // been read already, because a name that no polygon uses is not marked as a surface and its
    // chunk is skipped.
    void readSurface(Data& data)
    {
        const core::stringc name = data.s0();
        SLWOSurface* surface = nullptr;
        for (SLWOSurface& s : surfaces_)
            if (s.isSurface && s.name == name)
            {
                surface = &s;
                break;
            }
        if (!surface)
            return;
        if (form_ == FORM_LWO2)
            data.s0();
        const bool modern = form_ == FORM_LWO2;
        video::SMaterial& m = surface->material;
        // The texture that items such as IMAG, PROJ or TSIZ belong to. It starts at colour and
        // stays until a CHAN item (LWO2) or an item such as CTEX (older layouts) names another
        // one.
        u32 slot = SLOT_COLOR;
        while (!data.done() && data.in.remaining() >= 6)
        {
            const u32 id = data.u4();
            const u16 size = data.u2();
            const size_t start = data.in.position();
            // Blocks and texture maps are entered: their items follow as sub-chunks of the surface.
            if (id == id4("BLOK"))
            {
                // Only the id, size and text that open the block are stepped over. The loop then
                // meets the block's contents as if they stood directly in the surface, so no
                // nesting has to be tracked.
                data.u4();
                data.u2();
                data.s0();
                continue;
            }
            if (id == id4("TMAP"))
                continue;
            // Each item is read through its own reader, limited to the item's size. Reading too
            // little or too much therefore does not disturb the next item, which is found by the
            // seek at the end of the loop.
            Data sub{data.in.sub(std::min<size_t>(size, data.in.remaining())), data.base + start};
            SLWOTextureSlot& current = surface->slots[slot];
            if (id == id4("COLR"))
            {
                m.DiffuseColor = sub.color(form_, m.DiffuseColor);
                m.AmbientColor = m.DiffuseColor;
            }
            else if (id == id4("TRAN"))
            {
                // The older layouts store 16-bit fixed point, so 128 becomes 0.5; LWO2 stores the
                // float itself. Here as in the items below, a value cut short is not stored and
                // the earlier one stays.
                const f32 value = modern ? sub.f4() : f32(sub.u2()) / 256.0f;
                if (sub.in.ok())
                    surface->transparency = value;
            }
            else if (id == id4("VTRN"))
            {
                const f32 value = sub.f4();
                if (sub.in.ok())
                    surface->transparency = value;
            }
            else if (id == id4("GLOS"))
            {
                // In the older layouts 1024 becomes a shininess of 64.
                const f32 value = modern ? sub.f4() : f32(sub.u2()) / 16.0f;
                if (sub.in.ok())
                    m.Shininess = value;
            }
            else if (id == id4("FLAG"))
            {
                if (sub.u2() & 0x100 && sub.in.ok())
                    m.BackfaceCulling = false;
            }
            else if (id == id4("SIDE"))
            {
                const u16 sides = sub.u2();
                // 1 shows the front only and 3 shows both sides; another value leaves the culling
                // as it was.
                if (sides == 1 || sides == 3)
                    m.BackfaceCulling = sides == 1;
            }
            else if (id == id4("LINE"))
            {
                const u16 flags = sub.u2();
                if (sub.in.ok() && flags & 1)
                    m.Wireframe = true;
                if (sub.in.remaining() >= 4)
                    m.Thickness = sub.f4();
            }
            else if (id == id4("TAMP") || id == id4("BUMP"))
            {
                const f32 value = sub.f4();
                // The strength is kept only while the bump texture is current, so that the
                // amplitude of another texture does not replace it.
                if (sub.in.ok() && slot == SLOT_BUMP)
                    m.MaterialTypeParam = value;
            }
            else if (id == id4("TIMG"))
            {
                // The older layouts write the file name here, while LWO2 writes a clip number to
                // be looked up, with 0 for no image. The CLIP chunks must therefore come before
                // the surface that uses them.
                if (!modern)
                    current.image = sub.s0();
                else if (const u32 number = sub.vx(); sub.in.ok() && number != 0)
                    current.image = clipImage(number);
            }
            else if (id == id4("IMAG"))
            {
                if (const u32 number = sub.vx(); sub.in.ok() && number != 0)
                    current.image = clipImage(number);
            }
            else if (id == id4("VMAP"))
                current.mapName = sub.s0();
            else if (id == id4("TFLG"))
                current.flags = sub.u2();
            else if (id == id4("TSIZ") || id == id4("SIZE"))
                current.size = sub.vec12();
            else if (id == id4("TCTR") || id == id4("CNTR"))
                current.center = sub.vec12();
            else if (id == id4("PROJ"))
                current.projection = u8(sub.u2());
            else if (id == id4("AXIS"))
                current.axis = u8(sub.u2());
            else if (id == id4("CHAN"))
            {
                // The position in the table is the slot number: "BUMP" stands at 6, which is
                // SLOT_BUMP. An unlisted channel leaves the slot unchanged.
                static constexpr u32 Channels[SLOT_COUNT] = {id4("COLR"), id4("DIFF"), id4("SPEC"), id4("REFL"),
                                                             id4("TRAN"), id4("LUMI"), id4("BUMP")};
                const u32 channel = sub.u4();
                for (u32 s = 0; s < SLOT_COUNT; ++s)
                    if (Channels[s] == channel)
                        slot = s;
            }
            else
            {
                // The same order as Channels, for the older layouts, where the id of the item
                // itself opens a texture. Other unknown ids match nothing and are skipped.
                static constexpr u32 TextureTypes[SLOT_COUNT] = {id4("CTEX"), id4("DTEX"), id4("STEX"), id4("RTEX"),
                                                                 id4("TTEX"), id4("LTEX"), id4("BTEX")};
                for (u32 s = 0; s < SLOT_COUNT; ++s)
                    if (TextureTypes[s] == id)
                        slot = s;
            }
            // Goes to the item's declared end however much of it was read, but not past the chunk.
            data.in.seek(std::min(start + size, data.in.size()));
            if (size % 2 && !data.in.atEnd() && data.in.bytes()[data.in.position()] == 0)
                data.in.skip(1);
        }
        // The amount serves only as a switch. applyTextures runs later and may replace this
        // material type when a reflection or transparency image loads.
        if (surface->transparency != 0.0f)
            m.MaterialType = video::MATERIAL_TRANSPARENT_ADD;
    }

    // Appends one polygon to its surface's buffer: a vertex per corner and a fan around the first corner.
    template <class TexCoords>
    void addPolygon(u32 surface, const std::vector<u32>& points, TexCoords&& texCoords)
    {
        // A polygon that could not fit even an empty buffer is dropped, because its indices must
        // fit in 16 bits. The limit is tested before bufferFor is asked for room for the whole
        // polygon.
        const u32 count = u32(points.size());
        if (count == 0 || count > MeshBuilder<video::SVertex>::MaxVertices)
            return;
        auto& buffer = builder_.bufferFor(surface, count);
        // Taken before the vertices are added, as the fan counts corners from 0: with 8 vertices
        // already present, corner 2 gets index 10.
        const u32 k = buffer.vertices.size();
        for (u32 i = 0; i < count; ++i)
            buffer.vertices.push_back(
                video::SVertex(points_[points[i]], {0, 0, 0}, video::SColor(0xFFFFFFFF), texCoords(i)));
        triangulateFan(count,
                       [&](u32 a, u32 b, u32 c)
                       {
                           for (u32 corner : {a, b, c})
                               buffer.indices.push_back(u16(k + corner));
                       });
        surfaces_[surface].vertexCount += count;
    }

    // Builds the stored LWO2 polygons once all chunks are read, when their tags, maps and surface
    // settings are known. For the older layouts polygons_ is empty and nothing happens here.
    void buildPolygons()
    {
        std::vector<u32> points;
        for (u32 i = 0; i < polygons_.size(); ++i)
        {
            const Polygon& polygon = polygons_[i];
            if (polygon.surface >= surfaces_.size() || polygon.cornerCount == 0)
                continue;
            const core::stringc& mapName = surfaces_[polygon.surface].slots[SLOT_COLOR].mapName;
            const std::optional<u32> continuous = continuousMaps_.find(mapName);
            const std::optional<u32> discontinuous = discontinuousMaps_.find(mapName);
            points.assign(corners_.begin() + polygon.firstCorner,
                          corners_.begin() + polygon.firstCorner + polygon.cornerCount);
            // Declared outside the lambda on purpose: a corner without an entry repeats the
            // coordinates of the corner before it, and the first one falls back to 0, 0. This
            // relies on addPolygon asking for the corners once each and in order.
            core::vector2df uv(0, 0);
            addPolygon(polygon.surface, points,
                       [&](u32 corner)
                       {
                           const u32 point = points[corner];
                           if (continuous)
                               if (const core::vector2df* found = continuousMaps_.at({*continuous, 0, point}))
                                   uv = *found;
                           // Looked up second so that a value for this polygon's corner overrides
                           // the one shared by all polygons at the point. The index i must stay
                           // the polygon's number in the file, which is why unusable polygons keep
                           // their place in polygons_.
                           if (discontinuous)
                               if (const core::vector2df* found = discontinuousMaps_.at({*discontinuous, i, point}))
                                   uv = *found;
                           return uv;
                       });
        }
    }

    // Tries the name as stored, then its file name alone, then that name in the directory of the
    // mesh, since stored paths often belong to another machine. Returns null when there is no
    // driver or nothing is found; the latter is logged.
    video::ITexture* loadTexture(const core::stringc& name)
    {
        video::IVideoDriver* driver = manager_->getVideoDriver();
        if (!driver)
            return nullptr;
        const io::path base = fileSystem_->getBaseName(name, true);
        const STextureFound found = findFirstTexture(
            *driver, *fileSystem_, {name, base, fileSystem_->getDirectoryPart(fileName_) + "/" + base}, false);
        if (found.name.empty())
            Logging::log("Could not load texture", name, LOG_WARNING);
        return found.texture;
    }

    void applyTextures(SLWOSurface& surface)
    {
        video::SMaterial& m = surface.material;
        if (!surface.slots[SLOT_COLOR].image.empty())
            m.TextureLayer[0].Texture = loadTexture(surface.slots[SLOT_COLOR].image);
        // Each image that loads takes layer 0 and moves what was there to layer 1. With colour,
        // reflection and transparency images all loading, layer 0 ends with transparency, layer 1
        // with reflection, and the type is that of transparency, the last one.
        for (const auto& [slot, type] : {std::pair{SLOT_REFLECTION, video::MATERIAL_REFLECTION_2_LAYER},
                                         std::pair{SLOT_TRANSPARENCY, video::MATERIAL_TRANSPARENT_ADD}})
        {
            if (surface.slots[slot].image.empty())
                continue;
            // An image that does not load leaves the material as it was.
            if (video::ITexture* texture = loadTexture(surface.slots[slot].image))
            {
                if (m.TextureLayer[0].Texture)
                    m.TextureLayer[1].Texture = m.TextureLayer[0].Texture;
                m.TextureLayer[0].Texture = texture;
                m.MaterialType = type;
            }
        }
        if (!surface.slots[SLOT_BUMP].image.empty())
        {
            // The bump image goes behind an existing texture, replacing whatever layer 1 held, and
            // takes layer 0 only when that is free.
            const bool hadTexture = m.TextureLayer[0].Texture != nullptr;
            m.TextureLayer[hadTexture ? 1 : 0].Texture = loadTexture(surface.slots[SLOT_BUMP].image);
        }
    }

    // Planar texture coordinates along one axis, unless the surface uses a map or has no size on that axis.
    void mapPlanar(SLWOSurface& surface, IMeshBuffer& buffer, const core::box3df& box)
    {
        SLWOTextureSlot& slot = surface.slots[SLOT_COLOR];
        if (slot.projection == ProjectionUV)
            return;
        if (form_ == FORM_LWO2)
        {
            if (slot.axis > 2)
            {
                const core::vector3df e = box.getExtent();
                // Projects along the thinnest side of the surface: extents of 4, 1 and 3 give axis
                // 1. On a tie Z wins over X and Y, and X over Y. The choice is stored in the slot,
                // so further buffers of the surface use the same axis.
                slot.axis = e.X <= e.Y ? (e.Z <= e.X ? 2 : 0) : (e.Z <= e.Y ? 2 : 1);
            }
        }
        else if (slot.flags & 1)
            slot.axis = 0;
        else if (slot.flags & 2)
            slot.axis = 1;
        else if (slot.flags & 4)
            slot.axis = 2;
        const core::vector3df& size = slot.size;
        f32 s, t;
        // Picks the texture's size along the two directions across the projection axis.
        switch (slot.axis)
        {
        case 1:
            s = size.X;
            t = size.Z;
            break;
        case 2:
            s = size.X;
            t = size.Y;
            break;
        default:
            s = size.Z;
            t = size.Y;
            break;
        }
        // Without a size there is nothing to scale by, and the division below would be by zero;
        // the coordinates already in the buffer stay.
        if (s == 0.0f || t == 0.0f)
            return;
        // The scale is the inverse of the size, so a size of 4 gives 0.25.
        if (IMeshTools* tools = manager_->getMeshTools())
            tools->makePlanarTextureMapping(&buffer, 1.0f / s, 1.0f / t, slot.axis, slot.center);
    }

    ISceneManager* manager_;
    io::IFileSystem* fileSystem_;
    // A view, not a copy: the bytes belong to createMesh's file or storage and must outlive this
    // object.
    std::span<const u8> bytes_;
    io::path fileName_;
    EForm form_ = FORM_LWO2;

    std::vector<core::vector3df> points_;
    u32 pointBase_ = 0;
    // Indices into points_, already counted over the whole file; each Polygon owns one run of
    // them.
    std::vector<u32> corners_;
    std::vector<Polygon> polygons_;
    u32 polygonBase_ = 0;
    bool facesLast_ = false;
    std::vector<SLWOSurface> surfaces_;
    // Clip number and image name, in file order, which clipImage uses as its second way of finding
    // an image.
    std::vector<std::pair<u32, core::stringc>> clips_;
    UVMaps continuousMaps_, discontinuousMaps_;
    MeshBuilder<video::SVertex> builder_;
};

// Polygons are built first, since they decide which surfaces are in use. Materials follow, because
// the last pass copies the diffuse colour from the buffer's material into the vertices.
IAnimatedMesh* Load::finish()
{
    buildPolygons();
    for (u32 i = 0; i < surfaces_.size(); ++i)
        if (surfaces_[i].vertexCount)
        {
            applyTextures(surfaces_[i]);
            builder_.material(i) = surfaces_[i].material;
        }
    // The surface's whole box chooses the mapping axis, also when its polygons fill several buffers.
    std::vector<std::optional<core::box3df>> boxes(surfaces_.size());
    builder_.forEachBuffer(
        [&](u32 slot, MeshBuilder<video::SVertex>::Buffer& buffer)
        {
            buffer.recalculateBoundingBox();
            if (boxes[slot])
                boxes[slot]->addInternalBox(buffer.getBoundingBox());
            else
                boxes[slot] = buffer.getBoundingBox();
        });
    // A second pass, because mapPlanar needs the box of the whole surface, complete only after
    // every buffer was visited. Each slot met here got its box in the first pass, so the
    // dereference below is valid.
    IMeshTools* tools = manager_->getMeshTools();
    builder_.forEachBuffer(
        [&](u32 slot, MeshBuilder<video::SVertex>::Buffer& buffer)
        {
            for (video::SVertex& v : buffer.vertices)
                v.color = buffer.getMaterial().DiffuseColor;
            mapPlanar(surfaces_[slot], buffer, *boxes[slot]);
            if (tools)
                tools->recalculateNormals(&buffer, false, false);
        });
    RefPtr<CMesh> mesh = builder_.takeMesh(true);
    return wrapStaticMesh(*mesh, ANIMATED_MESH_3DS);
}

} // namespace

CLWOMeshLoader::CLWOMeshLoader(ISceneManager* manager, io::IFileSystem* fileSystem)
    : manager_(manager),
      fileSystem_(fileSystem)
{
}

bool CLWOMeshLoader::isLoadableExtension(const io::path& fileName) const { return hasExtension(fileName, "lwo"); }

// Returns null for a missing file, no usable manager, unreadable bytes or an unknown header. After
// a valid header a mesh is returned even if the chunks held nothing usable. All loading state is
// in the local Load, so nothing carries over to the next file.
IAnimatedMesh* CLWOMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    const std::optional<ISceneManager*> manager = managerForLoad(manager_, file);
    if (!manager)
        return nullptr;
    // Declared before the view and the Load because the bytes may lie in it, so it must live until
    // finish returns.
    std::vector<u8> storage;
    const std::optional<std::span<const u8>> bytes = io::viewRest(*file, storage);
    if (!bytes)
        return nullptr;
    Load load(*manager, fileSystem_, *bytes, file->getFileName());
    if (!load.readHeader())
        return nullptr;
    load.readChunks();
    return load.finish();
}

} // namespace kel::scene
