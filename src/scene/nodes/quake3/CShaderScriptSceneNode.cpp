/*
 * Draws one mesh buffer as a Quake 3 shader surface. The constructor copies the buffer into a
 * working one, makes a stage of each shader group with its textures, blending and depth rules, and
 * settles on a single render pass. In a frame, animate stores the shader time,
 * registerForRendering queues the node for that pass, and render animates and draws the stages one
 * after another. The stages share the working buffer, so a stage has to be drawn before the next
 * one is animated. The shadow node is given the mesh that holds this working buffer.
 */
#include "scene/nodes/quake3/CShaderScriptSceneNode.h"

#include "kel/core/numbers.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/scene/ICameraSceneNode.h"
#include "kel/scene/ISceneManager.h"
#include "kel/scene/SViewFrustum.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/quake3/collectTextures.h"

#include <algorithm>

namespace kel::scene
{

using namespace quake3;

namespace
{

// The cast holds only for buffers of type VERTEX_TWO_COORDS, which accepts() checks.
const video::SVertexTwoCoords* levelVertices(const IMeshBuffer& buffer)
{
    return static_cast<const video::SVertexTwoCoords*>(buffer.getVertices());
}

/// Whether `text` begins with the word `word` (followed by a space or the end).
bool beginsWithWord(std::string_view text, std::string_view word)
{
    return text.starts_with(word) && (text.size() == word.size() || text[word.size()] == ' ');
}

// Goes through all pairs because a name may occur more than once in a group. The part may stand
// anywhere in the content, so "water" is also found in "underwater".
bool anyPairContains(const SKeyValueGroup& group, std::string_view name, std::string_view part)
{
    for (const SKeyValue& pair : group.pairs)
        if (pair.name == name && pair.content.view().find(part) != std::string_view::npos)
            return true;
    return false;
}

} // namespace

// These are the conditions the constructor relies on without checking them again: group 1 is
// dereferenced, the vertices are cast to the two-coordinate type, and indices are narrowed to 16
// bits. With 0x10000 vertices the highest index is 65535, which still fits.
bool CShaderScriptSceneNode::accepts(const IMeshBuffer* buffer, const SShader* shader)
{
    return buffer && shader && shader->getGroupCount() >= 2 && buffer->getVertexType() == video::VERTEX_TWO_COORDS &&
           buffer->getVertexCount() <= 0x10000;
}

CShaderScriptSceneNode::CShaderScriptSceneNode(ISceneNode* parent, ISceneManager* manager, s32 id,
                                               io::IFileSystem* fileSystem, const IMeshBuffer* sourceBuffer,
                                               const SShader& shader)
    : IMeshSceneNode(parent, manager, id),
      shader_(shader),
      mesh_(makeRef<CMesh>()),
      sourceBuffer_(sourceBuffer)
{
    setName(shader_.name);
    auto work = makeRef<CMeshBuffer<video::SVertex>>();
    workBuffer_ = work.get();
    mesh_->addMeshBuffer(work.get());
    // This and the texture loading come before the stage loop: loadStageTextures creates the
    // entries of stages_ that the loop fills in. A source material with a colour mask of 0 leaves
    // the vertices in the level's coordinates.
    copySourceBuffer(sourceBuffer_->getMaterial().ColorMask != 0);
    loadStageTextures(fileSystem);

    const SKeyValueGroup& outer = *shader_.getGroup(1);
    u32 position = 0;
    // Culling stays on unless the "cull" value matches one of CullKeywords.
    backfaceCulling_ = matchKeyword(outer.getContent("cull"), position, CullKeywords) == NO_KEYWORD;
    polygonOffset_ = outer.hasKey("polygonoffset");
    for (u32 g = 0; g < stages_.size(); ++g)
    {
        SStage& stage = stages_[g];
        const SKeyValueGroup& group = *shader_.getGroup(g);
        stage.lines = readStageLines(group);
        parseBlendFunc(group.getContent("blendfunc"), stage.blend);
        // Parsed after "blendfunc" into the same blend, so what "alphafunc" sets is what remains.
        parseBlendFunc(group.getContent("alphafunc"), stage.blend);
        stage.depthEqual = beginsWithWord(group.getContent("depthfunc"), "equal");
        stage.depthWrite = group.hasKey("depthwrite");
    }
    // Has to follow the loop, since the choice can depend on the blending and textures of the
    // stages.
    pass_ = chooseRenderPass();
    // Shader surfaces are drawn whether or not their box is in view.
    setAutomaticCulling(0);
}

void CShaderScriptSceneNode::copySourceBuffer(bool centre)
{
    const IMeshBuffer& source = *sourceBuffer_;
    workBuffer_->getMaterial() = source.getMaterial();
    workBuffer_->indices.reallocate(source.getIndexCount());
    // At most 65,536 vertices: every index fits 16 bits.
    for (u32 i = 0; i < source.getIndexCount(); ++i)
        workBuffer_->indices.push_back(source.getIndexType() == video::INDEX_16_BIT
                                           ? static_cast<const u16*>(source.getIndices())[i]
                                           : u16(static_cast<const u32*>(source.getIndices())[i]));

    const video::SVertexTwoCoords* level = levelVertices(source);
    const u32 count = source.getVertexCount();
    workBuffer_->vertices.reallocate(count);
    core::box3df box;
    for (u32 i = 0; i < count; ++i)
    {
        // The working vertices start out white with the first texture coordinates; the source's
        // vertex colours and second coordinates are not carried over.
        workBuffer_->vertices.push_back(
            video::SVertex(level[i].position, level[i].normal, video::SColor(0xFFFFFFFF), level[i].texCoords));
        // The first vertex replaces the default box, which would otherwise count towards the
        // extent. An empty buffer keeps the default box.
        if (i == 0)
            box.reset(level[i].position);
        else
            box.addInternalPoint(level[i].position);
    }
    if (centre && count)
    {
        // Moves the centre out of the vertices and into the node's position, so the surface stays
        // where it was. Vertices from x = 100 to 140 have their centre at 120: they become -20 to
        // 20 and the node moves to 120. The box is then rebuilt from the moved vertices, and
        // surface() uses the offset to get back to the level's coordinates.
        centreOffset_ = box.getCenter();
        RelativePosition = centreOffset_;
        for (video::SVertex& vertex : workBuffer_->vertices)
            vertex.position -= centreOffset_;
        box.reset(workBuffer_->vertices[0].position);
        for (const video::SVertex& vertex : workBuffer_->vertices)
            box.addInternalPoint(vertex.position);
    }
    workBuffer_->setBoundingBox(box);
}

void CShaderScriptSceneNode::loadStageTextures(io::IFileSystem* fileSystem)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    const u32 groupCount = shader_.getGroupCount();
    stages_.setGrowthRule(core::GROWTH_EXACT);
    stages_.clear();
    // A stage is made for every group, textured or not and even without a driver, so that stage g
    // and group g stay the same thing throughout the class.
    for (u32 g = 0; g < groupCount; ++g)
    {
        stages_.push_back(SStage());
        stages_.getLast().texture.textures.setGrowthRule(core::GROWTH_EXACT);
    }
    if (!driver)
        return;

