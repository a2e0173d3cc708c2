/*
 * Reads the images, effects and materials of a COLLADA document into lists of entries found by id,
 * and puts the materials on mesh buffers. Reading an effect only notes the names of its textures;
 * a material is joined to its effect, and its texture looked up, when it is first asked for.
 * Images and effects should therefore be read before that first use, and older textures before the
 * older materials that name them. Bindings come last, because they look for buffers that the
 * geometry code has noted under geometry id and symbol.
 */
#include "core/Utf8.h"
#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/ISceneManager.h"
#include "kel/video/IImage.h"
#include "kel/video/IVideoDriver.h"
#include "scene/formats/collada/ColladaReader.h"
#include "scene/formats/common/NumberList.h"
#include "scene/mesh/VertexVisitor.h"
#include "video/TextureForLoad.h"
#include "video/image/CImage.h"

#include <algorithm>
#include <cmath>

namespace kel::scene
{
namespace
{

/// Writes the A8R8G8B8 pixels that `text` holds, eight hexadecimal digits each with blanks between them passed
/// over, into the first `pixels` of `picture`; those that the digits do not reach are transparent black.
void decodePixels(std::string_view text, u64 pixels, video::IImage& picture)
{
    // Each digit moves the value up four bits, so the first pair ends in the top byte: FF0000FF is
    // alpha 255, red 0, green 0, blue 255. Pixels are written as one run, which takes the rows to
    // follow each other without gaps. A last pixel with fewer than eight digits is not written.
    u32* data = static_cast<u32*>(picture.lock());
    std::fill_n(data, size_t(pixels), 0u);
    u64 pixel = 0;
    u32 value = 0, count = 0;
    for (c8 c : text)
    {
        const s32 digit = NumberListScanner::hexDigit(c);
        if (digit < 0)
            continue;
        value = value << 4 | u32(digit);
        if (++count == 8)
        {
            data[size_t(pixel)] = value;
            value = count = 0;
            // The test comes after the write, so `pixels` must be at least 1; imageTexture turns
            // away empty sizes before decoding.
            if (++pixel == pixels)
                break;
        }
    }
    picture.unlock();
}

// A channel of 0..1 as 0..255, values outside clamped.
u32 channel(f32 value) { return u32(core::clamp(std::floor(value * 255.0f + 0.5f), 0.0f, 255.0f)); }

// The element holds red, green, blue, alpha, while SColor takes alpha first: "1 0.5 0 1" becomes
// SColor(255, 255, 128, 0). An empty element is opaque black, which finishEffect can tell from a
// colour whose four channels are all 0.
video::SColor colorOf(const SColladaElement& element)
{
    if (element.emptyTag || element.trimmedText().empty())
        return video::SColor(255, 0, 0, 0);
    const auto v = readFloats<4>(element);
    return video::SColor(channel(v[3]), channel(v[0]), channel(v[1]), channel(v[2]));
}

// Only the fourth number counts here. An empty element is taken as fully opaque.
f32 alphaOf(const SColladaElement& element)
{
    if (element.emptyTag || element.trimmedText().empty())
        return 1.0f;
    return readFloats<4>(element)[3];
}

// The file that an image's URI names. The engine once wrote a file name into its wide documents a byte a
// character; such a name's bytes, not its characters, are the file's. Other tools' names are their characters.
std::string imageFileName(std::string_view uri, const ColladaDocument& document)
{
    return fileNameOfUri(document.mayHoldOlderNames() ? core::narrowOlderName(uri).view() : uri);
}

// Both ends count as not transparent, 0 as well as 1; only a value that is neither asks for
// blending.
bool isTransparent(f32 transparency) { return transparency != 0.0f && transparency != 1.0f; }

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view candidate : names)
        if (name == candidate)
            return true;
    return false;
}

} // namespace

