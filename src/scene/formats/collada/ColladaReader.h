#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/matrix4.h"
#include "kel/core/string.h"
#include "kel/core/vector3d.h"
#include "kel/scene/CMesh.h"
#include "kel/scene/IAnimatedMesh.h"
#include "kel/video/SLight.h"
#include "kel/video/SMaterial.h"
#include "scene/formats/collada/ColladaDocument.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kel::io
{
class IFileSystem;
} // namespace kel::io

namespace kel::video
{
class ITexture;
} // namespace kel::video

namespace kel::scene
{

class ISceneManager;
class ISceneNode;

/// The semantic of an "input" element.
enum EInputSemantic : u8
{
    EIS_POSITION,
    EIS_VERTEX,
    EIS_NORMAL,
    EIS_TEXCOORD,
    EIS_UV,
    EIS_TANGENT,
    EIS_IMAGE,
    EIS_TEXTURE,
    EIS_NONE
};

/// One "input" element.
struct SInputSlot
{
    EInputSemantic Semantic = EIS_NONE;
    std::string Source;
    u32 Offset = 0;
    u32 Set = 0;
};

/// One "image" element: a file name, or inline pixels as text.
struct SColladaImageEntry
{
    std::string Id;
    std::string Source;
    u32 Width = 0;
    u32 Height = 0;
    bool SourceIsFileName = false;
};

/// A value that an effect's "newparam" recorded: a surface's image, a sampler's surface, a number or a
/// sampler setting.
struct SColladaEffectParameter
{
    enum EKind : u8
    {
        KIND_FLOAT,
        KIND_VECTOR,
        KIND_STRING,
        KIND_INT,
        KIND_BOOL
    };
    std::string Name;
    EKind Kind = KIND_FLOAT;
    std::string Text;
    f32 Values[3] = {};
    s32 Int = 0;
    bool Bool = false;
};

/// One "effect" element.
struct SColladaEffectEntry
{
    std::string Id;
    f32 Transparency = 1.0f;
    std::vector<std::string> Textures;
    video::SMaterial Material;
    /// In document order; a look-up by name finds the earliest.
    std::vector<SColladaEffectParameter> Parameters;

    const SColladaEffectParameter* parameter(std::string_view name) const;
};

/// One "material" element.
struct SColladaMaterialEntry
{
    video::SMaterial Material;
    std::string Id;
    /// The instantiated effect, until it has been applied.
    std::string Effect;
    f32 Transparency = 0.0f;
};

/// Gives every vertex of the buffer the colour, and when `alphaFromTransparency` the low eight bits of
/// floor(transparency x 255) as its alpha.
void colorVertices(IMeshBuffer& buffer, video::SColor color, f32 transparency, bool alphaFromTransparency);

/// The reading of one COLLADA document: everything it builds lives here for one load and is freed with it.
/// Libraries are read first, in the order their dependencies need; references between them (materials,
/// bindings, instances) are resolved once all of them are known, so the order of the document's sections does
/// not matter. Items of equal id: the first in document order counts.
class ColladaReader
{
public:
    ColladaReader(ISceneManager& manager, io::IFileSystem* fileSystem, const io::path& documentName,
                  bool createInstances);

    /// The mesh the load gives, with one reference for the caller; null without a usable root element.
    IAnimatedMesh* read(io::IXMLReader8& reader);

private:
    enum EItemKind : u8
    {
        ITEM_GEOMETRY,
        ITEM_NODE,
        ITEM_VISUAL_SCENE,
        ITEM_CAMERA,
        ITEM_LIGHT,
        ITEM_KINDS
    };
    struct SItem
    {
        EItemKind Kind;
        std::string_view Id;
        const SColladaElement* Element;
        /// Index into the list of its kind (geometries, cameras, lights).
        u32 Index = 0;
    };
    struct SCamera
    {
        f32 FieldOfView = 1.2566371f;
        f32 NearValue = 1.0f;
        f32 FarValue = 3000.0f;
    };
    struct SLightEntry
    {
        video::SLight Light;
        bool Ambient = false;
    };
    struct SSource
    {
        std::vector<f32> Values;
        u32 Stride = 1;
        u32 Offset = 0;
        bool HasAccessor = false;
    };