    // The mipmap flag belongs to the driver and affects other textures too, so its old value is
    // kept here and put back after loading.
    const bool noMipMaps = shader_.getGroup(1)->hasKey("nomipmaps");
    const bool mipMaps = driver->getTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS);
    if (noMipMaps)
        driver->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, false);

    // A group takes its textures from "map", else "animmap", else "clampmap"; only an animated map has a
    // frequency, only a clamped one clamps.
    for (const std::string_view key : {"map", "animmap", "clampmap"})
        for (u32 g = 0; g < groupCount; ++g)
        {
            SStageTexture& stage = stages_[g].texture;
            const core::stringc& names = shader_.getGroup(g)->getContent(key);
            // This check gives the keys their precedence: a group that got textures from an
            // earlier key is passed over, while one whose earlier key added none may still use a
            // later key.
            if (!stage.textures.empty() || names.empty())
                continue;
            u32 start = 0;
            if (key == "map" && names == "$lightmap")
            {
                // The lightmap is the source material's second texture. It may be null, in which
                // case render() skips the stage.
                stage.textures.push_back(sourceBuffer_->getMaterial().TextureLayer[1].Texture);
                continue;
            }
            if (key == "animmap")
            {
                f32 frequency = 0;
                // The names begin after the number and one separator: in "10 a.tga b.tga" the
                // number takes 2 characters, so start is 3, the first letter of "a.tga".
                start = u32(core::parseFloat(names.view(), frequency)) + 1;
                // The lower bound keeps the frequency above zero when the number is zero, negative
                // or missing.
                stage.frequency = frequency > 0.0001f ? frequency : 0.0001f;
            }
            else if (key == "clampmap")
                stage.addressMode = video::TEXTURE_CLAMP_CLAMP_TO_EDGE;
            collectTextures(stage.textures, names, start, fileSystem, driver);
        }

    if (noMipMaps)
        driver->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, mipMaps);
}