// Gives every vertex of the buffer the colour, and with a partial transparency the alpha of it.
void colorVertices(IMeshBuffer& buffer, video::SColor color, f32 transparency, bool alphaFromTransparency)
{
    // Rounded down, unlike channel(): 0.5 gives 127. The mask keeps the low byte, so a value above
    // 1 wraps instead of stopping at 255. The alpha replaces that of the colour and is not
    // multiplied with it.
    const u32 alpha = u32(std::floor(transparency * 255.0f)) & 0xFF;
    visitBuffer(buffer,
                [&](auto vertices, auto)
                {
                    for (auto& vertex : vertices)
                    {
                        vertex.color = color;
                        if (alphaFromTransparency)
                            vertex.color.setAlpha(alpha);
                    }
                });
}

const SColladaEffectParameter* SColladaEffectEntry::parameter(std::string_view name) const
{
    // The first entry of the name wins, so a setting repeated later in the effect has no
    // influence. The pointer leads into Parameters and must not be kept while parameters are still
    // being added.
    for (const SColladaEffectParameter& entry : Parameters)
        if (entry.Name == name)
            return &entry;
    return nullptr;
}

void ColladaReader::readImageElement(const SColladaElement& image)
{
    SColladaImageEntry entry;
    entry.Id = image.elementId();
    // The size matters only for inline pixels, and imageTexture checks it before use.
    entry.Width = u32(image.intAttribute("width"));
    entry.Height = u32(image.intAttribute("height"));
    if (document_.version() >= 10400)
    {
        // The first "init_from" or "data" in the image counts; wrappers are looked through.
        const auto find = [&](const SColladaElement& element, auto& self) -> bool
        {
            // True travels up through the calls and ends the whole search at the first hit, so a
            // later "init_from" can't overwrite the entry.
            for (const SColladaElement* child : element.children)
            {
                if (child->is("asset") || child->is("extra"))
                    continue;
                if (child->is("init_from") || child->is("data"))
                {
                    // An "init_from" names a file, whereas the text of "data" is the pixels
                    // themselves and is kept as it is until the texture is asked for.
                    entry.SourceIsFileName = child->is("init_from");
                    entry.Source = entry.SourceIsFileName ? imageFileName(child->trimmedText(), document_)
                                                          : std::string(child->trimmedText());
                    return true;
                }
                if (self(*child, self))
                    return true;
            }
            return false;
        };
        find(image, find);
    }
    else
    {
        entry.Source = fileNameOfUri(trimBlanks(image.attribute("source")));
        entry.SourceIsFileName = true;
    }
    // The map keeps an index, which stays right while the list grows. When an id is repeated the
    // first image keeps it; the later one is still listed, but no longer found by id.
    imageById_.try_emplace(entry.Id, u32(imageEntries_.size()));
    imageEntries_.push_back(std::move(entry));
}

void ColladaReader::parseOldTexture(const SColladaElement& texture)
{
    video::ITexture* found = nullptr;
    for (const SColladaElement* input : texture.children)
        if (input->is("input") && input->attribute("semantic") == "IMAGE")
        {
            // The lookup happens at once, so the image must have been read already. Without an
            // effect there are no parameters to follow, and the reference has to name an image
            // directly. A failed lookup is stored too, as a null texture.
            found = lookupTexture(input->attribute("source"), nullptr);
            break;
        }
    oldTextureById_.try_emplace(std::string(texture.elementId()), found);
}

