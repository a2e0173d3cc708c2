/*
 * Keeps textures in an array sorted by internal name, loads missing ones from files, and edits
 * texels for colour keys and normal maps. A load searches the array first, then reads the file
 * into an image, has createDriverTexture make the texture from it and inserts the result. The
 * array holds a reference to each entry, and most functions return a plain pointer that lives on
 * that reference. The texel operations go through withTexels, which locks level 0, picks the
 * 16-bit or 32-bit form and unlocks before the mipmaps are regenerated.
 */
#include "video/CNullTexture.h"
#include "video/CNullVideoDriver.h"

#include "core/LoadBoundary.h"
#include "kel/core/Logging.h"
#include "kel/core/math.h"
#include "video/TextureForLoad.h"
#include "video/image/CImage.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

// The texture cache, kept sorted by internal name, and the texel operations every driver shares.
namespace kel::video
{
namespace
{

// The order used by the lookup. It has to agree with the comparison in addTexture, or the binary
// search would miss entries.
bool byInternalName(const RefPtr<ITexture>& texture, const io::path& internalName)
{
    return texture->getNamedPath().getInternalName() < internalName;
}

/// Turns a run of texels of one of the two keyable formats: `Texel` is their word.
template <class Texel>
struct TexelFormat;

template <>
struct TexelFormat<u16>
{
    // Leaves out bit 15, the alpha bit, so a texel matches the key whatever its alpha.
    static constexpr u32 ColorBits = 0x7FFF;
    /// The top five bits of red, green and blue.
    static u32 key(SColor color)
    {
        const u32 c = color.color;
        // Opaque red, 0xFFFF0000, shifted right by 9 and masked gives 0x7C00; green and blue add
        // nothing.
        return ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F);
    }
    /// The channels widened to 8 bits, alpha 0.
    static SColor color(u16 texel)
    {
        // Repeating the top bits at the bottom reaches the full range: 31 becomes 248 | 7 = 255
        // and 16 becomes 128 | 4 = 132. Shifting right by 3, as key() does, gives the 5 bits back,
        // so a colour read from a texel matches that texel again.
        auto widen = [](u32 c) { return (c << 3) | (c >> 2); };
        return SColor(0, widen((texel >> 10) & 0x1F), widen((texel >> 5) & 0x1F), widen(texel & 0x1F));
    }
    /// The mean of the channels, their low bits left empty.
    static u32 height(u16 texel)
    {
        // White therefore gives 248, not 255.
        return ((((texel >> 10) & 0x1F) << 3) + (((texel >> 5) & 0x1F) << 3) + ((texel & 0x1F) << 3)) / 3;
    }
    // Sets the alpha bit and stores z in green and y in blue. The last parameter is unused; it is
    // there so that both formats are called alike.
    static u16 normal(u32 x, u32 y, u32 z, u16) { return u16(0x8000 | ((x >> 3) << 10) | ((z >> 3) << 5) | (y >> 3)); }
};

template <>
struct TexelFormat<u32>
{
    static constexpr u32 ColorBits = 0x00FFFFFF;
    static u32 key(SColor color) { return color.color & ColorBits; }
    static SColor color(u32 texel) { return SColor(texel & ColorBits); }
    // Takes the red channel alone, unlike the 16-bit form, which averages all three.
    static u32 height(u32 texel) { return (texel >> 16) & 0xFF; }
    /// Alpha keeps the height the texel had.
    static u32 normal(u32 x, u32 y, u32 z, u32 source) { return (height(source) << 24) | (x << 16) | (z << 8) | y; }
};

/// The texels of a locked texture: every row up to the pitch, so also texels past the width.
template <class Texel>
struct TexelRows
{
    // Points into the locked memory without owning it, so it may be used only until the texture is
    // unlocked.
    Texel* texels;
    u32 perRow;
    u32 rows;

