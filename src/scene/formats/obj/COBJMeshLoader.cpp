#include "scene/formats/obj/COBJMeshLoader.h"

#include "kel/io/IAttributes.h"
#include "kel/io/IReadFile.h"
#include "kel/scene/IMeshTools.h"
#include "scene/formats/common/FileExtension.h"
#include "scene/formats/common/Polygons.h"
#include "scene/formats/common/StaticMesh.h"
#include "scene/formats/common/TextSource.h"
#include "scene/formats/common/managerForLoad.h"
#include "scene/formats/obj/ObjLoad.h"
#include "scene/formats/obj/ObjText.h"

#include <cmath>
#include <limits>
#include <vector>

namespace kel::scene
{
namespace
{

using namespace obj;

constexpr s64 NoIndex = -1;

struct SCorner
{
    s64 position = NoIndex, texCoord = NoIndex, normal = NoIndex;
};

// One field of a corner word, up to the next '/' or the word's end: the integer that its digits and '-' signs
// spell out (a leading '-' is the sign, the first '-' after that ends the number, other bytes are passed over,
// the magnitude saturates at the limits of s32). Positive numbers count from 1, negative ones back from the
// last element read so far, and 0, '-' or nothing mean none.
s64 readCornerField(std::string_view word, size_t& at, size_t listSize)
{
    constexpr s64 Saturated = s64(1) << 31;
    s64 magnitude = 0;
    bool negative = false, started = false, stopped = false;
    for (; at < word.size() && word[at] != '/'; ++at)
    {
        const c8 c = word[at];
        if (core::TextScanner::isDigit(c))
        {
            if (!stopped)
            {
                started = true;
                magnitude = std::min(magnitude * 10 + (c - '0'), Saturated);
            }
        }
        else if (c == '-')
        {
            stopped = started;
            negative = negative || !started;
            started = true;
        }
    }
    const s64 value = negative ? -magnitude : std::min<s64>(magnitude, std::numeric_limits<s32>::max());
    if (value > 0)
        return value - 1;
    if (value < 0)
        return s64(listSize) + value;
    return NoIndex;
}

// The forms 'v', 'v/t', 'v//n' and 'v/t/n'; a fourth field starts again at the position.
SCorner parseCorner(std::string_view word, const size_t (&sizes)[3])
{
    s64 fields[3] = {NoIndex, NoIndex, NoIndex};
    size_t at = 0;
    for (u32 kind = 0;; kind = (kind + 1) % 3, ++at)
    {
        fields[kind] = readCornerField(word, at, sizes[kind]);
        if (at >= word.size())
            break;
    }
    return {fields[0], fields[1], fields[2]};
}

bool inList(s64 index, size_t size) { return index >= 0 && u64(index) < size; }

core::vector3df readVector3(core::TextScanner& words)
{
    const f32 x = core::parseFloat(words.wordInLine()), y = core::parseFloat(words.wordInLine()),
              z = core::parseFloat(words.wordInLine());
    return {-x, y, z};
}

/// The geometry of one file, read line by line into the load's entries.
class ObjReader
{
public:
    ObjReader(ObjLoad& load, ISceneManager* manager, io::path meshDirectory)
        : load_(load),
          meshDirectory_(std::move(meshDirectory))
    {
        if (manager && manager->getParameters())
        {
            ignoreGroups_ = manager->getParameters()->getBool("OBJ_IgnoreGroups");
            ignoreMaterialFiles_ = manager->getParameters()->getBool("OBJ_IgnoreMaterialFiles");
        }
    }