video::ITexture* ColladaReader::imageTexture(const SColladaImageEntry& image)
{
    video::IVideoDriver* driver = manager_.getVideoDriver();
    if (!driver)
        return nullptr;
    if (image.SourceIsFileName)
    {
        const io::path source(image.Source.c_str());
        // The name is tried as it stands first and then in the document's own directory.
        if (fileSystem_ && fileSystem_->fileExists(source))
            return driver->getTexture(source);
        io::path beside = fileSystem_ ? fileSystem_->getDirectoryPart(documentFileName_) : io::path();
        beside += "/";
        beside += source;
        return driver->getTexture(beside);
    }

    // Inline pixels: eight hexadecimal digits each (A8R8G8B8), blanks between them passed over.
    io::path name = documentFileName_;
    // The document's name and the image's id make the texture's name, such as "scene.dae#wood". A
    // second material using the image gets the texture made for the first, and equal ids in two
    // documents stay apart.
    name += "#";
    name += image.Id.c_str();
    if (video::ITexture* cached = driver->findTexture(name))
        return cached;
    // Multiplied in 64 bits, as two 32-bit sides could wrap round to a small number and pass the
    // limit.
    const u64 pixels = u64(image.Width) * image.Height;
    if (image.Width == 0 || image.Height == 0 || pixels > video::CImage::MaxPixels)
        return nullptr;
    size_t digits = 0;
    for (c8 c : image.Source)
        digits += NumberListScanner::hexDigit(c) >= 0;
    // At least one full row of pixels is demanded. A picture of 4 by 4 needs 32 digits; with just
    // those, its other 12 pixels stay transparent black.
    if (digits < size_t(image.Width) * 8)
        return nullptr;
    // Decoded straight into the texture's image, so that memory running out fails the texture alone.
    return video::buildTextureForLoad(*driver, name, video::A8R8G8B8, {image.Width, image.Height},
                                      [&](video::IImage& picture) { decodePixels(image.Source, pixels, picture); });
}

video::ITexture* ColladaReader::lookupTexture(std::string_view reference, const SColladaEffectEntry* effect)
{
    // A sampler names a surface, which names an image: a few steps at most, and never round in a circle.
    for (u32 step = 0; step < 16; ++step)
    {
        reference = withoutHash(reference);
        const auto image = imageById_.find(std::string(reference));
        // Images go before parameters of the same name. An image without a source doesn't end the
        // search, so the name can still lead on through a parameter.
        if (image != imageById_.end() && !imageEntries_[image->second].Source.empty())
            return imageTexture(imageEntries_[image->second]);
        if (!effect)
            return nullptr;
        const SColladaEffectParameter* parameter = effect->parameter(reference);
        // Only text parameters, made from "init_from" and "source", can name a further step.
        if (!parameter || parameter->Kind != SColladaEffectParameter::KIND_STRING)
            return nullptr;
        reference = parameter->Text;
    }
    return nullptr;
}

void ColladaReader::readEffectElement(const SColladaElement& effect)
{
    SColladaEffectEntry entry;
    entry.Id = effect.elementId();
    // Set before the passes, so that what the effect itself says is laid over these defaults.
    entry.Material.Lighting = true;
    entry.Material.NormalizeNormals = true;
    readEffectPass(effect, entry);
    effectById_.try_emplace(entry.Id, u32(effectEntries_.size()));
    effectEntries_.push_back(std::move(entry));
}

void ColladaReader::readEffectPass(const SColladaElement& element, SColladaEffectEntry& effect)
{
    for (const SColladaElement* child : element.children)
    {
        const std::string_view name = child->name;
        // Profile, technique and extra are looked through with the same entry, so settings from
        // all levels gather in one effect. An empty wrapper is merely logged.
        if ((name == "profile_COMMON" || name == "technique" || name == "extra") && !child->emptyTag)
            readEffectPass(*child, effect);
        else if (name == "newparam")
            readNewparamElement(*child, effect);
        else if (isOneOf(name, {"constant", "lambert", "phong", "blinn"}))
            readShading(*child, effect);
        else if (name == "double_sided")
        {
            NumberListScanner in(child->text);
            s64 value = 0;
            if (in.nextInteger(value) && value != 0)
                effect.Material.BackfaceCulling = false;
        }
        else
            Logging::log("COLLADA skipping section", child->name.c_str(), LOG_DEBUG);
    }
    // Runs at the end of each level, the innermost first. The outermost call comes last and sees
    // the parameters of the whole effect, so finishEffect has to bear being repeated on the same
    // entry.
    finishEffect(effect);
}