// The rules are tried in order and the first match wins, so a shader sorted as "opaque" is solid
// even if its name contains "flame". Without a matching rule the first textured stage from group 2
// on decides: if stage 2 has no texture and stage 3 blends, the pass is the transparent one.
ERenderPass CShaderScriptSceneNode::chooseRenderPass() const
{
    const SKeyValueGroup& outer = *shader_.getGroup(1);
    if (anyPairContains(outer, "sort", "opaque"))
        return RENDER_PASS_SOLID;
    if (anyPairContains(outer, "sort", "additive"))
        return RENDER_PASS_TRANSPARENT;
    if (shader_.name.view().find("flame") != std::string_view::npos || anyPairContains(outer, "surfaceparm", "water") ||
        anyPairContains(outer, "sort", "underwater"))
        return RENDER_PASS_TRANSPARENT_EFFECT;
    if (stages_.size() == 2)
        return RENDER_PASS_SOLID;
    for (u32 g = 2; g < stages_.size(); ++g)
        if (!stages_[g].texture.textures.empty())
            return stages_[g].blend.isTransparent ? RENDER_PASS_TRANSPARENT : RENDER_PASS_SOLID;
    return RENDER_PASS_SOLID;
}

void CShaderScriptSceneNode::registerForRendering()
{
    if (!isVisible())
        return;
    if (SceneManager)
        SceneManager->registerForRenderPass(this, pass_);
    // The base registers the children, so the early return above keeps the children of an
    // invisible node out of the frame as well.
    ISceneNode::registerForRendering();
}

void CShaderScriptSceneNode::animate(u32 timeMs)
{
    // Converts milliseconds to seconds, 1500 to 1.5. The division is done in f64 because a 32-bit
    // float moves in steps of about 2 ms once past 16384 seconds.
    shaderTime_ = f64(timeMs) / 1000.0;
    ISceneNode::animate(timeMs);
}

const core::box3df& CShaderScriptSceneNode::getBoundingBox() const { return workBuffer_->getBoundingBox(); }

video::SMaterial& CShaderScriptSceneNode::getMaterial(u32 index)
{
    if (index >= stages_.size())
        return ISceneNode::getMaterial(index);
    // All stages share the working buffer's material, and a call only swaps its first texture. A
    // reference kept from an earlier call therefore shows the stage asked for last. render()
    // builds its own material and does not read this one.
    video::SMaterial& material = workBuffer_->getMaterial();
    const SStageTexture& stage = stages_[index].texture;
    material.TextureLayer[0].Texture = stage.textures.empty() ? nullptr : stage.textures[stage.currentIndex];
    return material;
}

