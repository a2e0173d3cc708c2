/*
 * Turns the geometry elements of a COLLADA document into meshes. A geometry is walked in document
 * order: sources fill a table of numbers by id, "vertices" fills the reader's vertexInputs_, and a
 * primitive looks both up at once, so they have to stand before the primitives that use them. The
 * index text of a primitive is cut into triangles of tuple positions, each tuple is assembled into
 * a vertex, and the vertices go into buffers with 16-bit indices. The buffers are also noted under
 * geometry id and material symbol, so that a later binding can find them.
 */
#include "kel/core/Logging.h"
#include "kel/core/map.h"
#include "kel/scene/IMeshTools.h"
#include "kel/scene/ISceneManager.h"
#include "scene/formats/collada/ColladaReader.h"
#include "scene/formats/common/MeshBuilder.h"
#include "scene/formats/common/NumberList.h"
#include "scene/mesh/VertexVisitor.h"

#include <algorithm>
#include <array>

namespace kel::scene
{
namespace
{

EInputSemantic semanticOf(std::string_view text)
{
    // The entries stand in the order of EInputSemantic, because the index found is cast straight
    // to the enum. The array is sized by EIS_NONE, which is also the answer for text that matches
    // no entry.
    static constexpr std::array<std::string_view, EIS_NONE> names = {"POSITION", "VERTEX",  "NORMAL", "TEXCOORD",
                                                                     "UV",       "TANGENT", "IMAGE",  "TEXTURE"};
    for (u32 i = 0; i < names.size(); ++i)
        if (text == names[i])
            return EInputSemantic(i);
    return EIS_NONE;
}

SInputSlot readInput(const SColladaElement& input)
{
    SInputSlot slot;
    slot.Semantic = semanticOf(input.attribute("semantic"));
    slot.Source = input.attribute("source");
    // The place within a tuple comes from "offset" or, where that attribute is absent, from "idx".
    // A negative number becomes 0, as the cast to u32 would otherwise make it a huge offset and so
    // a huge tuple.
    const s32 offset = input.hasAttribute("offset") ? input.intAttribute("offset") : input.intAttribute("idx");
    slot.Offset = u32(std::max(offset, 0));
    slot.Set = u32(std::max(input.intAttribute("set"), 0));
    return slot;
}

// How many numbers an input of the semantic takes when its source has no accessor to say so.
u32 naturalWidth(EInputSemantic semantic) { return semantic == EIS_TEXCOORD || semantic == EIS_UV ? 2 : 3; }

// One input of a primitive element tied to its numbers.
struct SResolvedInput
{
    // Values points into the table of sources, which must outlive the input. The numbers of index
    // i start at i * Stride + AccessorOffset and Width of them are read: with stride 3 and
    // accessor offset 0, index 4 reads values 12, 13 and 14. Offset is something else, the input's
    // place within an index tuple.
    EInputSemantic Semantic;
    const std::vector<f32>* Values;
    u32 Stride;
    u32 Offset;
    u32 AccessorOffset;
    u32 Width;
};

// The corners of the primitive's triangles as positions of index tuples, in the order the buffer takes them.
class TriangleCorners
{
public:
    explicit TriangleCorners(bool zUp) : zUp_(zUp) {}

    // The triangles of a list of `count` corners starting at `first`.
    void triangleList(u32 first, u32 count)
    {
        // Corners left over after the last full triple are dropped: with 7 corners the triangles
        // start at 0 and 3, and corner 6 is in neither.
        for (u32 i = 0; i + 3 <= count; i += 3)
            add(first + i, first + i + 1, first + i + 2);
    }
    // The fan of one polygon.
    void polygon(u32 first, u32 count)
    {
        // Three corners give one triangle and fewer give none. Leaving here also keeps count - 2
        // below from wrapping under zero.
        if (count <= 3)
            return triangleList(first, count);
        // Four corners give (0,1,2), (0,2,3) as they stand, and (0,3,2), (0,2,1) with z up, where
        // the fan is walked from its far end and each triangle turned. The downward loop ends at k
        // = 0, which the unsigned counter can still hold.
        if (!zUp_)
            for (u32 k = 1; k + 1 < count; ++k)
                corners_.push_back({first, first + k, first + k + 1});
        else
            for (u32 k = count - 2; k >= 1; --k)
                corners_.push_back({first, first + k + 1, first + k});
    }
    // A polygon of a polygon list: its fan, each triangle turned as a list's triangle is.
    void fan(u32 first, u32 count)
    {
        // With z up, four corners give (2,1,0), (3,2,0). These face the same way as the triangles
        // of polygon(), but their order and their first corners differ.
        for (u32 k = 1; k + 1 < count; ++k)
            add(first, first + k, first + k + 1);
    }
    const std::vector<std::array<u32, 3>>& corners() const { return corners_; }

private:
    void add(u32 a, u32 b, u32 c)
    {
        // With z up the positions have y and z swapped, which mirrors the mesh and would turn the
        // front of a triangle to the back. Reversing the corners undoes that, so this test and the
        // one in VertexAssembly::point must stay in step.
        if (zUp_)
            corners_.push_back({c, b, a});
        else
            corners_.push_back({a, b, c});
    }

