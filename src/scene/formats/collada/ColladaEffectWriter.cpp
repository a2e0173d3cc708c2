#include "scene/formats/collada/ColladaDocumentWriter.h"

#include "kel/video/ITexture.h"

#include <algorithm>
#include <cmath>

namespace kel::scene
{
namespace
{

const wchar* wrapName(u32 mode)
{
    if (mode == video::TEXTURE_CLAMP_REPEAT)
        return L"WRAP";
    if (mode == video::TEXTURE_CLAMP_CLAMP || mode == video::TEXTURE_CLAMP_CLAMP_TO_EDGE)
        return L"CLAMP";
    if (mode == video::TEXTURE_CLAMP_CLAMP_TO_BORDER)
        return L"BORDER";
    return mode <= video::TEXTURE_CLAMP_MIRROR_CLAMP_TO_BORDER ? L"MIRROR" : L"NONE";
}

const wchar* formatName(video::EColorFormat format)
{
    switch (format)
    {
    case video::A1R5G5B5:
        return L"A1R5G5B5";
    case video::R5G6B5:
        return L"R5G6B5";
    case video::R8G8B8:
        return L"R8G8B8";
    case video::A8R8G8B8:
        return L"A8R8G8B8";
    default:
        return L"";
    }
}

const wchar* shadingModelName(EColladaShadingModel model)
{
    switch (model)
    {
    case COLLADA_SHADING_PHONG:
        return L"phong";
    case COLLADA_SHADING_LAMBERT:
        return L"lambert";
    case COLLADA_SHADING_CONSTANT:
        return L"constant";
    default:
        return L"blinn";
    }
}

bool isWritten(f32 value) { return !std::isnan(value) && value >= 0; }

// The layer's texture, or null for a layer index that a material does not have.
video::ITexture* layerTexture(const video::SMaterial& material, s32 layer)
{
    return layer >= 0 && layer < s32(video::MATERIAL_MAX_TEXTURES) ? material.TextureLayer[layer].Texture : nullptr;
}

} // namespace

void ColladaDocumentWriter::writeSamplerParameters(u32 layer, const video::SMaterialLayer& textureLayer)
{
    const core::stringw prefix = L"tex" + core::stringw(layer);
    const core::stringw surface = prefix + L"-surface";
    open(L"newparam", L"sid", surface.chars());
    open(L"surface", L"type", L"2D");
    textElement(L"init_from", imageId(textureLayer.Texture));
    textElement(L"format", formatName(textureLayer.Texture->getColorFormat()));
    close(L"surface");
    close(L"newparam");

    open(L"newparam", L"sid", (prefix + L"-sampler").chars());
    open(L"sampler2D");
    textElement(L"source", surface);
    textElement(L"wrap_s", wrapName(textureLayer.TextureWrapU));
    textElement(L"wrap_t", wrapName(textureLayer.TextureWrapV));
    const bool bilinear = textureLayer.BilinearFilter, trilinear = textureLayer.TrilinearFilter;
    textElement(L"minfilter", trilinear ? L"LINEAR_MIPMAP_LINEAR" : bilinear ? L"LINEAR_MIPMAP_NEAREST" : L"NONE");
    textElement(L"magfilter", bilinear || trilinear ? L"LINEAR" : L"NONE");
    if (textureLayer.AnisotropicFilter != 0)
        textElement(L"mipfilter", L"LINEAR_MIPMAP_LINEAR");
    close(L"sampler2D");
    close(L"newparam");
}

void ColladaDocumentWriter::writeEffect(const core::stringw& id, const video::SMaterial& material)
{
    if (!writtenEffects_.insert(id).second)
        return;
    open(L"effect", L"id", id.chars(), L"name", id.chars());
    open(L"profile_COMMON");
    if (writer_.getExportTextures())
        for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i)
        {
            const video::SMaterialLayer& layer = material.TextureLayer[i];
            if (!layer.Texture)
                continue;
            if (std::find(imageTextures_.begin(), imageTextures_.end(), layer.Texture) == imageTextures_.end())
                imageTextures_.push_back(layer.Texture);
            writeSamplerParameters(i, layer);
        }
    open(L"technique", L"sid", L"common");
    const IColladaPropertyProvider* properties = writer_.getProperties();
    writeShadingModel(material, properties ? properties->getShadingModel(material) : COLLADA_SHADING_BLINN);
    close(L"technique");
    close(L"profile_COMMON");
    close(L"effect");
}

