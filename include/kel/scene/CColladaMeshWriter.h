#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/SColor.h"
#include "kel/core/string.h"
#include "kel/scene/IMeshWriter.h"
#include "kel/video/SMaterial.h"

#include <unordered_map>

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

class ISceneManager;
class ISceneNode;

/// How `CColladaMeshWriter::writeScene` turns meshes into geometries. Any other value behaves as
/// `ECGM_PER_MESH`.
enum EColladaGeometryMode : s32
{
    /// One geometry for each mesh.
    ECGM_PER_MESH = 0,
    /// One geometry for each mesh and distinct list of material names of the nodes that show it, so that each
    /// node can bind its own materials.
    ECGM_PER_MATERIAL_SET = 1,
};

/// The shading model of a written effect; any other value is written as blinn.
enum EColladaShadingModel : u32
{
    COLLADA_SHADING_BLINN = 0,
    COLLADA_SHADING_PHONG = 1,
    COLLADA_SHADING_LAMBERT = 2,
    COLLADA_SHADING_CONSTANT = 3,
};

/// The colour slots of a written effect.
enum EColladaColorSlot : u32
{
    COLLADA_SLOT_DIFFUSE = 0,
    COLLADA_SLOT_AMBIENT = 1,
    /// Written as "emission".
    COLLADA_SLOT_EMISSIVE = 2,
    COLLADA_SLOT_SPECULAR = 3,
    COLLADA_SLOT_TRANSPARENT = 4,
    COLLADA_SLOT_REFLECTIVE = 5,
};

/// Where the colour of a slot without texture comes from.
enum EColladaColorSource : u32
{
    /// The slot is not written.
    COLLADA_SOURCE_NONE = 0,
    /// `IColladaPropertyProvider::getUserColor`.
    COLLADA_SOURCE_USER_COLOR = 1,
    COLLADA_SOURCE_DIFFUSE = 2,
    COLLADA_SOURCE_AMBIENT = 3,
    COLLADA_SOURCE_EMISSIVE = 4,
    COLLADA_SOURCE_SPECULAR = 5,
};

/// Bits of `IColladaPropertyProvider::getTransparentMode`.
enum EColladaTransparentMode : u32
{
    /// Opacity from the alpha of the transparent colour or texture.
    COLLADA_TRANSPARENT_A_ONE = 0,
    /// Opacity from the inverted luminance of the transparent colour or texture.
    COLLADA_TRANSPARENT_RGB_ZERO = 1,
};

/// Decides what `CColladaMeshWriter` writes: the shading of each material and which scene nodes and meshes
/// are exported. Replace it (`CColladaMeshWriter::setProperties`) to change the defaults of
/// `CColladaDefaultProperties`.
class IColladaPropertyProvider : public virtual IReferenceCounted
{
public:
    virtual EColladaShadingModel getShadingModel(const video::SMaterial& material) const = 0;
    /// The texture layer (0 to 3) that fills the slot; negative, or above 3, for a colour instead.
    virtual s32 getTextureLayer(const video::SMaterial& material, EColladaColorSlot slot) const = 0;
    /// The colour of a slot that has no texture.
    virtual EColladaColorSource getColorSource(const video::SMaterial& material, EColladaColorSlot slot) const = 0;
    /// The colour of a slot whose source is `COLLADA_SOURCE_USER_COLOR`.
    virtual video::SColor getUserColor(const video::SMaterial& material, EColladaColorSlot slot) const = 0;
    /// `EColladaTransparentMode` bits; only `COLLADA_TRANSPARENT_RGB_ZERO` is looked at.
    virtual u32 getTransparentMode(const video::SMaterial& material) const = 0;
    /// The "transparency" value; negative (or NaN) writes none.
    virtual f32 getTransparencyValue(const video::SMaterial& material) const = 0;
    /// The "reflectivity" value; negative (or NaN) writes none.
    virtual f32 getReflectivityValue(const video::SMaterial& material) const = 0;
    /// The "index_of_refraction" value; negative (or NaN) writes none.
    virtual f32 getRefractionIndex(const video::SMaterial& material) const = 0;
    /// Whether the node, and so its subtree, is written at all.
    virtual bool isNodeExported(const ISceneNode* node) const = 0;
    /// The mesh that the node shows, not held; null for none.
    virtual IMesh* getNodeMesh(ISceneNode* node) = 0;
    /// True when the node's own materials are written, false when those of its mesh's buffers are.
    virtual bool usesNodeMaterials(const ISceneNode* node) const = 0;
};

