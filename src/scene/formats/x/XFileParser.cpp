/*
 * Reads the objects of an .x file by recursive descent over a token reader, adding joints and
 * weights to the mesh at once and collecting geometry in records for a later build. A joint's
 * number is its index in the mesh's joint array, in `parents_` and in `hasSkinMatrix_`, so the
 * three must grow together. Structural errors return false through the callers up to `parse`,
 * while a missing semicolon is logged and reading goes on. `currentRecord_` tells `parse` which
 * mesh was being read when an error came up.
 */
#include "scene/formats/x/XFileParser.h"

#include "kel/core/Logging.h"
#include "scene/mesh/CSkinnedMesh.h"

namespace kel::scene::x
{
namespace
{

// Frames deeper than this are refused, so that no file can exhaust the stack.
constexpr u32 MaxFrameDepth = 128;

// The bytes of each type code of a vertex declaration element.
u32 declTypeSize(u32 type)
{
    constexpr u8 Sizes[17] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
    // A code past the table adds no bytes, so the elements after it keep the offsets they would
    // have without it.
    return type < 17 ? Sizes[type] : 0;
}

// Marks an element that the declaration lacks or whose offset does not fit in 32 bits.
constexpr u32 NoOffset = ~0u;

} // namespace

XFileParser::XFileParser(CSkinnedMesh& mesh, ISceneManager* manager, io::IFileSystem* fileSystem, io::path directory)
    : mesh_(mesh),
      manager_(manager),
      fileSystem_(fileSystem),
      directory_(std::move(directory))
{
}

XFileParser::~XFileParser() = default;

bool XFileParser::fail(const c8* message)
{
    warn(message);
    return false;
}

void XFileParser::warn(const c8* message)
{
    Logging::log(message, LOG_WARNING);
    Logging::log("Line", core::stringc(in_.lineNumber()), LOG_WARNING);
}

// Callers test a count here before it sizes a vector or drives a loop, so a damaged count cannot
// ask for a huge allocation. `numbers` is the fewest one item can take: a face needs 4, its corner
// count and three corners.
bool XFileParser::fits(u64 count, u64 numbers)
{
    return in_.mayHold(count, numbers) || fail("Count larger than the rest of the data in x file");
}

bool XFileParser::skipUnknown(std::string_view token, const c8* message)
{
    if (message)
        Logging::log(message, core::stringc(token), LOG_WARNING);
    // A reference "{ name }" is skipped alone; an object by its braces.
    return in_.skipDataObject(token == "{");
}

// Each record is allocated by itself, so the returned reference and `currentRecord_` stay valid
// when `records_` grows.
SXMeshRecord& XFileParser::addRecord(s32 frameJoint)
{
    records_.push_back(std::make_unique<SXMeshRecord>());
    records_.back()->frameJoint = frameJoint;
    return *records_.back();
}

s32 XFileParser::findJoint(std::string_view name) const
{
    const auto found = jointByName_.find(std::string(name));
    return found == jointByName_.end() ? -1 : s32(found->second);
}

// Joints must be added through here, to a mesh that had none before the parse; otherwise the
// numbers no longer match the entries of `parents_` and `hasSkinMatrix_`.
u32 XFileParser::addJoint(s32 parent, std::string_view name)
{
    core::array<SSkinJoint*>& joints = mesh_.getAllJoints();
    SSkinJoint* joint = mesh_.addJoint(parent >= 0 ? joints[u32(parent)] : nullptr);
    joint->name = core::stringc(name);
    const u32 number = joints.size() - 1;
    // `emplace` leaves an existing entry alone, so a repeated name keeps leading to its first
    // joint.
    jointByName_.emplace(std::string(name), number);
    parents_.push_back(parent);
    hasSkinMatrix_.push_back(false);
    return number;
}

// Climbs from `joint` until it meets `ancestor` or a joint without a parent. With parents {-1, 0,
// 1}, joint 2 climbs to 1 and then 0, so 0 is an ancestor of 2, but 2 is not one of 0.
bool XFileParser::isAncestor(u32 ancestor, u32 joint) const
{
    // Links are checked as they are made, so the parents form no loop; the bound only guards the walk.
    for (size_t steps = 0; steps <= parents_.size(); ++steps)
    {
        if (joint == ancestor)
            return true;
        if (parents_[joint] < 0)
            return false;
        joint = u32(parents_[joint]);
    }
    // Running out of steps counts as an ancestor, which makes `parseFrame` refuse the link.
    return true;
}

bool XFileParser::parse()
{
    while (true)
    {
        // Cleared before each object, so that an error outside a mesh is not charged to one read
        // earlier.
        currentRecord_ = nullptr;
        if (in_.peekToken().empty())
            return true;
        if (!parseDataObject())
        {
            // Still set here only if the error arose inside `parseMesh`, whose error returns leave
            // it set.
            if (currentRecord_)
                currentRecord_->failed = true;
            return false;
        }
    }
}

bool XFileParser::parseDataObject()
{
    const std::string_view token = in_.nextToken();
    if (token == "template")
        return parseTemplate();
    if (token == "Frame")
        return parseFrame(-1, 0);
    if (token == "Mesh")
        return parseMesh(addRecord(-1));
    if (token == "AnimationSet")
        return parseAnimationSet();
    // The material is filled in place. Nothing called while reading it adds to `namedMaterials_`,
    // so the reference handed to `parseMaterial` stays valid.
    if (token == "Material")
    {
        // Named or not, the head is read as a head.
        namedMaterials_.push_back({});
        core::stringc name;
        const bool opened = in_.readObjectHead(&name);
        namedMaterials_.back().name = name;
        return opened ? parseMaterial(namedMaterials_.back().material, true)
                      : fail("No opening brace in Mesh Material found in .x file");
    }
    if (token == "}")
    {
        // A surplus closing brace does not end the read; the objects after it are still taken.
        Logging::log("} found in dataObject", LOG_WARNING);
        return true;
    }
    return skipUnknown(token, "Unknown data object in animation of .x file");
}

// The layouts the parser needs are built into its methods, so a template's body is dropped up to
// the first "}". Nested braces are not counted. An empty token means the data ended inside the
// template.
bool XFileParser::parseTemplate()
{
    core::stringc name;
    if (!in_.readObjectHead(&name))
    {
        Logging::log("Left delimiter in template data object missing.", name, LOG_WARNING);
        Logging::log("Line", core::stringc(in_.lineNumber()), LOG_WARNING);
        return false;
    }
    in_.nextToken();
    for (std::string_view token = in_.nextToken(); token != "}"; token = in_.nextToken())
        if (token.empty())
            return false;
    return true;
}

bool XFileParser::parseFrame(s32 parentNumber, u32 depth)
{
    // The outermost frame has depth 0, so depths 0 to 127 are read and the next level is refused.
    if (depth >= MaxFrameDepth)
        return fail("Frames nested too deeply in x file");
    core::stringc name;
    if (!in_.readObjectHead(&name))
        return fail("No opening brace in Frame found in x file");

    core::array<SSkinJoint*>& joints = mesh_.getAllJoints();
    // Skin weights and animations may name a joint before its frame appears, and it then exists
    // without a parent. A frame "Arm" found later under "Body" takes over that joint and hangs it
    // below "Body"; another "Arm" under "Leg" gets a new joint, since the first already has a
    // parent. A top-level frame takes the joint of its name as it stands.
    s32 number = name.empty() ? -1 : findJoint(name.view());
    if (number >= 0 && parentNumber >= 0 && parents_[u32(number)] != parentNumber)
    {
        // A joint has one parent and no loop: a second link makes a joint of its own.
        if (parents_[u32(number)] >= 0 || isAncestor(u32(number), u32(parentNumber)))
            number = -1;
        else
        {
            // The joint was created without a parent, so the link is made by hand, in the parent's
            // children and in `parents_`; `isAncestor` depends on the latter.
            joints[u32(parentNumber)]->children.push_back(joints[u32(number)]);
            parents_[u32(number)] = parentNumber;
        }
    }
    if (number < 0)
        number = s32(addJoint(parentNumber, name.view()));
    // Nested frames may add joints and so move the array's storage, but this points at the joint
    // itself and not at its place in the array.
    SSkinJoint* joint = joints[u32(number)];

    while (true)
    {
        const std::string_view token = in_.nextToken();
        if (token.empty())
            return fail("Unexpected ending found in Frame in x file.");
        if (token == "}")
            return true;
        bool read;
        if (token == "Frame")
            read = parseFrame(number, depth + 1);
        else if (token == "FrameTransformMatrix")
            read = parseTransformationMatrix(joint->localMatrix);
        else if (token == "Mesh")
            read = parseMesh(addRecord(number));
        else
            read = skipUnknown(token, token == "{" ? nullptr : "Unknown data object in frame in x file");
        if (!read)
            return false;
    }
}

// The matrix is written before the closing brace is checked, so the caller's matrix has changed
// even when this returns false.
bool XFileParser::parseTransformationMatrix(core::matrix4& matrix)
{
    if (!in_.readObjectHead())
        return fail("No opening brace in Transformation Matrix found in x file");
    in_.readMatrix(matrix);
    if (!in_.skipOneSemicolon())
        warn("No finishing semicolon in Transformation Matrix found in x file");
    if (!in_.expectClosingBrace())
        return fail("No closing brace in Transformation Matrix found in x file");
    return true;
}

bool XFileParser::parseMesh(SXMeshRecord& record)
{
    // Set before anything is read, so that each error return below marks this record as failed.
    currentRecord_ = &record;
    core::stringc name;
    if (!in_.readObjectHead(&name))
        return fail("No opening brace in Mesh found in x file");

    const u32 vertexCount = in_.readInt();
    if (!fits(vertexCount, 3))
        return false;
    record.vertices.resize(vertexCount);
    for (video::SVertex& vertex : record.vertices)
    {
        vertex.position = in_.readVector3();
        vertex.color = video::SColor(0xFFFFFFFF);
    }
    if (!in_.skipTwoSemicolons())
        warn("No finishing semicolon in Mesh Vertex Array found in x file");

    const u32 faceCount = in_.readInt();
    if (!fits(faceCount, 4))
        return false;
    record.faceIndexCounts.reserve(faceCount);
    // Exact when the faces are triangles and a lower bound when some have more corners.
    record.indices.reserve(u64(faceCount) * 3);
    std::vector<u32> corners;
    for (u32 f = 0; f < faceCount; ++f)
    {
        const u32 cornerCount = in_.readInt();
        // This also keeps `cornerCount - 2` below from wrapping around.
        if (cornerCount < 3)
            return fail("Invalid face count (<3) found in Mesh x file reader.");
        if (!fits(cornerCount, 1))
            return false;
        corners.resize(cornerCount);
        for (u32& corner : corners)
            corner = in_.readInt();
        // A polygon is a fan around its first corner.
        for (u32 t = 0; t + 2 < cornerCount; ++t)
            record.indices.insert(record.indices.end(), {corners[0], corners[t + 1], corners[t + 2]});
        // A quad with corners 0 1 2 3 becomes the triangles 0 1 2 and 0 2 3, and its entry is 3 ×
        // (4 − 2) = 6. Normals and material lists use these entries to get from a face of the file
        // to its triangles.
        record.faceIndexCounts.push_back(3 * (cornerCount - 2));
    }
    if (!in_.skipTwoSemicolons())
        warn("No finishing semicolon in Mesh Face Array found in x file");

    // The child objects may come in any order, because the vertices and faces they refer to are
    // complete by now.
    while (true)
    {
        const std::string_view token = in_.nextToken();
        if (token.empty())
            return fail("Unexpected ending found in Mesh in x file.");
        if (token == "}")
            break;
        bool read;
        // For normals and skin weights the opening brace is taken here; the other parsers called
        // below take their own.
        if (token == "MeshNormals")
            read = in_.readObjectHead() ? parseMeshNormals(record)
                                        : fail("No opening brace in Mesh Normals found in x file");
        else if (token == "MeshTextureCoords")
            read = parseMeshTextureCoords(record);
        else if (token == "MeshVertexColors")
            read = parseMeshVertexColors(record);
        else if (token == "MeshMaterialList")
            read = parseMeshMaterialList(record);
        else if (token == "VertexDuplicationIndices")
            read = in_.skipDataObject();
        else if (token == "DeclData")
            read = parseDeclData(record);
        else if (token == "FVFData")
            read = parseFVFData(record);
        else if (token == "XSkinMeshHeader")
            read = parseSkinMeshHeader();
        else if (token == "SkinWeights")
            read = in_.readObjectHead() ? parseSkinWeights(record)
                                        : fail("No opening brace in Skin Weights found in .x file");
        else
            read = skipUnknown(token, token == "{" ? nullptr : "Unknown data object in mesh in x file");
        if (!read)
            return false;
    }
    // If this stayed set, a later error in the enclosing frame would mark this finished mesh as
    // failed.
    currentRecord_ = nullptr;
    return true;
}

// The file gives normals per face corner, but they are stored per vertex: where faces sharing a
// vertex disagree, the one read last wins. The vertices and faces of the record must be filled
// already.
bool XFileParser::parseMeshNormals(SXMeshRecord& record)
{
    const u32 normalCount = in_.readInt();
    if (!fits(normalCount, 3))
        return false;
    std::vector<core::vector3df> normals(normalCount);
    for (core::vector3df& normal : normals)
        normal = in_.readVector3();
    if (!in_.skipTwoSemicolons())
        warn("No finishing semicolon in Mesh Normals Array found in x file");

    const u32 faceCount = in_.readInt();
    if (!fits(faceCount, 4))
        return false;
    std::vector<u32> corners;
    size_t position = 0;
    for (u32 f = 0; f < faceCount; ++f)
    {
        const u32 cornerCount = in_.readInt();
        // Each face must have the corner count it had in the mesh, or the fans would not line up.
        // The match also bounds `cornerCount` before it sizes `corners`. The product is taken in
        // 64 bits so that a huge count cannot wrap into a match. Fewer faces than the mesh has are
        // accepted, more are not.
        if (f >= record.faceIndexCounts.size() || cornerCount < 3 ||
            u64(cornerCount - 2) * 3 != record.faceIndexCounts[f])
            return fail("Not matching normal and face index count found in x file");
        corners.resize(cornerCount);
        for (u32& corner : corners)
            corner = in_.readInt();
        // The corners take their normals as the face was split into a fan.
        for (u32 t = 0; t + 2 < cornerCount; ++t)
        {
            const u32 fan[3] = {corners[0], corners[t + 1], corners[t + 2]};
            for (u32 k = 0; k < 3; ++k)
            {
                // `position` is where the face's indices start. After a leading quad it is 6, so
                // the last corner of the second face's first triangle is index 6 + 0 + 2 = 8.
                const u32 vertex = record.indices[position + 3 * t + k];
                // Both indices are as the file gave them, so a corner that points outside either
                // array is passed over.
                if (vertex < record.vertices.size() && fan[k] < normals.size())
                    record.vertices[vertex].normal = normals[fan[k]];
            }
        }
        position += record.faceIndexCounts[f];
    }
    if (!in_.skipTwoSemicolons())
        warn("No finishing semicolon in Mesh Face Normals Array found in x file");
    if (!in_.expectClosingBrace())
        return fail("No closing brace in Mesh Normals found in x file");
    return true;
}

bool XFileParser::parseMeshTextureCoords(SXMeshRecord& record)
{
    if (!in_.readObjectHead())
        return fail("No opening brace in Mesh Texture Coordinates found in x file");
    const u32 count = in_.readInt();
    if (!fits(count, 2))
        return false;
    for (u32 i = 0; i < count; ++i)
    {
        const core::vector2df coordinates = in_.readVector2();
        // Surplus pairs are still read, which keeps the reader in step with the data, and then
        // dropped.
        if (i < record.vertices.size())
            record.vertices[i].texCoords = coordinates;
    }
    if (!in_.skipTwoSemicolons())
        warn("No finishing semicolon in Mesh Texture Coordinates Array found in x file");
    if (!in_.expectClosingBrace())
        return fail("No closing brace in Mesh Texture Coordinates Array found in x file");
    return true;
}

bool XFileParser::parseMeshVertexColors(SXMeshRecord& record)
{
    if (!in_.readObjectHead())
        return fail("No opening brace for Mesh Vertex Colors found in x file");
    // Set even when the list turns out to be empty.
    record.hasVertexColors = true;
    const u32 count = in_.readInt();
    if (!fits(count, 5))
        return false;
    for (u32 i = 0; i < count; ++i)
    {
        // Colors carry their vertex index, so they may come in any order, and a vertex that is not
        // listed keeps the white from `parseMesh`. An index out of range fails the mesh.
        const u32 vertex = in_.readInt();
        if (vertex >= record.vertices.size())
            return fail("index value in parseDataObjectMeshVertexColors out of bounds");
        in_.readColorRGBA(record.vertices[vertex].color);
        in_.skipOneSemicolon();
    }
    if (!in_.skipOneSemicolon())
        warn("No finishing semicolon in Mesh Vertex Colors Array found in x file");
    if (!in_.expectClosingBrace())
        return fail("No closing brace in Mesh Vertex Colors found in x file");
    return true;
}

// The values stay raw 32-bit words, because the callers decide which of them to reinterpret as
// floats.
bool XFileParser::readWords(std::vector<u32>& words)
{
    const u32 count = in_.readInt();
    if (!fits(count, 1))
        return false;
    words.resize(count);
    for (u32& word : words)
        word = in_.readInt();
    return true;
}

// A list of elements describes the layout of one vertex, and a block of raw words then holds the
// vertices one after another. The first loop turns the list into byte offsets, and the last one
// picks the wanted values by offset and overwrites what earlier objects of the mesh gave.
bool XFileParser::parseDeclData(SXMeshRecord& record)
{
    if (!in_.readObjectHead())
        return fail("No opening brace in DeclData found in x file");
    const u32 elementCount = in_.readInt();
    if (!fits(elementCount, 4))
        return false;
    u32 normalOffset = NoOffset, firstOffset = NoOffset, secondOffset = NoOffset;
    u64 vertexSize = 0;
    for (u32 e = 0; e < elementCount; ++e)
    {
        const u32 type = in_.readInt();
        in_.readInt(); // the method
        const u32 usage = in_.readInt();
        const u32 usageIndex = in_.readInt();
        // Only the element types the vertex can hold are taken: three floats for the normal, two for each
        // pair of texture coordinates.
        const u32 offset = vertexSize < NoOffset ? u32(vertexSize) : NoOffset;
        if (usage == 3 && type == 2)
            normalOffset = offset;
        else if (usage == 5 && usageIndex == 0 && type == 1)
            firstOffset = offset;
        else if (usage == 5 && usageIndex == 1 && type == 1)
            secondOffset = offset;
        // Elements that are not used still advance the offset. Take a normal of 12 bytes followed
        // by a first texture pair of 8: the offsets are 0 and 12 and the vertex size is 20, so the
        // pair of vertex 2 starts at word (2 × 20 + 12) / 4 = 13.
        vertexSize += declTypeSize(type);
    }
    std::vector<u32> words;
    if (!readWords(words))
        return false;
    if (!in_.skipOneSemicolon())
        warn("No finishing semicolon in DeclData found.");
    if (!in_.expectClosingBrace())
        return fail("No closing brace in DeclData.");

    const auto wordAt = [&](u64 vertex, u32 offset, u32 k, f32& value)
    {
        // Computed in 64 bits, so that the product of vertex number and size does not wrap before
        // the range check.
        const u64 index = (vertex * vertexSize + offset) / 4 + k;
        if (offset == NoOffset || index >= words.size())
            return false;
        value = std::bit_cast<f32>(words[size_t(index)]);
        return true;
    };
    if (secondOffset != NoOffset)
        record.secondTexCoords.reserve(record.vertices.size());
    for (size_t v = 0; v < record.vertices.size(); ++v)
    {
        video::SVertex& vertex = record.vertices[v];
        f32 a, b, c;
        // The chained calls make sure that a vertex takes a whole normal or pair, or keeps what it
        // had when the words run out.
        if (wordAt(v, normalOffset, 0, a) && wordAt(v, normalOffset, 1, b) && wordAt(v, normalOffset, 2, c))
            vertex.normal = {a, b, c};
        if (wordAt(v, firstOffset, 0, a) && wordAt(v, firstOffset, 1, b))
            vertex.texCoords = {a, b};
        // The words can run out only towards the end, so the pairs from this object are appended
        // in vertex order without gaps.
        if (wordAt(v, secondOffset, 0, a) && wordAt(v, secondOffset, 1, b))
            record.secondTexCoords.push_back({a, b});
    }
    return true;
}

bool XFileParser::parseFVFData(SXMeshRecord& record)
{
    if (!in_.readObjectHead())
        return fail("No starting brace in FVFData found.");
    const u32 format = in_.readInt();
    std::vector<u32> words;
    if (!readWords(words))
        return false;
    if (format & 0x102)
    {
        // Bits 8 to 11 give the number of pairs per vertex, and the first pair of each block is
        // taken. For format 0x100 a block is 1 × 2 = 2 words, so vertex 3 reads words 6 and 7. The
        // loop stops at the first vertex whose pair is not complete.
        const u64 blockWords = ((format >> 8) & 15) * 2;
        for (size_t v = 0; v < record.vertices.size() && v * blockWords + 1 < words.size(); ++v)
            record.secondTexCoords.push_back(
                {std::bit_cast<f32>(words[v * blockWords]), std::bit_cast<f32>(words[v * blockWords + 1])});
    }
    if (!in_.skipOneSemicolon())
        warn("No finishing semicolon in FVFData found.");
    if (!in_.expectClosingBrace())
        return fail("No closing brace in FVFData found in x file");
    return true;
}

bool XFileParser::parseSkinMeshHeader()
{
    if (!in_.readObjectHead())
        return fail("No opening brace in Skin Mesh header found in .x file");
    for (u32 i = 0; i < 3; ++i)
        in_.readInt(); // the most weights per vertex and per face, and the bone count: not needed
    if (!in_.isBinary())
        in_.skipOneSemicolon();
    if (!in_.expectClosingBrace())
        return fail("No closing brace in skin mesh header in x file");
    return true;
}

// Everything is read and checked before a joint is touched, so an object that fails adds neither
// joints nor weights. Weight indices refer to the record's vertices until `buildMeshes` points
// them at the buffers.
bool XFileParser::parseSkinWeights(SXMeshRecord& record)
{
    core::stringc name;
    if (!in_.readQuotedString(name))
        return fail("Unknown syntax while reading transfrom node name string in .x file");
    record.hasSkinWeights = true;
    const u32 count = in_.readInt();
    if (!fits(count, 2))
        return false;
    std::vector<u32> vertices(count);
    std::vector<f32> strengths(count);
    for (u32& vertex : vertices)
        vertex = in_.readInt();
    for (f32& strength : strengths)
        strength = in_.readFloat();
    core::matrix4 inverse;
    in_.readMatrix(inverse);
    if (!in_.skipOneSemicolon())
        warn("No finishing semicolon in Skin Weights found in x file");
    if (!in_.expectClosingBrace())
        return fail("No closing brace in Skin Weights found in x file");

    s32 number = findJoint(name.view());
    // The frame may come later in the file; `parseFrame` then finds this joint by its name and
    // links it.
    if (number < 0)
        number = s32(addJoint(-1, name.view()));
    // A second mesh may bind the same joint with another matrix: its weights go to a child joint that follows
    // the joint exactly and holds that matrix, so neither mesh loses its bind pose.
    if (hasSkinMatrix_[u32(number)] && !(mesh_.getAllJoints()[u32(number)]->globalInverseMatrix == inverse))
        number = s32(addJoint(number, ""));
    SSkinJoint* joint = mesh_.getAllJoints()[u32(number)];
    joint->globalInverseMatrix = inverse;
    // A separate flag is needed because the matrix alone does not tell whether it came from the
    // file.
    hasSkinMatrix_[u32(number)] = true;

    joint->weights.reallocate(joint->weights.size() + count);
    for (u32 i = 0; i < count; ++i)
    {
        record.weightJoints.push_back(u32(number));
        // The size before the weight is added is the slot it will take: if the joint has 5
        // weights, three new ones get slots 5, 6 and 7.
        record.weightSlots.push_back(joint->weights.size());
        SSkinWeight* weight = mesh_.addWeight(joint);
        weight->vertexIndex = vertices[i];
        weight->strength = strengths[i];
    }
    return true;
}

} // namespace kel::scene::x