void ColladaReader::readShading(const SColladaElement& block, SColladaEffectEntry& effect)
{
    video::SMaterial& material = effect.Material;
    material.GouraudShading = block.is("phong") || block.is("blinn");
    for (const SColladaElement* slot : block.children)
    {
        const std::string_view name = slot->name;
        if (isOneOf(name, {"emission", "ambient", "diffuse", "specular", "reflective", "transparent"}))
        {
            for (const SColladaElement* value : slot->children)
            {
                if (value->is("texture"))
                {
                    // The names are gathered from all slots in document order, without noting the
                    // slot, and lookupMaterial uses the first. The texture ends its slot, so a
                    // colour after it is not read.
                    effect.Textures.emplace_back(value->attribute("texture"));
                    break;
                }
                if (!value->is("color"))
                    continue;
                if (name == "emission")
                    material.EmissiveColor = colorOf(*value);
                else if (name == "ambient")
                    material.AmbientColor = colorOf(*value);
                else if (name == "diffuse")
                    material.DiffuseColor = colorOf(*value);
                else if (name == "specular")
                    material.SpecularColor = colorOf(*value);
                else if (name == "transparent")
                    effect.Transparency = alphaOf(*value);
            }
        }
        else if (isOneOf(name, {"shininess", "reflectivity", "transparency", "index_of_refraction"}))
        {
            for (const SColladaElement* value : slot->children)
            {
                if (!value->is("float"))
                    continue;
                const f32 number = value->emptyTag ? 0.0f : readFloats<1>(*value)[0];
                // The factor is multiplied onto the alpha that "transparent" has set before it:
                // alpha 0.8 and factor 0.5 give 0.4. A "transparent" colour that comes afterwards
                // sets the value anew.
                if (name == "shininess")
                    material.Shininess = number;
                else if (name == "transparency")
                    effect.Transparency *= number;
            }
        }
        else
            Logging::log("COLLADA skipping section", slot->name.c_str(), LOG_DEBUG);
    }
}

void ColladaReader::readNewparamElement(const SColladaElement& newparam, SColladaEffectEntry& effect)
{
    // Numbers and texts are stored under this name, so that lookupTexture can follow them. Sampler
    // settings get fixed names instead, which is how finishEffect finds them without knowing the
    // sampler; they hold for the whole effect.
    const std::string sid(newparam.attribute("sid"));
    const auto add = [&](SColladaEffectParameter parameter) { effect.Parameters.push_back(std::move(parameter)); };
    const auto visit = [&](const SColladaElement& element, auto& self) -> void
    {
        for (const SColladaElement* child : element.children)
        {
            const std::string_view name = child->name;
            const std::string_view text = child->trimmedText();
            if (name == "float")
                add({sid, SColladaEffectParameter::KIND_FLOAT, {}, {readFloats<1>(*child)[0], 0, 0}});
            else if (name == "float2")
                continue;
            else if (name == "float3")
            {
                const auto v = readFloats<3>(*child);
                add({sid, SColladaEffectParameter::KIND_VECTOR, {}, {v[0], v[1], v[2]}});
            }
            else if (name == "init_from" || name == "source")
                add({sid, SColladaEffectParameter::KIND_STRING, std::string(text)});
            else if (name == "wrap_s" || name == "wrap_t")
            {
                // A negative code marks text that isn't known, so a mode whose own value is 0 is
                // still stored. Without a stored mode finishEffect falls back to 0.
                s32 code = -1;
                if (text == "WRAP")
                    code = video::TEXTURE_CLAMP_REPEAT;
                else if (text == "MIRROR")
                    code = video::TEXTURE_CLAMP_MIRROR;
                else if (text == "CLAMP")
                    code = video::TEXTURE_CLAMP_CLAMP_TO_EDGE;
                else if (text == "BORDER" || text == "NONE")
                    code = video::TEXTURE_CLAMP_CLAMP_TO_BORDER;
                if (code >= 0)
                    add({std::string(name), SColladaEffectParameter::KIND_INT, {}, {}, code});
            }
            else if (name == "minfilter")
            {
                // Other filter names add nothing, and a setting that is absent reads as false
                // later.
                if (text == "LINEAR_MIPMAP_LINEAR")
                    add({"trilinear", SColladaEffectParameter::KIND_BOOL, {}, {}, 0, true});
                else if (text == "LINEAR_MIPMAP_NEAREST")
                    add({"bilinear", SColladaEffectParameter::KIND_BOOL, {}, {}, 0, true});
            }
            else if (name == "magfilter")
            {
                if (text != "LINEAR")
                {
                    // An explicit false keeps a later sampler from switching the filter on, since
                    // the first parameter of a name wins. For the same reason it doesn't undo a
                    // true stored earlier.
                    add({"bilinear", SColladaEffectParameter::KIND_BOOL, {}, {}, 0, false});
                    add({"trilinear", SColladaEffectParameter::KIND_BOOL, {}, {}, 0, false});
                }
            }
            else
            {
                // The presence of the element is enough, whatever its text says. The walk then
                // goes on into it, as it does for wrappers like a surface or sampler.
                if (name == "mipfilter")
                    add({"anisotropic", SColladaEffectParameter::KIND_BOOL, {}, {}, 0, true});
                self(*child, self);
            }
        }
    };
    visit(newparam, visit);
}