/// Names what `CColladaMeshWriter` writes. Every name must be an XML NCName, unique for what it names.
class IColladaNameGenerator : public virtual IReferenceCounted
{
public:
    /// The geometry id of `mesh`; `instance` above 0 names a further geometry of the same mesh.
    virtual core::stringw makeMeshName(const IMesh* mesh, s32 instance) = 0;
    virtual core::stringw makeNodeName(const ISceneNode* node) = 0;
    /// The id of material `index` of `mesh`, as `node` (may be null) shows it.
    virtual core::stringw makeMaterialName(const video::SMaterial& material, s32 index, const IMesh* mesh,
                                           const ISceneNode* node) = 0;
};

/// The writer's default properties: blinn shading; diffuse from texture layer 2, ambient from 1, emission
/// from 0 and specular from 3, each falling back to the material's colour; a black reflective colour with
/// reflectivity 0; visible nodes are exported with the meshes of mesh, cube, sphere, water, shader, animated
/// mesh and terrain nodes.
class CColladaDefaultProperties : public IColladaPropertyProvider
{
public:
    EColladaShadingModel getShadingModel(const video::SMaterial& material) const override;
    s32 getTextureLayer(const video::SMaterial& material, EColladaColorSlot slot) const override;
    EColladaColorSource getColorSource(const video::SMaterial& material, EColladaColorSlot slot) const override;
    video::SColor getUserColor(const video::SMaterial& material, EColladaColorSlot slot) const override;
    u32 getTransparentMode(const video::SMaterial& material) const override;
    f32 getTransparencyValue(const video::SMaterial& material) const override;
    f32 getReflectivityValue(const video::SMaterial& material) const override;
    f32 getRefractionIndex(const video::SMaterial& material) const override;
    /// The node's own visibility flag; false for no node.
    bool isNodeExported(const ISceneNode* node) const override;
    /// Frame 0 of an animated mesh node, the full mesh of a terrain.
    IMesh* getNodeMesh(ISceneNode* node) override;
    /// False for mesh nodes with read-only materials and for no node; true for other kinds.
    bool usesNodeMaterials(const ISceneNode* node) const override;
};

class CColladaMeshWriter;

/// The writer's default names: "mesh", "node" or "light" and "mat" followed by numbers that count the
/// objects in the order in which the write in progress first names them, so that the same scene gives the
/// same document in every run.
class CColladaDefaultNameGenerator : public IColladaNameGenerator
{
public:
    /// `writer` owns this generator and is not held.
    explicit CColladaDefaultNameGenerator(CColladaMeshWriter* writer) : writer_(writer) {}

    core::stringw makeMeshName(const IMesh* mesh, s32 instance) override;
    /// The node's name follows its number.
    core::stringw makeNodeName(const ISceneNode* node) override;
    core::stringw makeMaterialName(const video::SMaterial& material, s32 index, const IMesh* mesh,
                                   const ISceneNode* node) override;

private:
    CColladaMeshWriter* writer_;
};

/// Writes one mesh (`writeMesh`) or a scene tree (`writeScene`) as a COLLADA 1.4.1 document in 32-bit
/// characters. Made by `ISceneManager::createMeshWriter(MESH_WRITER_COLLADA)`; cast the result to reach the
/// options. One writer carries out one write at a time; options and providers keep their values between
/// writes. Every option is read through its virtual getter, so a derived writer can override it.
class CColladaMeshWriter : public IMeshWriter
{
public:
    /// The scene manager (may be null) is asked once for its ambient light and not kept; the driver and the
    /// file system are held.
    CColladaMeshWriter(ISceneManager* manager, video::IVideoDriver* driver, io::IFileSystem* fileSystem);
    ~CColladaMeshWriter() override;