void ColladaDocumentWriter::writeShadingModel(const video::SMaterial& material, EColladaShadingModel model)
{
    const wchar* element = shadingModelName(model);
    open(element);
    const IColladaPropertyProvider* properties = writer_.getProperties();
    if (!properties)
    {
        close(element);
        return;
    }
    // The element order of the common profile.
    const bool blinnOrPhong = element[0] == L'b' || element[0] == L'p';
    writeColorSlot(material, L"emission", COLLADA_SLOT_EMISSIVE);
    if (blinnOrPhong || element[0] == L'l')
    {
        writeColorSlot(material, L"ambient", COLLADA_SLOT_AMBIENT);
        writeColorSlot(material, L"diffuse", COLLADA_SLOT_DIFFUSE);
    }
    if (blinnOrPhong)
    {
        writeColorSlot(material, L"specular", COLLADA_SLOT_SPECULAR);
        open(L"shininess");
        writeFloatElement(material.Shininess);
        close(L"shininess");
    }
    writeColorSlot(material, L"reflective", COLLADA_SLOT_REFLECTIVE);
    if (const f32 r = properties->getReflectivityValue(material); isWritten(r))
    {
        open(L"reflectivity");
        writeFloatElement(r);
        close(L"reflectivity");
    }
    const bool rgbZero = (properties->getTransparentMode(material) & COLLADA_TRANSPARENT_RGB_ZERO) != 0;
    writeColorSlot(material, L"transparent", COLLADA_SLOT_TRANSPARENT, L"opaque", rgbZero ? L"RGB_ZERO" : L"A_ONE");
    if (const f32 t = properties->getTransparencyValue(material); isWritten(t))
    {
        open(L"transparency");
        writeFloatElement(t);
        close(L"transparency");
    }
    if (const f32 n = properties->getRefractionIndex(material); isWritten(n))
    {
        open(L"index_of_refraction");
        writeFloatElement(n);
        close(L"index_of_refraction");
    }
    close(element);
}

void ColladaDocumentWriter::writeColorSlot(const video::SMaterial& material, const wchar* element,
                                           EColladaColorSlot slot, const wchar* attribute, const wchar* value)
{
    if (const s32 layer = findTextureLayer(material, slot); layer >= 0)
    {
        open(element, attribute, value);
        writeTextureReference(layer);
        close(element);
        return;
    }
    const EColladaColorSource source = writer_.getProperties()->getColorSource(material, slot);
    if (source == COLLADA_SOURCE_NONE)
        return;
    open(element, attribute, value);
    writeColorElement(resolveSlotColor(material, slot, source), true);
    close(element);
}

s32 ColladaDocumentWriter::findTextureLayer(const video::SMaterial& material, EColladaColorSlot slot)
{
    const IColladaPropertyProvider* properties = writer_.getProperties();
    if (!writer_.getExportTextures() || !properties)
        return -1;
    const s32 layer = properties->getTextureLayer(material, slot);
    if (layer < 0)
        return layer;
    // A layer that the material does not have, or one without texture, gives a colour.
    return layerTexture(material, layer) ? layer : -1;
}

video::SColor ColladaDocumentWriter::resolveSlotColor(const video::SMaterial& material, EColladaColorSlot slot,
                                                      EColladaColorSource source) const
{
    switch (source)
    {
    case COLLADA_SOURCE_USER_COLOR:
        return writer_.getProperties()->getUserColor(material, slot);
    case COLLADA_SOURCE_DIFFUSE:
        return material.DiffuseColor;
    case COLLADA_SOURCE_AMBIENT:
        return material.AmbientColor;
    case COLLADA_SOURCE_EMISSIVE:
        return material.EmissiveColor;
    case COLLADA_SOURCE_SPECULAR:
        return material.SpecularColor;
    default:
        return video::SColor(255, 0, 0, 0);
    }
}

void ColladaDocumentWriter::writeTextureReference(s32 layer)
{
    empty(L"texture", L"texture", (L"tex" + core::stringw(layer) + L"-sampler").chars(), L"texcoord", L"uv");
}

void ColladaDocumentWriter::writeFloatElement(f32 value) { numberElement(L"float", value); }

} // namespace kel::scene