    TexelRows(void* data, const ITexture& texture)
        : texels(static_cast<Texel*>(data)),
          perRow(texture.getPitch() / sizeof(Texel)),
          rows(texture.getSize().Height)
    {
    }
    size_t count() const { return size_t(perRow) * rows; }
};

template <class Texel>
void keyTexels(TexelRows<Texel> texels, SColor color, bool zeroTexels)
{
    using F = TexelFormat<Texel>;
    // The key has no alpha bits, so alpha ends up 0 either way: zeroTexels clears the whole texel,
    // otherwise a matching texel keeps its colour and loses only its alpha.
    const u32 key = F::key(color);
    const Texel replacement = Texel(zeroTexels ? 0 : key);
    for (size_t i = 0; i < texels.count(); ++i)
        if ((texels.texels[i] & F::ColorBits) == key)
            texels.texels[i] = replacement;
}

/// Heights from an unchanged copy; the normal of each texel from its four neighbours, wrapping at the edges.
template <class Texel>
void makeNormalMap(TexelRows<Texel> texels, const core::dimension2d<u32>& size, f32 amplitude)
{
    using F = TexelFormat<Texel>;
    // A texture without rows has nothing to change, and its height of 0 would be a divisor below.
    if (texels.count() == 0)
        return;
    const f32 width = f32(size.Width);
    const f32 height = f32(size.Height);
    const f32 b = width / height;
    const f32 a = height / width;
    const f32 scale = amplitude / 255.0f;
    // The normals are written over the heights, so without this copy later texels would read
    // neighbours that have already been replaced.
    const std::vector<Texel> source(texels.texels, texels.texels + texels.count());
    // Scales a height from 0..255 to 0..amplitude. The copy has the same row length as the
    // texture, perRow, which is why the index does not use the width.
    auto heightAt = [&](u32 x, u32 y) { return f32(F::height(source[size_t(y) * texels.perRow + x])) * scale; };
    // Maps -1..1 to 0..255: -1 gives 0, 0 gives 127.5 before the cast, and 1 gives 255.
    auto quantize = [](f32 c) { return core::saturatingCast<u32>((c * 0.5f + 0.5f) * 255.0f); };

    for (u32 y = 0; y < texels.rows; ++y)
    {
        // With four rows, y = 0 takes row 3 as the one above and row 1 as the one below.
        const u32 up = y == 0 ? texels.rows - 1 : y - 1;
        const u32 down = y + 1 == texels.rows ? 0 : y + 1;
        for (u32 x = 0; x < texels.perRow; ++x)
        {
            const u32 left = x == 0 ? texels.perRow - 1 : x - 1;
            const u32 right = x + 1 == texels.perRow ? 0 : x + 1;
            // The signed 64-bit casts keep x - 1 at -1 for the first column instead of wrapping to
            // a huge unsigned number.
            const core::vector3df h(f32(s64(x) - 1) * b - f32(s64(x) + 1) * b, heightAt(left, y) - heightAt(right, y),
                                    0.0f);
            const core::vector3df v(0.0f, heightAt(x, up) - heightAt(x, down),
                                    f32(s64(y) - 1) * a - f32(s64(y) + 1) * a);
            // On a flat square texture h is (-2, 0, 0) and v is (0, 0, -2), so the product is (0,
            // 4, 0), a normal along Y. Since y goes to the blue channel, flat areas come out
            // mostly blue.
            core::vector3df n = v.crossProduct(h);
            if (n.getLengthSQ() != 0.0f)
                n /= n.getLength();
            const size_t at = size_t(y) * texels.perRow + x;
            texels.texels[at] = Texel(F::normal(quantize(n.X), quantize(n.Y), quantize(n.Z), source[at]));
        }
    }
}

/// Runs `work` on the locked level 0 with the texel type of the texture's format; false, with the logged
/// reason, when the format is neither keyable one or the texture cannot be locked.
template <class Work>
bool withTexels(ITexture* texture, ETextureLockMode mode, const c8* unsupported, const c8* unlockable, Work work)
{
    // The format is tested before locking, so a refused texture is never locked. `work` is called
    // with either row type and therefore has to compile for both.
    const EColorFormat format = texture->getColorFormat();
    if (format != A1R5G5B5 && format != A8R8G8B8)
    {
        Logging::log(unsupported, LOG_ERROR);
        return false;
    }
    void* data = texture->lock(mode, 0);
    if (!data)
    {
        Logging::log(unlockable, LOG_ERROR);
        return false;
    }
    if (format == A1R5G5B5)
        work(TexelRows<u16>(data, *texture));
    else
        work(TexelRows<u32>(data, *texture));
    // Unlocking here lets the caller lock again or regenerate mipmaps straight after a true
    // result.
    texture->unlock();
    return true;
}

constexpr const c8* ColorKeyFormatError = "Error: Unsupported texture color format for making color key channel.";
constexpr const c8* ColorKeyLockError = "Could not lock texture for making color key channel.";

} // namespace

// lower_bound gives the first entry not less than the name, which may be a different one, hence
// the equality test. Among equal names this is the one added first.
ITexture* CNullVideoDriver::findTexture(const io::path& fileName)
{
    const io::path internalName = io::SNamedPath::makeInternalName(fileName);
    auto found = std::lower_bound(textures_.begin(), textures_.end(), internalName, byInternalName);
    if (found != textures_.end() && (*found)->getNamedPath().getInternalName() == internalName)
        return found->get();
    return nullptr;
}