void ColladaReader::finishEffect(SColladaEffectEntry& effect)
{
    video::SMaterial& material = effect.Material;
    // A colour whose four channels are all 0 counts as not given and is taken from the other of
    // the pair. Opaque black has alpha 255, so it is kept.
    if (material.AmbientColor.color == 0 && material.DiffuseColor.color != 0)
        material.AmbientColor = material.DiffuseColor;
    else if (material.DiffuseColor.color == 0 && material.AmbientColor.color != 0)
        material.DiffuseColor = material.AmbientColor;
    if (isTransparent(effect.Transparency))
    {
        // Blending takes its alpha from the vertices, which is why colorVertices writes the
        // transparency into them. Depth writing is off so that what lies behind can still be drawn
        // afterwards.
        material.MaterialType = video::MATERIAL_TRANSPARENT_VERTEX_ALPHA;
        material.ZWriteEnable = false;
    }
    const auto intParameter = [&](std::string_view name)
    {
        const SColladaEffectParameter* p = effect.parameter(name);
        // A missing parameter, or one of another kind under the same name, gives 0.
        return p && p->Kind == SColladaEffectParameter::KIND_INT ? p->Int : 0;
    };
    const auto boolParameter = [&](std::string_view name)
    {
        const SColladaEffectParameter* p = effect.parameter(name);
        return p && p->Kind == SColladaEffectParameter::KIND_BOOL && p->Bool;
    };
    for (video::SMaterialLayer& layer : material.TextureLayer)
    {
        // Every layer gets the same settings, although only layer 0 is given a texture here. Just
        // the low four bits of a wrap mode are kept.
        layer.TextureWrapU = u8(intParameter("wrap_s") & 0xF);
        layer.TextureWrapV = u8(intParameter("wrap_t") & 0xF);
        layer.BilinearFilter = boolParameter("bilinear");
        layer.TrilinearFilter = boolParameter("trilinear");
        layer.AnisotropicFilter = boolParameter("anisotropic") ? 255 : 0;
    }
}

void ColladaReader::readMaterialElement(const SColladaElement& material)
{
    SColladaMaterialEntry entry;
    entry.Id = material.elementId();
    if (document_.version() >= 10400)
    {
        const auto find = [&](const SColladaElement& element, auto& self) -> void
        {
            for (const SColladaElement* child : element.children)
            {
                // Only the name is kept, so the effect may stand later in the document than the
                // material. The search doesn't stop at a hit, so the last "instance_effect"
                // counts.
                if (child->is("instance_effect"))
                    entry.Effect = withoutHash(child->attribute("url"));
                self(*child, self);
            }
        };
        find(material, find);
    }
    else
        for (const SColladaElement* input : material.children)
            if (input->is("input") && input->attribute("semantic") == "TEXTURE")
            {
                // Older documents name the texture directly, and it must have been read by now.
                // Effect stays empty, which lets lookupMaterial return the entry as it is.
                const auto texture = oldTextureById_.find(std::string(withoutHash(input->attribute("source"))));
                if (texture != oldTextureById_.end())
                    entry.Material.TextureLayer[0].Texture = texture->second;
                break;
            }
    materialById_.try_emplace(entry.Id, u32(materialEntries_.size()));
    materialEntries_.push_back(std::move(entry));
}

