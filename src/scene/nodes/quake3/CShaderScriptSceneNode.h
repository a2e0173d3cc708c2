#pragma once

#include "kel/core/RefPtr.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/CMeshBuffer.h"
#include "kel/scene/ERenderPass.h"
#include "kel/scene/IMeshSceneNode.h"
#include "kel/scene/quake3/SShader.h"
#include "scene/nodes/ShadowChild.h"
#include "scene/nodes/quake3/ShaderStage.h"

namespace kel::io
{
class IFileSystem;
} // namespace kel::io

namespace kel::video
{
class IVideoDriver;
} // namespace kel::video

namespace kel::scene
{

/// Draws one mesh buffer of a Quake 3 level with a shader script, type 'q3sh': each block of the shader
/// that has a texture is one pass over the buffer with its own texture, texture matrix, blending and depth
/// settings, after the block's lines have deformed the vertices and generated their colours and texture
/// coordinates for the current time.
///
/// The node works on its own copy of the level's vertices, shifted so that the node's position is the centre
/// of the geometry. It keeps a copy of the shader (sharing its blocks) and a reference on the level's buffer.
class CShaderScriptSceneNode : public IMeshSceneNode
{
public:
    /// Whether a node can draw `buffer` with `shader`: a buffer of `SVertexTwoCoords` (the lightmap in layer
    /// 1) of at most 65,536 vertices, and a shader with an outer block.
    static bool accepts(const IMeshBuffer* buffer, const quake3::SShader* shader);

    /// `sourceBuffer` and `shader` must pass `accepts`; `fileSystem` finds the stage textures.
    CShaderScriptSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id, io::IFileSystem* fileSystem,
                           const IMeshBuffer* sourceBuffer, const quake3::SShader& shader);

    void registerForRendering() override;
    /// Takes the time for the stages (milliseconds), then animates as every node does.
    void animate(u32 timeMs) override;
    void render() override;
    const core::box3df& getBoundingBox() const override;
    /// The working buffer's material with the texture the block `index` shows now in layer 0.
    video::SMaterial& getMaterial(u32 index) override;
    /// One per group of the shader, its name group included.
    u32 getMaterialCount() const override { return stages_.size(); }
    ESceneNodeType getType() const override { return SCENE_NODE_QUAKE3_SHADER; }

    /// The node draws its own copy of the level's buffer: another mesh is ignored.
    /// Without a shadow mesh the shadow follows the node's own mesh.
    IShadowVolumeSceneNode* addShadowVolumeSceneNode(const IMesh* shadowMesh = nullptr, s32 id = -1,
                                                     bool zfailMethod = true,
                                                     f32 infinity = DefaultShadowVolumeInfinity) override;
    bool removeChild(ISceneNode* child) override;
    void setMesh(IMesh*) override {}
    IMesh* getMesh() override { return mesh_.get(); }
    void setReadOnlyMaterials(bool) override {}
    bool isReadOnlyMaterials() const override { return true; }

    /// The pass the node draws in, from its shader's outer block and first textured stage.
    ERenderPass getShaderRenderPass() const { return pass_; }
    /// By how much the working positions are shifted against the level's.
    const core::vector3df& getCentreOffset() const { return centreOffset_; }

private:
    /// What the node keeps of one group of the shader.
    struct SStage
    {
        quake3::SStageTexture texture;
        core::array<quake3::SStageLine> lines;
        quake3::SStageBlend blend;
        bool depthEqual = false;
        bool depthWrite = false;
    };

    void copySourceBuffer(bool centre);
    void loadStageTextures(io::IFileSystem* fileSystem);
    ERenderPass chooseRenderPass() const;
    quake3::SShaderSurface surface();
    void drawDebugData(video::IVideoDriver& driver, const video::SMaterial& stageMaterial);
    void drawNormalArrows(video::IVideoDriver& driver);

    quake3::SShader shader_;
    RefPtr<CMesh> mesh_;
    ShadowChild shadow_;
    RefPtr<const IMeshBuffer> sourceBuffer_;
    CMeshBuffer<video::SVertex>* workBuffer_ = nullptr;
    core::vector3df centreOffset_;
    core::array<SStage> stages_;
    /// The clock's time in seconds, in double: a float loses the milliseconds of a long run.
    f64 shaderTime_ = 0;
    ERenderPass pass_ = RENDER_PASS_SOLID;
    bool backfaceCulling_ = true;
    bool polygonOffset_ = false;
};

} // namespace kel::scene