// Does not refuse a name already present: upper_bound places the new entry after its equals, so
// findTexture goes on returning the older one. Null is ignored.
void CNullVideoDriver::addTexture(ITexture* texture)
{
    if (!texture)
        return;
    const io::path& internalName = texture->getNamedPath().getInternalName();
    auto place = std::upper_bound(textures_.begin(), textures_.end(), internalName,
                                  [](const io::path& name, const RefPtr<ITexture>& entry)
                                  { return name < entry->getNamedPath().getInternalName(); });
    textures_.insert(RefPtr<ITexture>(texture), u32(place - textures_.begin()));
}

// Gives a guard that takes the texture out again if the scope is left by an exception. It captures
// the caller's RefPtr by reference, so that variable has to be declared before the guard. The
// deduced return type requires this definition to stand above its uses.
auto CNullVideoDriver::unbindOnUnwind(const RefPtr<ITexture>& texture)
{
    return core::UndoOnUnwind(
        [this, &texture]
        {
            if (texture)
                removeTexture(texture.get());
        });
}

// Indices follow the name order, so adding, removing or renaming a texture can shift them.
ITexture* CNullVideoDriver::getTextureByIndex(u32 index)
{
    return index < textures_.size() ? textures_[index].get() : nullptr;
}

ITexture* CNullVideoDriver::getTexture(const io::path& fileName)
{
    const RefPtr<IVideoDriver> self(this);
    return core::guardLoad(fileName, [&] { return findOrLoadTexture(fileName); });
}

ITexture* CNullVideoDriver::findOrLoadTexture(const io::path& fileName)
{
    // The absolute path is looked up first, then the name as given, which finds textures added
    // under a plain name that is no file path.
    const io::path absolute = fileSystem_ ? fileSystem_->getAbsolutePath(fileName) : fileName;
    if (ITexture* texture = findTexture(absolute))
        return texture;
    if (ITexture* texture = findTexture(fileName))
        return texture;

    RefPtr<io::IReadFile> file;
    if (fileSystem_)
    {
        // Opening follows the same order as the lookup: the absolute path, then the name as given.
        file = adopt(fileSystem_->openFile(absolute));
        if (!file)
            file = adopt(fileSystem_->openFile(fileName));
    }
    if (!file)
    {
        Logging::log("Could not open file of texture", fileName, LOG_WARNING);
        return nullptr;
    }
    // Inside an archive the file's own name can differ from both names asked for.
    if (ITexture* texture = findTexture(file->getFileName()))
        return texture;
    RefPtr<ITexture> texture = loadTexture(file.get());
    const auto unbind = unbindOnUnwind(texture);
    if (!texture)
    {
        Logging::log("Could not load texture", fileName, LOG_ERROR);
        return nullptr;
    }
    // From here on the array's reference keeps the texture alive; the local one ends with this
    // function, so the caller gets a borrowed pointer.
    addTexture(texture.get());
    return texture.get();
}

ITexture* CNullVideoDriver::getTextureFromFile(io::IReadFile* file)
{
    const RefPtr<IVideoDriver> self(this);
    if (!file)
        return nullptr;
    return core::guardLoad(file->getFileName(), [&] { return findOrLoadTexture(file); });
}

ITexture* CNullVideoDriver::findOrLoadTexture(io::IReadFile* file)
{
    // A cached texture of the file's name is returned without reading the file at all.
    if (ITexture* texture = findTexture(file->getFileName()))
        return texture;
    RefPtr<ITexture> texture = loadTexture(file);
    const auto unbind = unbindOnUnwind(texture);
    if (!texture)
    {
        Logging::log("Could not load texture", file->getFileName(), LOG_WARNING);
        return nullptr;
    }
    addTexture(texture.get());
    return texture.get();
}

RefPtr<ITexture> CNullVideoDriver::loadTexture(io::IReadFile* file)
{
    // The image is needed only while the texture is made and is released on return. Null goes back
    // to the caller, which logs the failure.
    auto image = adopt(createImageFromFile(file));
    if (!image)
        return nullptr;
    auto texture = adopt(createDriverTexture(image.get(), file->getFileName(), nullptr));
    const auto unbind = unbindOnUnwind(texture);
    if (texture)
        Logging::log("Loaded texture", file->getFileName(), LOG_INFORMATION);
    return texture;
}

void CNullVideoDriver::renameTexture(ITexture* texture, const io::path& newName)
{
    if (!texture)
        return;
    // Hold it while it leaves the cache for its new place.
    const RefPtr<ITexture> held(texture);
    // The texture has to leave the array before its name changes, since a changed name in the old
    // place would break the sorted order. A texture that is not in the array gives 0, so it is
    // renamed but not added.
    const u32 removed = textures_.eraseIf([texture](const RefPtr<ITexture>& entry) { return entry == texture; });
    texture->setName(newName);
    for (u32 i = 0; i < removed; ++i)
        addTexture(texture);
}