    bool zUp_;
    std::vector<std::array<u32, 3>> corners_;
};

// Builds the vertices of index tuples from the resolved inputs.
class VertexAssembly
{
public:
    VertexAssembly(std::vector<SResolvedInput> inputs, u32 tupleWidth, bool zUp)
        : inputs_(std::move(inputs)),
          tupleWidth_(tupleWidth),
          zUp_(zUp)
    {
        // The first two coordinate inputs, in the order of the list and whatever their Set says,
        // become the two texture coordinate pairs; make() passes over further ones. Whether there
        // is a second one decides the vertex type of the whole primitive.
        for (u32 i = 0; i < inputs_.size(); ++i)
        {
            const EInputSemantic s = inputs_[i].Semantic;
            if (s == EIS_NORMAL)
                normalsGiven_ = true;
            if (s == EIS_TEXCOORD || s == EIS_UV)
            {
                if (firstCoords_ < 0)
                    firstCoords_ = s32(i);
                else if (secondCoords_ < 0)
                    secondCoords_ = s32(i);
            }
        }
    }

    bool normalsGiven() const { return normalsGiven_; }
    bool twoCoords() const { return secondCoords_ >= 0; }

    // The vertex of tuple `tuple` of the list; false when one of its numbers reaches outside a source.
    template <class Vertex>
    bool make(const std::vector<s64>& indices, u32 tuple, Vertex& vertex) const
    {
        // Widened before the product, which can pass 32 bits. With a tuple width of 3, tuple 5
        // starts at entry 15, and an input of offset 1 reads entry 16.
        const u64 base = u64(tuple) * tupleWidth_;
        for (u32 i = 0; i < inputs_.size(); ++i)
        {
            const SResolvedInput& input = inputs_[i];
            const bool firstPair = s32(i) == firstCoords_;
            const bool secondPair = s32(i) == secondCoords_;
            if ((input.Semantic == EIS_TEXCOORD || input.Semantic == EIS_UV) && !firstPair && !secondPair)
                continue;
            // A false result can leave the vertex half filled, so the caller has to drop it
            // together with its triangle.
            if (base + input.Offset >= indices.size())
                return false;
            const s64 index = indices[size_t(base + input.Offset)];
            if (index < 0)
                return false;
            const u64 at = u64(index) * input.Stride + input.AccessorOffset;
            // The last number needed must exist, not just the first: 12 values of stride 3 serve
            // index 3, whose numbers end at 12, but not index 4.
            if (at + input.Width > input.Values->size())
                return false;
            const f32* v = input.Values->data() + at;
            switch (input.Semantic)
            {
            case EIS_POSITION:
            case EIS_VERTEX:
                vertex.position = point(v);
                break;
            case EIS_NORMAL:
                vertex.normal = point(v);
                break;
            case EIS_TEXCOORD:
            case EIS_UV:
                // Compiled only for a vertex type that has a second pair. The plain type does
                // without it, being chosen when there is no second coordinate input.
                if constexpr (requires { vertex.texCoords2; })
                    if (secondPair)
                    {
                        vertex.texCoords2 = {v[0], 1.0f - v[1]};
                        break;
                    }
                // The second number is flipped to count from the opposite edge, so 0.25 becomes
                // 0.75. The branch above has to flip in the same way.
                vertex.texCoords = {v[0], 1.0f - v[1]};
                break;
            default:
                break;
            }
        }
        return true;
    }

private:
    core::vector3df point(const f32* v) const
    {
        return zUp_ ? core::vector3df(v[0], v[2], v[1]) : core::vector3df(v[0], v[1], v[2]);
    }

