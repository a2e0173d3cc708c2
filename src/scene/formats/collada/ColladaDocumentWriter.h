#pragma once

#include "kel/core/string.h"
#include "kel/io/IXMLWriter.h"
#include "kel/scene/CColladaMeshWriter.h"

#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kel::video
{
class ITexture;
} // namespace kel::video

namespace kel::scene
{

class IMesh;

/// The elements that a mesh document and a scene document share, with the records of one write: element
/// and number texts, names, materials, effects, images, geometries and geometry instances. It asks its
/// `CColladaMeshWriter` for every option, the properties and the name generator.
class ColladaDocumentWriter
{
public:
    ColladaDocumentWriter(CColladaMeshWriter& writer, io::IXMLWriter& xml, io::path outputDirectory);

    /// A start tag and a line break.
    void open(const wchar* name, const wchar* attribute1 = nullptr, const wchar* value1 = nullptr,
              const wchar* attribute2 = nullptr, const wchar* value2 = nullptr, const wchar* attribute3 = nullptr,
              const wchar* value3 = nullptr);
    /// An end tag and a line break.
    void close(const wchar* name);
    /// An empty element and a line break.
    void empty(const wchar* name, const wchar* attribute1 = nullptr, const wchar* value1 = nullptr,
               const wchar* attribute2 = nullptr, const wchar* value2 = nullptr, const wchar* attribute3 = nullptr,
               const wchar* value3 = nullptr, const wchar* attribute4 = nullptr, const wchar* value4 = nullptr);
    /// Start tag, text and end tag on one line, then a line break.
    void textElement(const wchar* name, const core::stringw& text);
    /// `textElement` of one number in the six-decimal form.
    void numberElement(const wchar* name, f32 value);
    /// "color" with the channels, the alpha included when `withAlpha`.
    void writeColorElement(const video::SColorf& color, bool withAlpha);
    void writeColorElement(video::SColor color, bool withAlpha) { writeColorElement(video::SColorf(color), withAlpha); }

    void writeHeader();
    void writeAsset();
    /// Everything of a mesh document after the asset, the end tag of the document excepted.
    void writeMeshLibrariesAndScene(IMesh& mesh);
    /// The images of the textures that the effects referred to; nothing when there are none.
    void writeImageLibrary();

    core::stringw meshNameOf(const IMesh* mesh, s32 instance);
    core::stringw nodeNameOf(const ISceneNode* node);
    /// The id of a material element: a shared name when sharing is on and an equal material was named before.
    core::stringw getMaterialName(const video::SMaterial& material, s32 index, const IMesh* mesh,
                                  const ISceneNode* node);

    /// The material elements of the mesh's buffers; their names are appended to `names` when given.
    void writeMeshMaterials(IMesh& mesh, std::vector<core::stringw>* names);
    void writeMeshEffects(IMesh& mesh);
    /// The material and effect elements of what `writeGeometryInstance` binds for the node, so that no
    /// instance names a material that the document lacks.
    void writeBoundMaterials(IMesh& mesh, ISceneNode* node);
    void writeBoundEffects(IMesh& mesh, ISceneNode* node);
    void writeMaterial(const core::stringw& name);
    void writeEffect(const core::stringw& id, const video::SMaterial& material);

    /// One "geometry" of all the mesh's buffers: shared sources, one triangle list per buffer.
    void writeGeometry(const core::stringw& id, IMesh& mesh);
    /// "instance_geometry" of the geometry `name` with the materials bound to its buffers; `node` may be null.
    void writeGeometryInstance(const core::stringw& name, IMesh& mesh, ISceneNode* node);

    CColladaMeshWriter& writer() { return writer_; }
    io::IXMLWriter& xml() { return xml_; }

private:
    /// Calls `bind(buffer index, material, material id)` for each buffer, with the materials that an instance
    /// of the mesh shown by `node` binds: the node's when it has one for each buffer, else the buffers'.
    template <class Bind>
    void forEachBinding(IMesh& mesh, ISceneNode* node, Bind bind);
    core::stringw materialSymbol(const IMesh& mesh, u32 buffer);
    /// The id of the texture's image: its file name relative to the output, numbered on a clash.
    const core::stringw& imageId(video::ITexture* texture);
    void writeSamplerParameters(u32 layer, const video::SMaterialLayer& textureLayer);
    void writeShadingModel(const video::SMaterial& material, EColladaShadingModel model);
    void writeColorSlot(const video::SMaterial& material, const wchar* element, EColladaColorSlot slot,
                        const wchar* attribute = nullptr, const wchar* value = nullptr);
    s32 findTextureLayer(const video::SMaterial& material, EColladaColorSlot slot);
    video::SColor resolveSlotColor(const video::SMaterial& material, EColladaColorSlot slot,
                                   EColladaColorSource source) const;
    void writeTextureReference(s32 layer);
    void writeFloatElement(f32 value);
    void writeSource(const core::stringw& id, u32 count, const wchar* const* params, u32 width, IMesh& mesh,
                     bool secondSetOnly, void (*text)(core::stringw&, const void* vertex));

    struct SColladaSharedMaterial
    {
        video::SMaterial Material;
        core::stringw MaterialName;
    };

    CColladaMeshWriter& writer_;
    io::IXMLWriter& xml_;
    io::path outputDirectory_;
    std::vector<video::ITexture*> imageTextures_;
    std::unordered_map<video::ITexture*, core::stringw> imageIds_;
    std::unordered_set<core::stringw> usedImageIds_;
    std::unordered_set<core::stringw> writtenMaterials_;
    std::unordered_set<core::stringw> writtenEffects_;
    std::vector<SColladaSharedMaterial> sharedMaterials_;
};

/// Appends `value` in the six-decimal form.
void appendFixed(core::stringw& out, f64 value);
/// Appends the values in the six-decimal form, separated by single blanks.
void appendFixed(core::stringw& out, std::initializer_list<f32> values);

} // namespace kel::scene
