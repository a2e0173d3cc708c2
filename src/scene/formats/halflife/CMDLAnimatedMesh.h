#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/core/string.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/IAnimatedMesh.h"
#include "scene/formats/halflife/CMDLTextureAtlas.h"
#include "scene/formats/halflife/MDLFile.h"

#include <array>
#include <vector>

namespace kel::io
{
class IReadFile;
} // namespace kel::io

namespace kel::video
{
class ITexture;
class IVideoDriver;
} // namespace kel::video

namespace kel::scene
{

class ISceneManager;

/// A sequence as the mesh lays it out on its frame line.
struct SMDLSequenceEntry
{
    core::stringc Name;
    /// 2 when the sequence loops, else 1.
    u32 LoopMode = 1;
    /// The sequence's first frame in the mesh's frame numbering, its span and its last frame.
    u32 FirstFrame = 0, FrameSpan = 1, LastFrame = 0;
    f32 FramesPerSecond = 0;
};

/// A sub-model of a body part and its mesh buffers, `FirstBuffer` up to but not including `EndBuffer`.
struct SMDLSubModelEntry
{
    core::stringc Name;
    u32 FirstBuffer = 0, EndBuffer = 0;
    /// 1 for the body part's active model, else 0.
    u32 Active = 0;
};

struct SMDLBodyPartEntry
{
    core::stringc Name;
    s32 ActiveModel = 0;
    core::array<SMDLSubModelEntry> Models;
};

/// The mesh of a Half-Life model: the model's files in memory and one mesh with a standard buffer per mesh
/// record of every sub-model (all are drawn). Each `getMesh` poses the skeleton for the frame and writes the
/// skinned positions into the buffers in place, one bone per vertex, allocating nothing; normals stay (0, 1,
/// 0) and the buffers are drawn unlit. The model's axes X, Y, Z (Z up) become the engine's X, Z, Y.
///
/// Frames number the sequences end to end: sequence i spans max(frame count - 1, 1) frames.
class CMDLAnimatedMesh : public IAnimatedMesh
{
public:
    CMDLAnimatedMesh();
    ~CMDLAnimatedMesh() override;

    u32 getMeshBufferCount() const override { return Mesh->getMeshBufferCount(); }
    IMeshBuffer* getMeshBuffer(u32 index) const override { return Mesh->getMeshBuffer(index); }
    IMeshBuffer* getMeshBuffer(const video::SMaterial& material) const override
    {
        return Mesh->getMeshBuffer(material);
    }
    const core::box3df& getBoundingBox() const override { return Mesh->getBoundingBox(); }
    void setBoundingBox(const core::box3df& box) override { Mesh->setBoundingBox(box); }
    void setMaterialFlag(video::EMaterialFlag flag, bool on) override { Mesh->setMaterialFlag(flag, on); }
    /// The buffers are rewritten every frame; hints are not taken.
    void setHardwareMappingHint(EHardwareMappingHint, EBufferType = BUFFER_VERTEX_AND_INDEX) override {}
    void setDirty(EBufferType = BUFFER_VERTEX_AND_INDEX) override {}

    u32 getFrameCount() const override { return FrameCount; }
    f32 getAnimationSpeed() const override { return AnimationSpeed; }
    /// Stored for the scene node; the mesh itself does not use it.
    void setAnimationSpeed(f32 framesPerSecond) override { AnimationSpeed = framesPerSecond; }
    /// Poses frame `frame` + `detailLevel` / 1000 (what the scene node passes for its fractional frame) and
    /// returns the mesh, its box that of the sequence shown. A frame outside every sequence shows the last
    /// one again. The loop arguments are ignored.
    IMesh* getMesh(s32 frame, s32 detailLevel = 255, s32 startFrameLoop = -1, s32 endFrameLoop = -1) override;
    EAnimatedMeshType getMeshType() const override { return ANIMATED_MESH_MDL; }

    /// Reads a model from `file` (rewound by the caller), its texture file and its sequence group files,
    /// found beside it through the scene manager's file system, and builds the buffers. What was read before
    /// is dropped first; the skin family stays. False with a logged reason for a damaged file, silently when
    /// a companion file is missing.
    bool readModel(io::IReadFile* file, ISceneManager* sceneManager);
    /// Draws the bones, the attachments and the hit boxes of the last pose, in the driver's current
    /// transformation and material. The first argument is not used.
    void renderDebugData(void* argument, video::IVideoDriver* driver) const;
    const core::array<SMDLSequenceEntry>* getSequenceList() const { return &Sequences; }
    const core::array<SMDLBodyPartEntry>* getBodyPartList() const { return &BodyParts; }