    void line(std::string_view line)
    {
        core::TextScanner words(line);
        const c8 first = line[0], second = line.size() > 1 ? line[1] : '\0';
        if (first == 'v')
        {
            words.wordInLine();
            if (line.size() > 1 && core::TextScanner::isBlank(second))
                positions_.push_back(readVector3(words));
            else if (second == 'n')
                normals_.push_back(readVector3(words));
            else if (second == 't')
            {
                const f32 u = core::parseFloat(words.wordInLine()), v = core::parseFloat(words.wordInLine());
                texCoords_.push_back({u, 1 - v});
            }
            return;
        }
        if (first != 'f' && first != 'g' && first != 'u' && first != 'm')
            return;
        words.wordInLine();
        const std::string_view word = words.wordInLine();
        if (first == 'f')
            face(words, word);
        else if (first == 'g')
        {
            if (!ignoreGroups_)
                group_ = word.empty() ? std::string_view("default") : word;
            changed_ = true;
        }
        else if (first == 'u')
        {
            material_ = word;
            changed_ = true;
        }
        else if (!ignoreMaterialFiles_)
            load_.readMaterialLibrary(word, meshDirectory_);
    }

private:
    void face(core::TextScanner& words, std::string_view word)
    {
        if (changed_)
        {
            const s32 found = load_.findOrCreateEntry(material_, group_);
            if (found >= 0)
                current_ = u32(found);
            changed_ = false;
        }
        SObjMaterialEntry& entry = load_.entries[current_];
        const video::SColor colour = load_.builder.material(entry.slot).DiffuseColor;
        const size_t sizes[3] = {positions_.size(), texCoords_.size(), normals_.size()};

        corners_.clear();
        triples_.clear();
        bool missingNormal = false;
        // A '#' ends the corners; a corner naming nothing that was read drops the whole face.
        for (; !word.empty() && word[0] != '#'; word = words.wordInLine())
        {
            const SCorner corner = parseCorner(word, sizes);
            if (!inList(corner.position, sizes[0]) ||
                (corner.texCoord != NoIndex && !inList(corner.texCoord, sizes[1])) ||
                (corner.normal != NoIndex && !inList(corner.normal, sizes[2])))
                return;
            video::SVertex vertex(positions_[size_t(corner.position)], {0, 0, 0}, colour, {0, 0});
            if (corner.texCoord != NoIndex)
                vertex.texCoords = texCoords_[size_t(corner.texCoord)];
            if (corner.normal != NoIndex)
                vertex.normal = normals_[size_t(corner.normal)];
            else
                missingNormal = true;
            corners_.push_back(vertex);
            triples_.push_back(corner);
        }
        const u32 count = u32(corners_.size());
        if (count > MeshBuilder<video::SVertex>::MaxVertices)
        {
            ++facesTooLarge;
            largestFace = std::max(largestFace, count);
            return;
        }
        if (count < 3)
            return;
        // A corner without a normal in the file takes the face's own (flat), so that corners of faces facing
        // other ways stay apart when the vertices are welded.
        if (missingNormal)
        {
            const core::vector3df flat = fanNormal();
            for (u32 k = 0; k < count; ++k)
                if (triples_[k].normal == NoIndex)
                    corners_[k].normal = flat;
        }

        bool begun = false;
        auto& buffer = load_.builder.bufferFor(entry.slot, count, &begun);
        if (begun)
            entry.vertices.clear();
        if (begun || colour != entry.cornerColour)
        {
            entry.vertices.forgetCorners();
            entry.cornerColour = colour;
        }
        indices_.clear();
        for (u32 k = 0; k < count; ++k)
        {
            // One more than each number (none giving 0) fits in 32 bits unless a list is that long; such a
            // corner is looked up by its value alone.
            const SCorner& corner = triples_[k];
            const u64 p = u64(corner.position) + 1, t = u64(corner.texCoord + 1), n = u64(corner.normal + 1);
            const u32 triple[3] = {u32(p), u32(t), u32(n)};
            // A corner given the face's normal is the same vertex as another only by value.
            const bool fits = p < 0xFFFFFFFF && t < 0xFFFFFFFF && n < 0xFFFFFFFF && corner.normal != NoIndex;
            indices_.push_back(entry.vertices.vertexFor(fits ? triple : nullptr, corners_[k], buffer.vertices));
        }
        triangulateFan(count,
                       [&](u32 a, u32 b, u32 c)
                       {
                           buffer.indices.push_back(u16(indices_[c]));
                           buffer.indices.push_back(u16(indices_[b]));
                           buffer.indices.push_back(u16(indices_[a]));
                       });
    }

