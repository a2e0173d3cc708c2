#pragma once

#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/IBSPLevelMesh.h"
#include "kel/scene/quake3/SShader.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/bsp/BSPFile.h"
#include "scene/formats/bsp/BezierPatch.h"
#include "scene/formats/quake3/CShaderTable.h"

#include <array>
#include <vector>

namespace kel::scene
{

class ISceneManager;

namespace quake3
{

/// A texture and the index of its shader in the shader table (-1: none). The texture belongs to the driver.
struct STexShader
{
    video::ITexture* texture = nullptr;
    s32 shaderIndex = -1;
};

} // namespace quake3

/// The Quake 3 level mesh: reads a level file into five part meshes and its brush models, or holds the items
/// of a shader script or a configuration file.
class CBSPLevelMesh : public IBSPLevelMesh
{
public:
    /// Takes a copy of the parameters; reads the shader scripts they ask for.
    CBSPLevelMesh(io::IFileSystem* fileSystem, ISceneManager* sceneManager, const quake3::SLevelParameters& parameters);

    /// Reads and builds the level; false, with the reason logged, for a file that is not a sound level.
    bool loadFile(io::IReadFile* file);
    /// Adds the shaders of a script file to the shader table.
    void parseShaderFile(io::IReadFile* file);
    /// Adds the blocks of a configuration file to the entities; the last one takes the file's name.
    void parseConfigurationFile(io::IReadFile* file);

    u32 getMeshBufferCount() const override { return 0; }
    IMeshBuffer* getMeshBuffer(u32) const override { return nullptr; }
    IMeshBuffer* getMeshBuffer(const video::SMaterial&) const override { return nullptr; }
    /// The box of part 0; (0, 0, 0) to (0, 0, 0) for a mesh without parts.
    const core::box3df& getBoundingBox() const override;
    void setBoundingBox(const core::box3df& box) override;
    void setMaterialFlag(video::EMaterialFlag, bool) override {}
    void setHardwareMappingHint(EHardwareMappingHint, EBufferType) override {}
    void setDirty(EBufferType) override {}

    u32 getFrameCount() const override { return 1; }
    f32 getAnimationSpeed() const override { return animationSpeed_; }
    void setAnimationSpeed(f32 framesPerSecond) override { animationSpeed_ = framesPerSecond; }
    /// Part `frame` (0 to 4), or null for another frame or a mesh without parts.
    IMesh* getMesh(s32 frame, s32 detailLevel = 255, s32 startFrameLoop = -1, s32 endFrameLoop = -1) override;
    EAnimatedMeshType getMeshType() const override { return ANIMATED_MESH_BSP; }

    const quake3::SShader* getShader(const core::stringc& name, bool fileLoad = false) override;
    const quake3::SShader* getShader(u32 index) override;
    const core::array<quake3::SShader>& getEntities() const override { return entities_; }
    IMesh* getModelMesh(s32 index) const override;
    IMesh* getModelMesh(const quake3::SShader& entity) const override;

    /// The fog volumes of the level: a null texture and the index of each fog's shader, or -1.
    const std::vector<quake3::STexShader>& getFogs() const { return fogs_; }

    /// The buffers of the parts, and the pieces that build them (defined beside the construction).
    using Buffer = CMeshBuffer<video::SVertexTwoCoords>;
    struct SBufferKey;
    class CPartBuffers;

private:
    using Parts = std::array<RefPtr<CMesh>, quake3::EMP_COUNT>;
    struct SBuild;

    void initShaders();
    void loadTextures(SBuild& build);
    Parts constructModelMesh(SBuild& build, const quake3::SBSPModel& model);
    SBufferKey faceKey(const SBuild& build, const quake3::SBSPFace& face) const;
    void addFace(const SBuild& build, const quake3::SBSPFace& face, const SBufferKey& key, Buffer& buffer,
                 CPartBuffers& buffers);
    void constructMesh(SBuild& build);
    void cleanMeshes();
    void cleanMeshBuffers(CMesh& mesh, bool textureCheck);
    void calcBoundingBoxes(const SBuild& build);

    quake3::SLevelParameters loadParam_;
    RefPtr<io::IFileSystem> fileSystem_;
    RefPtr<video::IVideoDriver> driver_;
    io::path levelName_;
    f32 animationSpeed_ = 25.0f;

    quake3::CShaderTable shaders_;
    core::array<quake3::SShader> entities_;
    std::vector<quake3::STexShader> fogs_;
    quake3::SBezier bezier_;

    bool hasParts_ = false;
    Parts parts_;
    // Entry 0 stays empty: model 0 is the level itself.
    std::vector<RefPtr<CMesh>> modelMeshes_;
};

} // namespace kel::scene
