#pragma once

#include "kel/core/matrix4.h"
#include "scene/formats/collada/ColladaDocumentWriter.h"

#include <unordered_map>
#include <vector>

namespace kel::scene
{

/// The libraries and the visual scene of a scene document: the exported nodes are collected once, in tree
/// order, and each library is one loop over them.
class ColladaSceneWriter
{
public:
    explicit ColladaSceneWriter(ColladaDocumentWriter& document) : document_(document) {}

    /// Collects the exported nodes from `root` down and the meshes that they show.
    void collect(ISceneNode* root);
    /// Everything after the asset, the end tag of the document excepted.
    void writeLibrariesAndScene(ISceneNode* root);

private:
    struct SColladaGeometryVariant
    {
        core::stringw GeometryName;
        std::vector<core::stringw> MaterialNames;
    };
    struct SColladaMeshEntry
    {
        IMesh* Mesh = nullptr;
        core::stringw GeometryName;
        bool MaterialsWritten = false;
        bool EffectsWritten = false;
        std::vector<SColladaGeometryVariant> Variants;
    };

    bool isExported(ISceneNode* node) const;
    void collectExported(ISceneNode* node);
    IMesh* nodeMesh(ISceneNode* node) const;
    SColladaMeshEntry* entryOf(IMesh* mesh);

    void writeNodeMaterials(ISceneNode* node);
    void writeNodeEffects(ISceneNode* node);
    void writeAmbientLight(const video::SColorf& color);
    void writeNodeLight(ISceneNode* node);
    void writeNodeCamera(ISceneNode* node);
    void writeMeshGeometries();
    void writeNodeElement(ISceneNode* node);
    void writeTransformation(ISceneNode* node);
    void writeVectorElement(const wchar* name, const core::vector3df& v, const f32* angle = nullptr);
    void writeMatrixElement(const core::matrix4& m);

    ColladaDocumentWriter& document_;
    std::vector<ISceneNode*> exported_;
    std::vector<SColladaMeshEntry> meshEntries_;
    std::unordered_map<const IMesh*, size_t> meshIndex_;
    /// The geometry of each node that shares a mesh's variant (geometry mode 1).
    std::unordered_map<const ISceneNode*, core::stringw> nodeGeometry_;
    /// The ids of the light and camera elements written for nodes.
    std::unordered_map<const ISceneNode*, core::stringw> lightNames_;
    std::unordered_map<const ISceneNode*, core::stringw> cameraNames_;
};

} // namespace kel::scene