    // The normal of the face's fan, its triangles weighed by their area, each in the order in which the buffer
    // holds it (the mesh tools' flat normal for a plane face).
    core::vector3df fanNormal() const
    {
        core::vector3df sum;
        const core::vector3df& first = corners_[0].position;
        for (size_t k = 1; k + 1 < corners_.size(); ++k)
        {
            const core::vector3df& a = corners_[k + 1].position;
            sum += (corners_[k].position - a).crossProduct(first - a);
        }
        // A face of no area, or of positions beyond the float range, has no direction.
        sum.normalize();
        return std::isfinite(sum.X) && std::isfinite(sum.Y) && std::isfinite(sum.Z) ? sum : core::vector3df();
    }

public:
    /// Faces left out because one buffer cannot index all their corners, and the most corners among them.
    u32 facesTooLarge = 0, largestFace = 0;

private:
    ObjLoad& load_;
    io::path meshDirectory_;
    bool ignoreGroups_ = false, ignoreMaterialFiles_ = false;
    std::vector<core::vector3df> positions_, normals_;
    std::vector<core::vector2df> texCoords_;
    std::string_view material_, group_;
    bool changed_ = false;
    u32 current_ = 0;
    std::vector<video::SVertex> corners_;
    std::vector<SCorner> triples_;
    std::vector<u32> indices_;
};

} // namespace

COBJMeshLoader::COBJMeshLoader(ISceneManager* manager, io::IFileSystem* fileSystem)
    : manager_(manager),
      fileSystem_(fileSystem)
{
}

bool COBJMeshLoader::isLoadableExtension(const io::path& fileName) const { return hasExtension(fileName, "obj"); }

IAnimatedMesh* COBJMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file || !fileSystem_)
        return nullptr;
    const std::optional<ISceneManager*> manager = managerForLoad(manager_, file);
    if (!manager)
        return nullptr;
    if (file->getSize() <= 0)
        return refuseMesh("OBJ file is empty", *file);
    std::vector<u8> storage;
    const std::optional<std::string_view> text = readText(*file, storage);
    if (!text)
        return refuseMesh("Could not read OBJ file", *file);

    ObjLoad load(*manager, *fileSystem_);
    load.addEntry("", "");
    ObjReader reader(load, *manager, fileSystem_->getDirectoryPart(file->getFileName()) + "/");
    forEachLine(*text, [&](std::string_view line) { reader.line(line); });
    if (reader.facesTooLarge > 0)
        Logging::logf(LOG_WARNING,
                      "OBJ loader: left out %u face(s) of more than %u corners (the largest has %u): a mesh buffer "
                      "holds at most that many vertices: %s",
                      reader.facesTooLarge, MeshBuilder<video::SVertex>::MaxVertices, reader.largestFace,
                      file->getFileName().chars());

    IMeshTools* tools = *manager ? (*manager)->getMeshTools() : nullptr;
    const RefPtr<CMesh> built = load.builder.takeMesh();
    auto mesh = makeRef<CMesh>();
    for (u32 b = 0; b < built->getMeshBufferCount(); ++b)
    {
        IMeshBuffer* buffer = built->getMeshBuffer(b);
        RefPtr<IMeshBuffer> tangents;
        if (tools && buffer->getMaterial().MaterialType == video::MATERIAL_PARALLAX_MAP_SOLID)
            tangents = convertToTangents(*tools, *buffer);
        mesh->addMeshBuffer(tangents ? tangents.get() : buffer);
    }
    if (mesh->getMeshBufferCount() == 0)
        return refuseMesh("OBJ file holds no triangles", *file);
    mesh->recalculateBoundingBox();
    return wrapStaticMesh(*mesh, ANIMATED_MESH_OBJ);
}

} // namespace kel::scene