ITexture* CNullVideoDriver::addEmptyTexture(const core::dimension2d<u32>& size, const io::path& name,
                                            EColorFormat format)
{
    if (format > A8R8G8B8)
    {
        Logging::log("Could not create ITexture, format only supported for render target textures.", LOG_WARNING);
        return nullptr;
    }
    if (name.empty())
        return nullptr;
    return core::guardLoad(name,
                           [&]
                           {
                               auto image = makeRef<CImage>(format, size);
                               requirePixels(*image, size);
                               return addTextureOf(image.get(), name, nullptr);
                           });
}

ITexture* CNullVideoDriver::addTextureFromImage(const io::path& name, IImage* image, void* mipmapData)
{
    if (name.empty() || !image)
        return nullptr;
    // No lookup comes first, so a name already in use gives a second entry behind the existing
    // one.
    return core::guardLoad(name, [&] { return addTextureOf(image, name, mipmapData); });
}

ITexture* CNullVideoDriver::addTextureOf(IImage* image, const io::path& name, void* mipmapData)
{
    // If no texture could be made, addTexture ignores the null and null is returned.
    auto texture = adopt(createDriverTexture(image, name, mipmapData));
    const auto unbind = unbindOnUnwind(texture);
    addTexture(texture.get());
    return texture.get();
}

void CNullVideoDriver::removeTexture(ITexture* texture)
{
    if (!texture)
        return;
    // Searches by pointer, not by name, and removes one entry. That may release the last
    // reference, so the caller must not use the pointer afterwards unless it holds its own.
    for (u32 i = 0; i < textures_.size(); ++i)
        if (textures_[i] == texture)
        {
            textures_.erase(i);
            return;
        }
}

void CNullVideoDriver::removeAllTextures()
{
    // A real driver unbinds every texture when a material without textures becomes current.
    setMaterial(SMaterial());
    textures_.clear();
}

ITexture* CNullVideoDriver::createRenderTargetTexture(const core::dimension2d<u32>& size, const c8* name)
{
    Logging::log("createRenderTargetTexture is deprecated, use addRenderTargetTexture instead", LOG_INFORMATION);
    ITexture* texture = addRenderTargetTexture(size, name ? name : "", COLOR_FORMAT_UNKNOWN);
    // The extra reference belongs to the caller, who has to drop it, unlike the pointers returned
    // by the add functions.
    if (texture)
        texture->grab();
    return texture;
}

// Ignores the image and the mipmap data and keeps only the name. An override has to return a new
// reference as well, since the callers adopt it.
ITexture* CNullVideoDriver::createDriverTexture(IImage*, const io::path& name, void*) { return new CNullTexture(name); }

void CNullVideoDriver::applyColorKey(ITexture* texture, SColor color, bool zeroTexels)
{
    if (!texture)
        return;
    // Mipmaps are regenerated only after a successful change, so the smaller levels follow the new
    // texels.
    if (withTexels(texture, TEXTURE_LOCK_READ_WRITE, ColorKeyFormatError, ColorKeyLockError,
                   [&](auto texels) { keyTexels(texels, color, zeroTexels); }))
        texture->regenerateMipMapLevels(nullptr);
}

void CNullVideoDriver::applyColorKeyAt(ITexture* texture, core::vector2d<s32> colorKeyPixel, bool zeroTexels)
{
    if (!texture)
        return;
    // withTexels reports only whether the work ran, so readKey hands its results back through
    // these two variables. Its read-only lock is released before applyColorKey locks the texture
    // again for writing.
    bool inside = false;
    SColor key;
    auto readKey = [&](auto texels)
    {
        using Texel = std::remove_pointer_t<decltype(texels.texels)>;
        inside = colorKeyPixel.X >= 0 && colorKeyPixel.Y >= 0 && u32(colorKeyPixel.X) < texels.perRow &&
                 u32(colorKeyPixel.Y) < texels.rows;
        if (inside)
            key = TexelFormat<Texel>::color(
                texels.texels[size_t(u32(colorKeyPixel.Y)) * texels.perRow + u32(colorKeyPixel.X)]);
    };
    // A position outside the texture keys nothing.
    if (withTexels(texture, TEXTURE_LOCK_READ_ONLY, ColorKeyFormatError, ColorKeyLockError, readKey) && inside)
        applyColorKey(texture, key, zeroTexels);
}

void CNullVideoDriver::convertToNormalMap(ITexture* texture, f32 amplitude)
{
    if (!texture)
        return;
    // The size serves only for the ratio of width to height; the texels visited come from the
    // pitch and the row count.
    const core::dimension2d<u32> size = texture->getSize();
    if (withTexels(texture, TEXTURE_LOCK_READ_WRITE, "Error: Unsupported texture color format for making normal map.",
                   "Could not lock texture for making normal map.",
                   [&](auto texels) { makeNormalMap(texels, size, amplitude); }))
        texture->regenerateMipMapLevels(nullptr);
}

} // namespace kel::video
