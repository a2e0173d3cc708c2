#pragma once

#include "kel/core/string.h"
#include "kel/video/SMaterial.h"
#include "kel/video/SVertex.h"
#include "scene/formats/x/XTokenReader.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kel::io
{
class IFileSystem;
} // namespace kel::io

namespace kel::scene
{
class CSkinnedMesh;
class ISceneManager;
struct SSkinJoint;
} // namespace kel::scene

namespace kel::scene::x
{

/// What one "Mesh" object of the file holds, until it is built into mesh buffers.
struct SXMeshRecord
{
    /// Per face of the file, the triangle-list indices it takes: 3 × (corners − 2).
    std::vector<u32> faceIndexCounts;
    std::vector<video::SVertex> vertices;
    std::vector<core::vector2df> secondTexCoords;
    /// Three indices into `vertices` per triangle.
    std::vector<u32> indices;
    /// A material index per triangle.
    std::vector<u32> triangleMaterials;
    std::vector<video::SMaterial> materials;
    /// For every skin weight read: its joint's number and its place among that joint's weights.
    std::vector<u32> weightJoints;
    std::vector<u32> weightSlots;
    /// The joint of the frame that holds the mesh, or -1 at top level.
    s32 frameJoint = -1;
    bool hasSkinWeights = false;
    bool hasVertexColors = false;
    /// Set when reading stopped inside the mesh: it is not built, and its weights go.
    bool failed = false;
};

/// A top-level "Material", found by its name from later material lists.
struct SXNamedMaterial
{
    core::stringc name;
    video::SMaterial material;
};

/// The state of one .x read: the token reader, the mesh being filled, and the records read so far.
class XFileParser
{
public:
    XFileParser(CSkinnedMesh& mesh, ISceneManager* manager, io::IFileSystem* fileSystem, io::path directory);
    ~XFileParser();

    /// Checks the file's header; false with a logged reason when it is not that of an uncompressed .x file.
    bool open(std::span<const u8> bytes) { return in_.open(bytes); }
    /// Reads the top-level objects until the end of the data or a failing object. False when one failed.
    bool parse();
    /// Turns every complete mesh record into buffers of the mesh and points the weights at them.
    void buildMeshes();

private:
    bool parseDataObject();
    bool parseTemplate();
    bool parseFrame(s32 parent, u32 depth);
    bool parseTransformationMatrix(core::matrix4& matrix);
    bool parseMesh(SXMeshRecord& record);
    bool parseMeshNormals(SXMeshRecord& record);
    bool parseMeshTextureCoords(SXMeshRecord& record);
    bool parseMeshVertexColors(SXMeshRecord& record);
    bool parseDeclData(SXMeshRecord& record);
    bool parseFVFData(SXMeshRecord& record);
    bool readWords(std::vector<u32>& words);
    bool parseSkinMeshHeader();
    bool parseSkinWeights(SXMeshRecord& record);

    /// Reads a material; after `headRead` its "{" has been read already.
    bool parseMaterial(video::SMaterial& material, bool headRead = false);
    bool parseTextureFilename(core::stringc& name);
    video::ITexture* findTexture(const core::stringc& name);
    bool parseMeshMaterialList(SXMeshRecord& record);
    bool parseAnimationSet();
    bool parseAnimation();
    struct AnimationKeys;
    bool parseAnimationKey(AnimationKeys& keys);

    /// Skips an unknown object after its first token, with `message` and the token as hint unless null.
    bool skipUnknown(std::string_view token, const c8* message);
    /// Logs a structural problem and the line it is on; returns false for the caller to pass on.
    bool fail(const c8* message);
    void warn(const c8* message);
    /// Fails with a logged reason unless `count` items of `numbers` numbers each fit the rest of the data.
    bool fits(u64 count, u64 numbers);

    SXMeshRecord& addRecord(s32 frameJoint);
    /// The first joint of this name, or -1.
    s32 findJoint(std::string_view name) const;
    /// A new joint under `parent` (null: none), with its name, as the last of the mesh's joints.
    u32 addJoint(s32 parent, std::string_view name);
    /// Whether `ancestor` is `joint` or lies above it.
    bool isAncestor(u32 ancestor, u32 joint) const;

    XTokenReader in_;
    CSkinnedMesh& mesh_;
    ISceneManager* manager_;
    io::IFileSystem* fileSystem_;
    io::path directory_;
    std::vector<std::unique_ptr<SXMeshRecord>> records_;
    std::vector<SXNamedMaterial> namedMaterials_;
    SXMeshRecord* currentRecord_ = nullptr;
    // The first joint of each name, the parent of each joint (-1: none), and whether a "SkinWeights" object
    // has given the joint its inverse bind matrix.
    std::unordered_map<std::string, u32> jointByName_;
    std::vector<s32> parents_;
    std::vector<bool> hasSkinMatrix_;
};

} // namespace kel::scene::x