    EMeshWriterType getType() const override { return MESH_WRITER_COLLADA; }
    /// The document of `mesh` with its materials, effects, images, geometry and (`getExportMeshScene`) a scene
    /// that shows it. `flags` are ignored. False for a null file or mesh, or when a write to the file failed;
    /// memory running out throws `std::bad_alloc`, leaving the mesh as it was and the file holding part of it.
    bool writeMesh(io::IWriteFile* file, IMesh* mesh, s32 flags = MESH_WRITER_FLAG_NONE) override;
    /// The document of the exported nodes from `root` down (the scene manager's root node gets no node element
    /// of its own), with their lights, cameras and geometries and an ambient light. False for a null file or
    /// root, or when a write to the file failed; memory running out throws `std::bad_alloc`, leaving the scene
    /// as it was and the file holding part of it.
    virtual bool writeScene(io::IWriteFile* file, ISceneNode* root);

    /// Off, effects refer to no textures and no image library is written. On by default.
    virtual void setExportTextures(bool exportTextures) { exportTextures_ = exportTextures; }
    virtual bool getExportTextures() const { return exportTextures_; }
    /// Whether `writeMesh` adds a scene that shows the mesh. On by default.
    virtual void setExportMeshScene(bool exportScene) { exportMeshScene_ = exportScene; }
    virtual bool getExportMeshScene() const { return exportMeshScene_; }
    /// The colour of the light "ambientlight" of `writeScene`; the scene manager's ambient light at first.
    virtual void setAmbientColor(video::SColorf color) { ambientColor_ = color; }
    virtual video::SColorf getAmbientColor() const { return ambientColor_; }
    /// An `EColladaGeometryMode`, for `writeScene`.
    virtual void setGeometryMode(s32 mode) { geometryMode_ = mode; }
    virtual s32 getGeometryMode() const { return geometryMode_; }
    /// On, equal materials share one material element, whichever mesh or node they come from. On by default.
    virtual void setShareMaterialNames(bool share) { shareMaterialNames_ = share; }
    virtual bool getShareMaterialNames() const { return shareMaterialNames_; }

    /// The properties in use (held; null writes no nodes and effects without colours).
    virtual void setProperties(IColladaPropertyProvider* properties) { properties_ = properties; }
    virtual IColladaPropertyProvider* getProperties() const { return properties_.get(); }
    /// The name generator in use (held; null writes no geometries or effects).
    virtual void setNameGenerator(IColladaNameGenerator* generator) { nameGenerator_ = generator; }
    virtual IColladaNameGenerator* getNameGenerator() const { return nameGenerator_.get(); }
    /// The defaults, kept so that they can be set back.
    virtual void setDefaultProperties(IColladaPropertyProvider* properties) { defaultProperties_ = properties; }
    virtual IColladaPropertyProvider* getDefaultProperties() const { return defaultProperties_.get(); }
    virtual void setDefaultNameGenerator(IColladaNameGenerator* generator) { defaultNameGenerator_ = generator; }
    virtual IColladaNameGenerator* getDefaultNameGenerator() const { return defaultNameGenerator_.get(); }

    /// `prefix` followed by `text`, with every character after the first that is ':' or cannot be part of an
    /// XML name replaced by '-'; the prefix alone for an empty text.
    virtual core::stringw makeNCName(const core::stringw& text, const core::stringw& prefix) const;

    /// A number for `object`, from 1, in the order in which the write in progress first asked for it; the
    /// same object keeps its number until the next write starts. Ids built from it are the same in every run.
    u32 getObjectNumber(const void* object);

private:
    friend class ColladaDocumentWriter;
    bool write(io::IWriteFile* file, IMesh* mesh, ISceneNode* root);

    // Declared so that they are dropped in the order: driver, file system, properties, default properties,
    // name generator, default name generator.
    RefPtr<IColladaNameGenerator> defaultNameGenerator_;
    RefPtr<IColladaNameGenerator> nameGenerator_;
    RefPtr<IColladaPropertyProvider> defaultProperties_;
    RefPtr<IColladaPropertyProvider> properties_;
    RefPtr<io::IFileSystem> fileSystem_;
    RefPtr<video::IVideoDriver> videoDriver_;
    bool exportTextures_ = true;
    bool exportMeshScene_ = true;
    bool shareMaterialNames_ = true;
    video::SColorf ambientColor_{0.0f, 0.0f, 0.0f, 1.0f};
    s32 geometryMode_ = ECGM_PER_MESH;
    std::unordered_map<const void*, u32> objectNumbers_;
};

} // namespace kel::scene