// Completes a material from its effect on first use.
SColladaMaterialEntry* ColladaReader::lookupMaterial(std::string_view id)
{
    const auto found = materialById_.find(std::string(id));
    if (found == materialById_.end())
        return nullptr;
    SColladaMaterialEntry& entry = materialEntries_[found->second];
    // An empty name means that the material is complete, either because it never had an effect or
    // because an earlier call has joined it.
    if (entry.Effect.empty())
        return &entry;
    const auto effect = effectById_.find(entry.Effect);
    // The name is left in place, so a later call tries again once the effect has been read.
    if (effect == effectById_.end())
        return nullptr;
    const SColladaEffectEntry& source = effectEntries_[effect->second];
    entry.Material = source.Material;
    // Chosen after the copy, which would otherwise overwrite the layer. The effect is passed along
    // because the name usually is that of a sampler among its parameters.
    if (!source.Textures.empty())
        entry.Material.TextureLayer[0].Texture = lookupTexture(source.Textures.front(), &source);
    entry.Transparency = source.Transparency;
    // Marks the entry as complete: later calls skip the copy and the texture lookup, and changes
    // to the effect no longer reach this material.
    entry.Effect.clear();
    return &entry;
}

// Every "bind_material" of an instance in the section, in document order.
void ColladaReader::applyBindings(const SColladaElement& element)
{
    for (const SColladaElement* child : element.children)
    {
        // An instance is not searched further down; its "bind_material" has to be a direct child.
        // The url "#box" gives the id "box", which forms the first half of the binding key.
        if (child->name.starts_with("instance"))
        {
            const std::string_view instanceId = withoutHash(child->attribute("url"));
            for (const SColladaElement* part : child->children)
                if (part->is("bind_material"))
                    readBindMaterialElement(*part, instanceId);
        }
        else
            applyBindings(*child);
    }
}

void ColladaReader::readBindMaterialElement(const SColladaElement& bindMaterial, std::string_view instanceId)
{
    for (const SColladaElement* child : bindMaterial.children)
    {
        // Anything else is taken for a wrapper and searched with the same instance id.
        if (!child->is("instance_material"))
        {
            readBindMaterialElement(*child, instanceId);
            continue;
        }
        const std::string_view symbol = child->attribute("symbol");
        const std::string_view target = withoutHash(child->attribute("target"));
        // Without both names there is nothing to bind; the same goes for an unknown material or a
        // key that no primitive has used. The buffers then keep the material they have.
        if (symbol.empty() || target.empty())
            continue;
        const SColladaMaterialEntry* material = lookupMaterial(target);
        if (!material)
            continue;
        // Must be put together just as parsePrimitiveElement does it, geometry id, slash, symbol,
        // or the buffers won't be found.
        std::string key(instanceId);
        key += '/';
        key += symbol;
        const auto buffers = materialBindings_.find(key);
        if (buffers == materialBindings_.end())
            continue;
        const bool transparent = isTransparent(material->Transparency);
        // The buffers belong to the geometry and not to the instance. When two instances bind the
        // same symbol of one geometry, the later in document order decides for both.
        for (IMeshBuffer* buffer : buffers->second)
        {
            video::SMaterial& own = buffer->getMaterial();
            // Replaces the whole material, so the blending settings have to come after it. They
            // are repeated here for a material that has no effect to set them.
            own = material->Material;
            if (transparent)
            {
                own.MaterialType = video::MATERIAL_TRANSPARENT_VERTEX_ALPHA;
                own.ZWriteEnable = false;
            }
            colorVertices(*buffer, material->Material.DiffuseColor, material->Transparency, transparent);
            // The vertex colours have just been rewritten, so the buffer is marked as changed.
            buffer->setDirty();
        }
    }
}

} // namespace kel::scene