    /// Sets controller slot `slot` (0 to 3, 4 the mouth) from a value in its controller's units (degrees for
    /// rotations) and returns the value that the stored setting stands for; a slot that no controller uses
    /// returns `value`.
    f32 setBoneController(s32 slot, f32 value);
    /// Chooses the skin family that the next `readModel` builds with, when it is below the texture file's
    /// family count; returns the family in use.
    u32 setSkinFamily(u32 family);
    /// The stored box of sequence `sequence` in model axes (min x, y, z, max x, y, z); zeros past the count.
    std::array<f32, 6> getSequenceBox(u32 sequence) const;
    /// The header and, when `full`, every record, as text.
    core::stringc headerText(bool full) const;
    /// Prints `headerText` on standard output.
    void dumpHeader(bool full) const;
    /// The atlas texture, or null when the model has no textures or was read without a driver.
    video::ITexture* getAtlasTexture() const { return AtlasTexture; }
    const CMDLTextureAtlas& getAtlas() const { return Atlas; }

private:
    using Matrix34 = std::array<f32, 12>;
    using Run = SMDLAnimOffsets::Run;
    struct Quaternion
    {
        f32 X, Y, Z, W;
    };
    struct Pose
    {
        std::vector<Quaternion> rotations;
        std::vector<core::vector3df> positions;
    };
    /// The stored frame `k` to sample, the fraction `s` towards the next, and whether `k` is the sequence's last.
    struct SMDLFrame
    {
        u32 k = 0;
        f32 s = 0;
        bool last = false;
    };

    // What a file read for the model stands for.
    enum EFileRole
    {
        FILE_MODEL,
        FILE_TEXTURES,
        FILE_GROUP,
    };

    void resetModel();
    /// The bytes of `file`, or of the file `name` opened through the scene manager when `file` is null;
    /// nothing when it cannot be opened (silently) or has the wrong magic (logged). The file that holds the
    /// textures also makes the atlas.
    std::optional<std::vector<u8>> loadModelFile(io::IReadFile* file, const io::path& name, EFileRole role);
    bool makeAtlas(const std::vector<u8>& bytes, const io::path& name);
    /// Adds the textures to the atlas, with their images when `driver` is given, and packs it; false when the
    /// merged image would be too large.
    bool fillAtlas(const std::vector<u8>& bytes, video::IVideoDriver* driver);
    bool loadCompanionFiles(const io::path& name);
    bool checkAnimation(const io::path& name) const;
    void buildMesh();

    void buildBoneTransforms();
    void computeBonePose(Pose& pose, const SMDLSequence& sequence, core::ByteReader block, f32 frame);
    Quaternion sampleBoneRotation(const SMDLBone& bone, const SMDLAnimOffsets& offsets, const SMDLFrame& at) const;
    core::vector3df sampleBonePosition(const SMDLBone& bone, const SMDLAnimOffsets& offsets, const SMDLFrame& at) const;
    void computeControllerAdjustments();
    void blendPoses(Pose& p, const Pose& q, f32 weight) const;
    void transformVertices();
    core::ByteReader getAnimationData(const SMDLSequence& sequence) const;
    core::vector3df transformByBone(u32 bone, const core::vector3df& point) const;
    core::vector3df getBonePosition(u32 bone) const;
    core::box3df getBoneBox(u32 bone, f32 size) const;

    static Quaternion eulerToQuaternion(const f32 angles[3]);
    static Quaternion slerpQuaternion(const Quaternion& p, Quaternion q, f32 t);
    static Matrix34 quaternionToMatrix(const Quaternion& q, const core::vector3df& position);
    static Matrix34 concatBoneTransforms(const Matrix34& parent, const Matrix34& local);

    core::array<SMDLSequenceEntry> Sequences;
    u32 FrameCount = 0;
    core::array<SMDLBodyPartEntry> BodyParts;
    RefPtr<CMesh> Mesh;
    ISceneManager* SceneManager = nullptr;
    std::vector<u8> ModelData;
    /// The texture file's bytes when the textures are not in the model file (empty otherwise).
    std::vector<u8> TextureData;
    bool OwnsTextureData = false;
    /// Entry g holds sequence group file g, from 1; entry 0 stays empty.
    std::vector<std::vector<u8>> GroupData;
    SMDLModelFile Model;
    SMDLTextureFile Textures;
    u32 CurrentSequence = 0;
    f32 CurrentFrame = 0;
    f32 AnimationSpeed = 25.0f;
    /// The settings of controller slots 0 to 3 (0 to 255) and of the mouth, slot 4 (0 to 64).
    std::array<u8, MDLControllerSlots> ControllerSettings{};
    std::array<u8, 2> BlendSettings{};
    /// One per bone controller record, in radians for rotations.
    std::vector<f32> ControllerAdjustments;
    u32 SkinFamily = 0;
    core::stringc TextureNamePrefix;
    CMDLTextureAtlas Atlas;
    video::ITexture* AtlasTexture = nullptr;

    // Work tables of this mesh, sized at load.
    std::vector<Matrix34> BoneTransforms;
    std::array<Pose, 4> Poses;
    std::vector<core::vector3df> TransformedVertices;
};

} // namespace kel::scene