SShaderSurface CShaderScriptSceneNode::surface()
{
    SShaderSurface surface;
    // Both spans get the smaller count, so an index valid in one is valid in the other even if the
    // buffers differ in size.
    const u32 count = std::min(sourceBuffer_->getVertexCount(), workBuffer_->vertices.size());
    surface.source = std::span(levelVertices(*sourceBuffer_), count);
    surface.work = std::span(workBuffer_->vertices.pointer(), count);
    surface.workBuffer = workBuffer_;
    surface.centreOffset = centreOffset_;
    if (const ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr)
    {
        // The level's coordinates are the working ones plus the offset, and the working ones are the node's.
        core::vector3df eye = camera->getAbsolutePosition();
        // Takes the eye into the node's space and then into the level's. With an unrotated node at
        // x = 120 and an offset of 120, an eye at 150 becomes 30 and then 150 again. A matrix
        // without an inverse, such as one with zero scale, has only its translation undone.
        core::matrix4 toNode;
        if (AbsoluteTransformation.getInverse(toNode))
            toNode.transformVect(eye);
        else
            eye -= AbsoluteTransformation.getTranslation();
        surface.camera = eye + centreOffset_;
        surface.viewMatrix = camera->getViewFrustum().viewMatrix;
    }
    return surface;
}

IShadowVolumeSceneNode* CShaderScriptSceneNode::addShadowVolumeSceneNode(const IMesh* shadowMesh, s32 id,
                                                                         bool zfailMethod, f32 infinity)
{
    return shadow_.add(*this, shadowMesh, mesh_.get(), id, zfailMethod, infinity);
}

bool CShaderScriptSceneNode::removeChild(ISceneNode* child)
{
    // Without this, render() would go on updating a shadow that is no longer a child of the node.
    shadow_.forget(child);
    return ISceneNode::removeChild(child);
}

void CShaderScriptSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver)
        return;
    // The node is held while it draws, should drawing remove it.
    RefPtr<CShaderScriptSceneNode> self(this);
    // The node is drawn in one pass a frame, so its shadow follows it once a frame.
    shadow_.update(mesh_.get());
    const ERenderPass pass = SceneManager->getSceneNodeRenderPass();

    video::SMaterial material;
    material.Lighting = false;
    material.BackfaceCulling = backfaceCulling_;

    core::matrix4 savedProjection;
    if (polygonOffset_)
    {
        savedProjection = driver->getTransform(video::TRANSFORM_PROJECTION);
        core::matrix4 offset = savedProjection;
        // Element 10 scales z. In a perspective projection whose w equals z, taking 0.0002 off it
        // lowers the depth after the division by 0.0002 at any distance, which brings the surface
        // in front of another in the same plane.
        offset[10] -= 1.9999999e-4f;
        driver->setTransform(video::TRANSFORM_PROJECTION, offset);
    }
    driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);

    SShaderSurface stageSurface = surface();
    // Only the first stage drawn writes depth, unless a stage asks; in the effect pass none does.
    u32 drawCount = pass == RENDER_PASS_TRANSPARENT_EFFECT ? 1 : 0;
    // Starts at 1, so group 0 is never drawn.
    for (u32 s = 1; s < stages_.size(); ++s)
    {
        SStage& stage = stages_[s];
        core::matrix4 textureMatrix;
        // Runs before the texture is looked up, because the animation works on the stage's texture
        // state that currentIndex is read from.
        animateStage(stage.lines, stage.texture, stageSurface, shaderTime_, textureMatrix);
        const core::array<video::ITexture*>& textures = stage.texture.textures;
        // A stage skipped here does not raise drawCount. If stage 1 has no texture, stage 2 is the
        // first one drawn and writes depth.
        if (textures.empty() || !textures[stage.texture.currentIndex])
            continue;
        video::SMaterialLayer& layer = material.TextureLayer[0];
        layer.Texture = textures[stage.texture.currentIndex];
        // Stages lie on top of one another, so the usual test has to let equal depth through.
        material.ZBuffer = stage.depthEqual ? video::COMPARISON_EQUAL : video::COMPARISON_LESS_EQUAL;
        material.ZWriteEnable = stage.depthWrite || drawCount == 0;
        // One material object serves all stages, so whatever differs between them must be set anew
        // here or the previous stage's value would carry over.
        material.MaterialType = stage.blend.materialType;
        material.MaterialTypeParam = stage.blend.param;
        layer.TextureWrapU = layer.TextureWrapV = u8(stage.texture.addressMode);
        layer.setTextureMatrix(textureMatrix);
        ++drawCount;
        driver->setMaterial(material);
        driver->drawMeshBuffer(workBuffer_);
    }

    // Drawn before the projection is restored, so the wireframe gets the same depth offset as the
    // surface. It shows the working vertices as the last stage left them.
    drawDebugData(*driver, material);
    if (polygonOffset_)
        driver->setTransform(video::TRANSFORM_PROJECTION, savedProjection);
    if (DebugDataVisible & DEBUG_BOX)
    {
        video::SMaterial boxMaterial;
        boxMaterial.Lighting = false;
        driver->setMaterial(boxMaterial);
        driver->setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
        driver->draw3DBox(getBoundingBox(), video::SColor(0xFFFF0000));
    }
}