    // Document frame (ColladaReader.cpp).
    void collectSections(const SColladaElement& root);
    void collectLibrary(const SColladaElement& library);
    void collectNodeItems(const SColladaElement& node);
    void addItem(EItemKind kind, const SColladaElement& element, u32 index);
    const SItem* findItem(std::string_view id, std::string_view instanceName) const;
    void registerMesh(std::string_view id, CMesh& mesh);

    // Images, effects, materials and their binding (ColladaMaterials.cpp).
    void readImageElement(const SColladaElement& image);
    void parseOldTexture(const SColladaElement& texture);
    void readEffectElement(const SColladaElement& effect);
    void readEffectPass(const SColladaElement& element, SColladaEffectEntry& effect);
    void readShading(const SColladaElement& block, SColladaEffectEntry& effect);
    void readNewparamElement(const SColladaElement& newparam, SColladaEffectEntry& effect);
    static void finishEffect(SColladaEffectEntry& effect);
    void readMaterialElement(const SColladaElement& material);
    SColladaMaterialEntry* lookupMaterial(std::string_view id);
    video::ITexture* lookupTexture(std::string_view reference, const SColladaEffectEntry* effect);
    video::ITexture* imageTexture(const SColladaImageEntry& image);
    void applyBindings(const SColladaElement& element);
    void readBindMaterialElement(const SColladaElement& bindMaterial, std::string_view instanceId);

    // Geometry (ColladaGeometry.cpp).
    void parseGeometryElement(const SColladaElement& geometry);
    void readGeometryPart(const SColladaElement& element, std::string_view geometryId, CMesh& mesh,
                          std::unordered_map<std::string, SSource>& sources, bool& doubleSided);
    static void readSource(const SColladaElement& source, SSource& into);
    void parsePrimitiveElement(const SColladaElement& primitive, std::string_view geometryId, CMesh& mesh,
                               const std::unordered_map<std::string, SSource>& sources);

    // Scene nodes, cameras and lights (ColladaScene.cpp).
    void parseCamera(const SColladaElement& camera);
    void parseLight(const SColladaElement& light);
    void instantiateScene(const SColladaElement& scene);
    ISceneNode* instantiate(const SItem& item, ISceneNode* parent);
    ISceneNode* instantiateNode(const SColladaElement& node, ISceneNode* parent, const core::matrix4& matrix);
    bool roomForNode();
    static std::optional<core::matrix4> transformation(const SColladaElement& element);
    static core::matrix4 nodeMatrix(const SColladaElement& node);

    ISceneManager& manager_;
    io::IFileSystem* fileSystem_;
    io::path documentFileName_;
    bool createInstances_;
    ColladaDocument document_;

    std::vector<SItem> items_;
    std::unordered_map<std::string_view, u32> itemsByKind_[ITEM_KINDS];
    std::unordered_map<std::string_view, u32> itemsById_;

    std::vector<const SColladaElement*> images_, oldTextures_, effects_, materials_, geometries_, cameras_, lights_,
        scenes_, bindingSections_;

    std::vector<SColladaImageEntry> imageEntries_;
    std::unordered_map<std::string, u32> imageById_;
    std::unordered_map<std::string, video::ITexture*> oldTextureById_;
    std::vector<SColladaEffectEntry> effectEntries_;
    std::unordered_map<std::string, u32> effectById_;
    std::vector<SColladaMaterialEntry> materialEntries_;
    std::unordered_map<std::string, u32> materialById_;

    std::vector<SInputSlot> vertexInputs_;
    std::unordered_map<std::string, std::vector<IMeshBuffer*>> materialBindings_;
    std::vector<RefPtr<CMesh>> meshes_;
    std::vector<SCamera> cameraEntries_;
    std::vector<SLightEntry> lightEntries_;

    RefPtr<IAnimatedMesh> firstMesh_;
    core::stringc firstMeshName_;
    u32 meshCount_ = 0;
    RefPtr<IAnimatedMesh> resultMesh_;

    std::unordered_set<const SColladaElement*> instantiating_;
    u32 nodesMade_ = 0;
    bool nodeLimitReported_ = false;
};

} // namespace kel::scene