    std::vector<SResolvedInput> inputs_;
    u32 tupleWidth_;
    bool zUp_;
    bool normalsGiven_ = false;
    s32 firstCoords_ = -1;
    s32 secondCoords_ = -1;
};

// The numbers of one "p" element and the triangles cut from them. A triangle holds tuple
// positions, not entries of Indices: with a tuple width of 3, position 2 starts at entry 6.
struct SIndexList
{
    std::vector<s64> Indices;
    std::vector<std::array<u32, 3>> Triangles;
};

// Builds the buffers of one primitive element: equal standard vertices shared, a further buffer begun
// whenever one would pass 65,536 vertices.
template <class Vertex>
void buildBuffers(MeshBuilder<Vertex>& builder, const VertexAssembly& assembly, const std::vector<SIndexList>& lists,
                  video::SColor startColor, bool weld)
{
    builder.addSlot();
    // Gives the index of a vertex in the buffer now being filled. It has to be emptied when
    // another buffer is begun, since the old indices would point to the wrong vertices there.
    core::map<Vertex, u32> welded;
    for (const SIndexList& list : lists)
        for (const std::array<u32, 3>& triangle : list.Triangles)
        {
            Vertex corner[3];
            bool whole = true;
            for (u32 k = 0; k < 3 && whole; ++k)
            {
                // Set ahead of make(), which leaves the colour alone.
                corner[k].color = startColor;
                whole = assembly.make(list.Indices, triangle[k], corner[k]);
            }
            if (!whole)
                continue; // a corner names a number that does not exist
            if (!weld)
            {
                builder.addTriangle(0, corner[0], corner[1], corner[2]);
                continue;
            }
            // Counts the corners not stored yet, to ask for a buffer with room for them. Two equal
            // new corners of one triangle count twice, which can only ask for too much room.
            u32 fresh = 0;
            for (const Vertex& v : corner)
                fresh += welded.find(v) == nullptr;
            bool begun = false;
            auto& buffer = builder.bufferFor(0, fresh, &begun);
            if (begun)
                welded.clear();
            for (const Vertex& v : corner)
            {
                u32 index;
                if (const auto* node = welded.find(v))
                    index = node->value();
                else
                {
                    index = buffer.vertices.size();
                    buffer.vertices.push_back(v);
                    welded.insert(v, index);
                }
                buffer.indices.push_back(u16(index));
            }
        }
}

} // namespace

void ColladaReader::parseGeometryElement(const SColladaElement& geometry)
{
    auto mesh = makeRef<CMesh>();
    std::unordered_map<std::string, SSource> sources;
    bool doubleSided = false;
    // The box is computed once the buffers are in the mesh, and only then is the mesh listed and
    // registered under the geometry's id.
    readGeometryPart(geometry, geometry.elementId(), *mesh, sources, doubleSided);
    mesh->recalculateBoundingBox();
    meshes_.push_back(mesh);
    registerMesh(geometry.elementId(), *mesh);
}

void ColladaReader::readGeometryPart(const SColladaElement& element, std::string_view geometryId, CMesh& mesh,
                                     std::unordered_map<std::string, SSource>& sources, bool& doubleSided)
{
    // Wrappers are walked with the same table and geometry id, so nesting doesn't change what a
    // primitive sees. Sources that share an id share an entry, as try_emplace hands back the one
    // already there.
    for (const SColladaElement* child : element.children)
    {
        const std::string_view name = child->name;
        if (name == "mesh" || name == "technique_common" || name == "technique" || name == "extra")
            readGeometryPart(*child, geometryId, mesh, sources, doubleSided);
        else if (name == "source")
            readSource(*child, sources.try_emplace(std::string(child->elementId())).first->second);
        else if (name == "vertices")
        {
            // The inputs of an earlier "vertices" element are replaced, so a primitive sees those
            // of the latest one before it.
            vertexInputs_.clear();
            for (const SColladaElement* input : child->children)
                if (input->is("input"))
                    vertexInputs_.push_back(readInput(*input));
        }
        else if (name == "polygons" || name == "polylist" || name == "triangles")
            parsePrimitiveElement(*child, geometryId, mesh, sources);
        else if (name == "double_sided")
        {
            NumberListScanner in(child->text);
            s64 value = 0;
            if (in.nextInteger(value) && value != 0)
                mesh.setMaterialFlag(video::MATERIAL_FLAG_BACK_FACE_CULLING, false);
        }
        else
        {
            Logging::log("COLLADA loader warning: Wrong tag usage found in geometry", child->name.c_str(), LOG_WARNING);
            Logging::log("COLLADA skipping section", child->name.c_str(), LOG_DEBUG);
        }
    }
}

// The numbers of a source and its first accessor's layout. A second source of the same id reads into the
// first one's place only when that had none.
void ColladaReader::readSource(const SColladaElement& source, SSource& into)
{
    // The lambda is handed itself as an argument because it can't name itself. Its return type is
    // written out because the recursive call comes before one could be deduced.
    const auto visit = [&](const SColladaElement& element, auto& self) -> void
    {
        for (const SColladaElement* child : element.children)
        {
            const std::string_view name = child->name;
            if (name == "float_array" || name == "int_array" || name == "array")
            {
                const std::string_view type = child->attribute("type");
                if (name == "array" && type != "float" && type != "int")
                    continue;
                // The count sizes no more than the text can fill.
                const size_t count = size_t(std::max(child->intAttribute("count"), 0));
                // A number takes at least one character and a blank, and the last needs no blank:
                // "1 2 3" has 5 characters and room for (5 + 1) / 2 = 3 values, even with a count
                // of 1000. Values that the text doesn't reach stay 0, and numbers beyond the count
                // aren't read.
                into.Values.assign(std::min(count, (child->text.size() + 1) / 2), 0.0f);
                NumberListScanner in(child->text);
                for (f32& value : into.Values)
                    if (!in.next(value))
                        break;
            }
            else if (name == "accessor")
            {
                // The first accessor sets the layout for good, whereas each array that is met
                // replaces Values. A stride of 0 or less counts as 1; with 0, every index would
                // read the same numbers.
                if (!into.HasAccessor)
                {
                    into.HasAccessor = true;
                    const s32 stride = child->intAttribute("stride");
                    into.Stride = stride > 0 ? u32(stride) : 1;
                    into.Offset = u32(std::max(child->intAttribute("offset"), 0));
                }
            }
            else
                self(*child, self);
        }
    };
    visit(source, visit);
}

void ColladaReader::parsePrimitiveElement(const SColladaElement& primitive, std::string_view geometryId, CMesh& mesh,
                                          const std::unordered_map<std::string, SSource>& sources)
{
    const bool zUp = primitive.zUp;
    const std::string_view kind = primitive.name;

    // Inputs, with a VERTEX input standing for every input of the "vertices" element at its own offset.
    std::vector<SInputSlot> inputs;
    u32 largestOffset = 0;
    for (const SColladaElement* child : primitive.children)
    {
        if (!child->is("input"))
            continue;
        const SInputSlot input = readInput(*child);
        // Taken from every input, even one that is ignored later, because its number still fills a
        // place in the tuple. Offsets 0, 1 and 2 make tuples of 3, so 18 numbers are 6 corners.
        largestOffset = std::max(largestOffset, input.Offset);
        if (input.Semantic != EIS_VERTEX)
        {
            inputs.push_back(input);
            continue;
        }
        for (SInputSlot shared : vertexInputs_)
            if (shared.Semantic != EIS_VERTEX)
            {
                // Changes a copy, as the same "vertices" inputs serve further primitives, each
                // with an offset of its own.
                shared.Offset = input.Offset;
                inputs.push_back(shared);
            }
    }
    std::vector<SResolvedInput> resolved;
    for (const SInputSlot& input : inputs)
    {
        if (input.Semantic != EIS_POSITION && input.Semantic != EIS_VERTEX && input.Semantic != EIS_NORMAL &&
            input.Semantic != EIS_TEXCOORD && input.Semantic != EIS_UV)
            continue; // nothing of a vertex comes from it
        const std::string_view id = withoutHash(input.Source);
        const auto source = sources.find(std::string(id));
        if (source == sources.end())
        {
            Logging::log("COLLADA Warning, polygon input source not found", input.Source.c_str(), LOG_DEBUG);
            continue;
        }
        const SSource& s = source->second;
        // The semantic alone decides how many numbers are read, and the accessor only how far
        // apart the entries lie. Coordinates stored with a stride of 3 therefore yield the first
        // two numbers of each entry.
        const u32 width = naturalWidth(input.Semantic);
        resolved.push_back(
            {input.Semantic, &s.Values, s.HasAccessor ? s.Stride : width, input.Offset, s.Offset, width});
    }
    const u32 tupleWidth = largestOffset + 1;

    // Index lists and their triangles.
    std::vector<SIndexList> lists;
    std::vector<s64> vertexCounts;
    bool countsUsed = false;
    for (const SColladaElement* child : primitive.children)
    {
        // Children are handled in document order, so the counts have to stand before the "p" that
        // uses them.
        if (child->is("vcount"))
        {
            NumberListScanner in(child->text);
            for (s64 count; in.nextInteger(count);)
                vertexCounts.push_back(count);
            continue;
        }
        if (!child->is("p"))
            continue;
        SIndexList& list = lists.emplace_back();
        NumberListScanner in(child->text);
        list.Indices.reserve(child->text.size() / 2 + 1);
        for (s64 value; in.nextInteger(value);)
            list.Indices.push_back(value);
        const u32 corners = u32(std::min<size_t>(list.Indices.size() / tupleWidth, 0xFFFFFFFFu));
        TriangleCorners cut(zUp);
        // Each "p" of "polygons" is one polygon. In a "polylist" the counts serve only the first
        // "p"; a later one, or one without counts, is cut as plain triangles.
        if (kind == "polygons")
            cut.polygon(0, corners);
        else if (kind == "polylist" && !countsUsed && !vertexCounts.empty())
        {
            countsUsed = true;
            u64 first = 0;
            for (s64 count : vertexCounts)
            {
                if (count <= 0)
                    continue;
                // Keeps the fan within the corners that exist: 10 corners with counts 4, 4, 4 give
                // 4, 4 and 2, and a fan of 2 has no triangle.
                const u64 take = std::min<u64>(u64(count), corners - std::min<u64>(first, corners));
                cut.fan(u32(first), u32(take));
                first += take;
                if (first >= corners)
                    break;
            }
        }
        else
            cut.triangleList(0, corners);
        list.Triangles = cut.corners();
    }
    if (inputs.empty() || lists.empty())
        return;

    const VertexAssembly assembly(std::move(resolved), tupleWidth, zUp);
    std::vector<RefPtr<IMeshBuffer>> buffers;
    const auto take = [&](auto& builder)
    {
        // The builder ends with its block, so the buffers are taken hold of here before that. One
        // without indices, as when no triangle was whole, is left out.
        builder.forEachBuffer(
            [&](u32, auto& buffer)
            {
                if (buffer.getIndexCount() > 0)
                    buffers.emplace_back(&buffer);
            });
    };
    // One vertex type holds for all lists of the primitive. Equal vertices are merged for the
    // plain type only.
    if (assembly.twoCoords())
    {
        MeshBuilder<video::SVertexTwoCoords> builder;
        buildBuffers(builder, assembly, lists, video::SColor(0x64FFFFFF), false);
        take(builder);
    }
    else
    {
        MeshBuilder<video::SVertex> builder;
        buildBuffers(builder, assembly, lists, video::SColor(0xFFFFFFFF), true);
        take(builder);
    }

    const std::string_view symbol = primitive.attribute("material");
    // The symbol itself is tried as a material id, which serves a document without bindings. A
    // binding read later finds the buffers by the key and replaces the material; symbol "red" in
    // geometry "box" has the key "box/red".
    const SColladaMaterialEntry* material = lookupMaterial(symbol);
    std::string key(geometryId);
    key += '/';
    key += symbol;
    std::vector<IMeshBuffer*>& bound = materialBindings_[key];
    IMeshTools* tools = manager_.getMeshTools();
    for (const RefPtr<IMeshBuffer>& buffer : buffers)
    {
        if (material)
        {
            buffer->getMaterial() = material->Material;
            colorVertices(*buffer, material->Material.DiffuseColor, material->Transparency,
                          material->Transparency != 1.0f);
        }
        bound.push_back(buffer.get());
        // A normal input whose source was not found counts as not given, since only resolved
        // inputs reach the assembly.
        if (!assembly.normalsGiven() && tools)
            tools->recalculateNormals(buffer.get(), true, false);
        buffer->recalculateBoundingBox();
        mesh.addMeshBuffer(buffer.get());
    }
}

} // namespace kel::scene