void CShaderScriptSceneNode::drawDebugData(video::IVideoDriver& driver, const video::SMaterial& stageMaterial)
{
    if (DebugDataVisible & DEBUG_WIRE_OVERLAY)
    {
        video::SMaterial wire;
        wire.Lighting = false;
        wire.Wireframe = true;
        wire.BackfaceCulling = stageMaterial.BackfaceCulling;
        driver.setMaterial(wire);
        driver.drawMeshBuffer(workBuffer_);
    }
    if (DebugDataVisible & DEBUG_NORMALS)
        drawNormalArrows(driver);
}

void CShaderScriptSceneNode::drawNormalArrows(video::IVideoDriver& driver)
{
    // SceneManager needs no check here, since render() returns early without one.
    const io::path name("__debugnormalq3");
    IAnimatedMesh* arrows = SceneManager->addArrowMesh(name, video::SColor(0xFFECEC00), video::SColor(0xFF999900), 4, 8,
                                                       8.0f, 6.0f, 0.5f, 1.0f);
    if (!arrows)
        arrows = SceneManager->getMesh(name);
    IMesh* arrow = arrows ? arrows->getMesh(0, 255, -1, -1) : nullptr;
    if (!arrow)
        return;

    // The first four vertices get fixed colours, white, red, green and blue, which makes their
    // order visible; later ones use their own colour.
    constexpr u32 FirstColors[4] = {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const core::vector3df nodeTranslation = AbsoluteTransformation.getTranslation();
    video::SMaterial material;
    for (u32 i = 0; i < workBuffer_->vertices.size(); ++i)
    {
        const video::SVertex& vertex = workBuffer_->vertices[i];
        core::vector3df n = vertex.normal;
        n.normalize();
        // The rotation that carries the arrow's +Y onto the normal.
        const core::vector3df sine = n.crossProduct(core::vector3df(0, 1, 0));
        // Both vectors have unit length, so the length of sine is the sine of the angle between
        // them and n.Y is its cosine. A normal of (1, 0, 0) gives the sine (0, 0, 1) and the
        // cosine 0, a quarter turn about Z.
        core::vector3df axis = sine;
        axis.normalize();
        core::matrix4 world = axisRotation(axis, n.Y, sine);
        world.setTranslation(vertex.position + nodeTranslation);
        driver.setTransform(video::TRANSFORM_WORLD, world);
        material.EmissiveColor = video::SColor(i < 4 ? FirstColors[i] : vertex.color.color);
        driver.setMaterial(material);
        for (u32 b = 0; b < arrow->getMeshBufferCount(); ++b)
            driver.drawMeshBuffer(arrow->getMeshBuffer(b));
    }
    // The arrows replaced the world transformation, so the node's own is put back for whatever is
    // drawn next.
    driver.setTransform(video::TRANSFORM_WORLD, AbsoluteTransformation);
}

} // namespace kel::scene
