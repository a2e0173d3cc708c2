/*
 * Draws and measures text with glyphs kept in a sprite bank. Glyphs come from an image with marked
 * corners or from an XML description; both ways append rectangles and sprites to the bank, add an
 * entry with the spacing to areas_, and map the character to that entry's index. Drawing and
 * measuring look characters up through areaOf(), which needs at least one area, so its callers
 * test areas_ first. Each load ends by choosing the glyph for unmapped characters and recomputing
 * the line height, which works only once all glyphs are in.
 */
#include "CGUIFont.h"

#include "core/Utf8.h"
#include "kel/core/Logging.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/io/IFileSystem.h"
#include "kel/video/ETextureCreationFlag.h"
#include "video/TextureForLoad.h"

#include <algorithm>

namespace kel::gui
{

namespace
{

// Calls `onBreak` for each line break ("\r\n" counts once) and `onCharacter` for every other character.
template <class OnCharacter, class OnBreak>
void walkText(std::wstring_view text, OnCharacter onCharacter, OnBreak onBreak)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar c = text[i];
        if (c == L'\r')
        {
            // The bounds check keeps the look-ahead inside the text; a lone "\r" at the very end
            // still counts as one break.
            if (i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            onBreak();
        }
        else if (c == L'\n')
            onBreak();
        else
            onCharacter(c);
    }
}

// Null reads as empty text, because building a view from a null pointer is undefined.
std::wstring_view viewOf(const wchar* text) { return text ? std::wstring_view(text) : std::wstring_view(); }

// Glyph boxes are at most as many as the image has pixels; these come from a description file.
constexpr s32 MaxXMLTextures = 4096;

// "r": four unsigned numbers; spaces and commas separate them, and once a number has no digits it and all
// later ones are 0.
core::recti parseRectangle(std::wstring_view text)
{
    // For example "12, 7 20" gives 12, 7, 20 and 0: the fourth number finds no digits and keeps
    // its initial value.
    s32 values[4] = {0, 0, 0, 0};
    size_t at = 0;
    for (s32 n = 0; n < 4; ++n)
    {
        if (n > 0)
            while (at < text.size() && (text[at] == L' ' || text[at] == L','))
                ++at;
        const size_t start = at;
        s64 value = 0;
        while (at < text.size() && text[at] >= L'0' && text[at] <= L'9')
        {
            // Capping after every digit keeps the product within 64 bits however long the number
            // is, and makes the cast to s32 below lossless.
            value = std::min<s64>(value * 10 + (text[at] - L'0'), 0x7FFFFFFF);
            ++at;
        }
        // A minus sign is no digit, so "5,-3,8,9" gives 5, 0, 0, 0.
        if (at == start)
            break;
        values[n] = s32(value);
    }
    return {values[0], values[1], values[2], values[3]};
}

// Sets the driver's creation flags for the duration of a scope.
class TextureFlags
{
public:
    // Remembers both flags before the caller changes them. The destructor puts them back on every
    // way out of the scope, early returns and exceptions included.
    explicit TextureFlags(video::IVideoDriver& driver)
        : driver_(driver),
          mipMaps_(driver.getTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS)),
          nonPowerOfTwo_(driver.getTextureCreationFlag(video::TEXTURE_ALLOW_NON_POWER_OF_TWO))
    {
    }
    ~TextureFlags()
    {
        driver_.setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, mipMaps_);
        driver_.setTextureCreationFlag(video::TEXTURE_ALLOW_NON_POWER_OF_TWO, nonPowerOfTwo_);
    }
    // A copy would restore the flags a second time, at the end of its own scope.
    TextureFlags(const TextureFlags&) = delete;
    TextureFlags& operator=(const TextureFlags&) = delete;

private:
    // Only a reference: the driver has to outlive the scope.
    video::IVideoDriver& driver_;
    bool mipMaps_;
    bool nonPowerOfTwo_;
};

// Finds the glyph boxes of a font image in reading order: pixel (0,0) gives the upper-left corner colour,
// (1,0) the lower-right one and (2,0) the background, which all become transparent. Returns how many boxes
// were closed by a lower-right corner; 0 when a lower-right corner comes before its upper-left one.
u32 readCornerPixelPositions(video::IImage& image, std::vector<core::recti>& boxes)
{
    u32 closed = 0;
    const core::dimension2du size = image.getDimension();
    // The three sample colours need three pixels in the first row.
    if (size.Width < 3 || size.Height < 1)
        return 0;
    // The corner colour is compared with full alpha. Writing it back makes (0,0) match in the scan
    // below, so that pixel also opens the first box.
    video::SColor upperLeft = image.getPixel(0, 0);
    upperLeft.setAlpha(255);
    image.setPixel(0, 0, upperLeft);
    const u32 lowerRight = image.getPixel(1, 0).color;
    const video::SColor background = image.getPixel(2, 0);
    // The sample at (1,0) is painted over after its colour is taken; otherwise the scan would
    // count it as a lower-right corner.
    image.setPixel(1, 0, background);
    const video::SColor transparent(0);
    for (u32 y = 0; y < size.Height; ++y)
        for (u32 x = 0; x < size.Width; ++x)
        {
            const u32 pixel = image.getPixel(x, y).color;
            if (pixel == upperLeft.color)
            {
                image.setPixel(x, y, transparent);
                // A box starts out empty at its own corner and gets its size when a lower-right
                // corner closes it.
                boxes.push_back(core::recti(s32(x), s32(y), s32(x), s32(y)));
            }
            else if (pixel == lowerRight)
            {
                // Corners pair by order, not by position: the n-th lower-right closes the n-th
                // upper-left. Upper-left corners at (0,0) and (10,0) with lower-right ones at
                // (8,12) and (18,12) give boxes 8 wide and 12 high. Glyphs in a row therefore need
                // their lower-right corners in the same reading order as their upper-left ones.
                if (closed >= boxes.size())
                    return 0;
                image.setPixel(x, y, transparent);
                boxes[closed].LowerRightCorner = core::vector2di(s32(x), s32(y));
                ++closed;
            }
            else if (pixel == background.color)
                image.setPixel(x, y, transparent);
        }
    return closed;
}

} // namespace

CGUIFont::CGUIFont(IGUIEnvironment* environment, const io::path& fileName) : environment_(environment)
{
    // Stands before the early return because the array has no initial values of its own. Without
    // an environment, driver and bank stay null: loads return false and draw() does nothing.
    lowCharacters_.fill(-1);
    if (!environment)
        return;
    driver_ = environment->getVideoDriver();
    bank_ = environment->getSpriteBank(fileName);
    if (!bank_)
        bank_ = environment->addEmptySpriteBank(fileName);
}

bool CGUIFont::load(const io::path& fileName)
{
    if (!driver_)
        return false;
    // An image that could not be decoded arrives as null and is turned down by the overload that
    // takes the image.
    return load(driver_->createImageFromFile(fileName), fileName);
}

bool CGUIFont::load(io::IReadFile* file)
{
    if (!driver_ || !file)
        return false;
    return load(driver_->createImageFromFile(file), file->getFileName());
}

bool CGUIFont::load(video::IImage* image, const io::path& name)
{
    // Adopted before the checks, so the caller's reference is also released when the load is
    // refused.
    RefPtr<video::IImage> held = adopt(image);
    if (!held || !bank_)
        return false;
    return loadTexture(std::move(held), name);
}

// `area` is an index into areas_. With `replace` the latest glyph of a character wins, as image
// loads want it; without it the first one stays, as for XML descriptions.
void CGUIFont::mapCharacter(wchar c, u32 area, bool replace)
{
    // Going through unsigned turns a negative wchar into a large code, which goes to the map
    // instead of indexing in front of the table.
    const u32 code = u32(c); // NOLINT(bugprone-signed-char-misuse): the check takes wchar for a signed char
    if (code < lowCharacters_.size())
    {
        s32& slot = lowCharacters_[code];
        if (replace || slot < 0)
            slot = s32(area);
        return;
    }
    if (replace)
        highCharacters_[c] = area;
    else
        highCharacters_.try_emplace(c, area);
}

// An unmapped character yields wrongCharacter_, which is area 0 until a space is mapped. The
// result is a valid index only while areas_ is not empty.
u32 CGUIFont::areaOf(wchar c) const
{
    const u32 code = u32(c); // NOLINT(bugprone-signed-char-misuse): the check takes wchar for a signed char
    if (code < lowCharacters_.size())
    {
        const s32 area = lowCharacters_[code];
        return area < 0 ? wrongCharacter_ : u32(area);
    }
    const auto found = highCharacters_.find(c);
    return found == highCharacters_.end() ? wrongCharacter_ : found->second;
}

// Without a mapped space the earlier choice stays.
void CGUIFont::takeSpaceAsWrongCharacter()
{
    if (lowCharacters_[u32(L' ')] >= 0)
        wrongCharacter_ = u32(lowCharacters_[u32(L' ')]);
}

// Goes over every rectangle in the bank, including those that were there before this font loaded.
// The result is the line height for draw() and getDimension().
void CGUIFont::recomputeMaxHeight()
{
    maxHeight_ = 0;
    const core::array<core::recti>& rectangles = bank_->getPositions();
    for (u32 i = 0; i < rectangles.size(); ++i)
        maxHeight_ = std::max(maxHeight_, rectangles[i].getHeight());
}

bool CGUIFont::loadTexture(RefPtr<video::IImage> image, const io::path& name)
{
    if (!driver_)
        return false;
    // The marker pixels are made transparent later, so the image needs a format with alpha.
    // Formats without it are converted first.
    switch (image->getColorFormat())
    {
    case video::A1R5G5B5:
    case video::A8R8G8B8:
        break;
    case video::R5G6B5:
    case video::R8G8B8:
    {
        const video::EColorFormat wider = image->getColorFormat() == video::R5G6B5 ? video::A1R5G5B5 : video::A8R8G8B8;
        // Memory that cannot hold the copy fails the load as memory running out, not as a picture without glyphs.
        RefPtr<video::IImage> converted = video::createImageForLoad(*driver_, wider, image->getDimension());
        if (!converted)
            return false;
        image->copyTo(converted.get());
        image = std::move(converted);
        break;
    }
    default:
        Logging::log("Unknown texture format provided for CGUIFont::loadTexture", LOG_ERROR);
        return false;
    }

    // The boxes are found in the image first and enter the bank only when the whole load succeeds, after
    // whatever the bank already holds.
    std::vector<core::recti> boxes;
    const u32 closed = readCornerPixelPositions(*image, boxes);

    if (closed == 0)
    {
        Logging::log("Either no upper or lower corner pixels in the font file. If this font was made using the new "
                     "font tool, please load the XML file instead. If not, the font may be corrupted.",
                     LOG_ERROR);
        return false;
    }
    // Only logged: the loop below stops at `closed`, so upper-left corners left without a partner
    // add no glyph.
    if (closed != boxes.size())
        Logging::log("The amount of upper corner pixels and the lower corner pixels is not equal, font file may be "
                     "corrupted.",
                     LOG_ERROR);

    video::ITexture* texture = nullptr;
    {
        // The inner scope restores the driver's flags right after this one texture is created,
        // before any failure is handled.
        TextureFlags keep(*driver_);
        driver_->setTextureCreationFlag(video::TEXTURE_ALLOW_NON_POWER_OF_TWO, true);
        driver_->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, false);
        texture = driver_->addTextureFromImage(name, image.get());
    }
    if (!texture)
        return false;

    // Taken before the texture is added, so the count is the index the new texture gets.
    const u32 textureNumber = bank_->getTextureCount();
    bank_->addTexture(texture);
    core::array<core::recti>& rectangles = bank_->getPositions();
    core::array<SGUISprite>& sprites = bank_->getSprites();
    // Each size is read before its push and so is the index of the entry being added. Box 0
    // becomes the space (32) and box 33 becomes "A" (65). If areas_ was empty but the bank already
    // held 10 sprites, "A" gets area 33 and sprite 43.
    for (u32 k = 0; k < closed; ++k)
    {
        SGUISprite sprite;
        sprite.Frames.push_back(SGUISpriteFrame{textureNumber, rectangles.size()});
        rectangles.push_back(boxes[k]);
        mapCharacter(wchar(32 + k), u32(areas_.size()), true);
        areas_.push_back(SFontArea{0, 0, boxes[k].getWidth(), sprites.size()});
        sprites.push_back(std::move(sprite));
    }
    takeSpaceAsWrongCharacter();
    recomputeMaxHeight();
    return true;
}

video::ITexture* CGUIFont::loadXMLTexture(const io::path& fileName, const io::path& directory)
{
    io::IFileSystem* fileSystem = environment_ ? environment_->getFileSystem() : nullptr;
    // An empty directory or "." means the name is used as written. With "fonts" and "a.png",
    // "fonts/a.png" is tried first, and the plain name is used when that file does not exist.
    if (fileSystem && !directory.empty() && directory != ".")
    {
        io::path beside = directory;
        beside += "/";
        beside += fileName;
        if (fileSystem->fileExists(beside))
            return driver_->getTexture(beside);
    }
    return driver_->getTexture(fileName);
}

// Fills the bank while it reads, after emptying it. A glyph stores only its texture's number, so
// "c" elements may come before the "Texture" they refer to.
bool CGUIFont::loadFontXML(io::IXMLReader* reader, const io::path& directory, const io::path& descriptionName)
{
    if (!reader || !bank_ || !driver_)
        return false;
    bank_->clear();
    while (reader->read())
    {
        if (reader->getNodeType() != io::XML_NODE_ELEMENT)
            continue;
        const std::wstring_view element = viewOf(reader->getNodeName());
        if (element == L"Texture")
        {
            const s32 index = reader->getAttributeValueAsInt(L"index");
            const io::path fileName = core::nameToUtf8(reader->getAttributeValueOrEmpty(L"filename"));
            // Only the exact text "false" turns the colour key on; a missing attribute leaves the
            // texture's alpha as it is.
            const bool noAlpha = viewOf(reader->getAttributeValueOrEmpty(L"hasAlpha")) == L"false";
            if (index >= 0 && index < MaxXMLTextures)
            {
                TextureFlags keep(*driver_);
                driver_->setTextureCreationFlag(video::TEXTURE_CREATE_MIP_MAPS, false);
                bank_->setTexture(u32(index), loadXMLTexture(fileName, directory));
            }
            // A negative index gives null here and ends the load just like a texture that cannot
            // be loaded.
            video::ITexture* texture = index >= 0 ? bank_->getTexture(u32(index)) : nullptr;
            if (!texture)
            {
                // The texture's own line (missing, or memory ran out) names the texture; this one the font.
                Logging::log("Unable to load all textures in the font, aborting", descriptionName, LOG_ERROR);
                return false;
            }
            if (noAlpha)
                driver_->applyColorKeyAt(texture, core::vector2di(0, 0));
        }
        else if (element == L"c")
        {
            const s32 underhang = reader->getAttributeValueAsInt(L"u");
            const s32 overhang = reader->getAttributeValueAsInt(L"o");
            // Read before the sprite is pushed, so it is the number the new sprite gets.
            const u32 spriteNumber = bank_->getSprites().size();
            const s32 textureNumber = reader->getAttributeValueAsInt(L"i");
            const core::recti rectangle = parseRectangle(viewOf(reader->getAttributeValueOrEmpty(L"r")));
            const std::wstring_view character = viewOf(reader->getAttributeValueOrEmpty(L"c"));
            // Left before anything is added, so areas, rectangles and sprites stay in step.
            if (character.empty())
                continue;
            // Only the first character of the attribute counts. A repeated character still gets
            // its own area and sprite, but the mapping stays with the first.
            mapCharacter(character[0], u32(areas_.size()), false);
            SGUISprite sprite;
            sprite.Frames.push_back(SGUISpriteFrame{u32(textureNumber), bank_->getPositions().size()});
            bank_->getPositions().push_back(rectangle);
            bank_->getSprites().push_back(std::move(sprite));
            areas_.push_back(SFontArea{underhang, overhang, rectangle.getWidth(), spriteNumber});
        }
    }
    // Waits for the end of the description, since the space may be listed anywhere in it.
    takeSpaceAsWrongCharacter();
    recomputeMaxHeight();
    return true;
}

// The distance the pen moves for one character. Underhang 1, width 8, overhang -1 and kerning 2
// give 10. draw() adds the same amounts in two steps, and both have to agree or centred text
// drifts.
s32 CGUIFont::advance(wchar c) const
{
    if (areas_.empty())
        return globalKerningWidth_;
    const SFontArea& area = areas_[areaOf(c)];
    return area.underhang + area.width + area.overhang + globalKerningWidth_;
}

void CGUIFont::draw(const core::stringw& text, const core::recti& position, video::SColor color, bool hcenter,
                    bool vcenter, const core::recti* clip)
{
    if (!driver_ || !bank_)
        return;
    core::vector2di offset(0, 0);
    if (hcenter || vcenter || clip)
    {
        const core::dimension2du size = getDimension(text.chars());
        // Text larger than the box gets a negative offset and sticks out evenly: width 100 and
        // text 120 give -10. Several lines are centred as one block, not line by line.
        if (hcenter)
            offset.X = (position.getWidth() - s32(size.Width)) >> 1;
        if (vcenter)
            offset.Y = (position.getHeight() - s32(size.Height)) >> 1;
    }
    core::vector2di pen = position.UpperLeftCorner + offset;
    // The batches are members, so their memory can serve the next call. A character adds at most
    // one sprite, which makes the text's length enough room.
    batchSprites_.setSize(0);
    batchPositions_.setSize(0);
    batchSprites_.reallocate(text.size(), false);
    batchPositions_.reallocate(text.size(), false);
    walkText(
        std::wstring_view(text.chars(), text.size()),
        [&](wchar c)
        {
            if (areas_.empty())
                return;
            const SFontArea& area = areas_[areaOf(c)];
            // The underhang shifts the glyph itself, so it is added before the position is stored;
            // the rest moves only what follows.
            pen.X += area.underhang;
            // Invisible characters are left out of the batch but still move the pen, so spacing
            // matches getDimension().
            if (invisible_.findFirst(c) < 0)
            {
                batchSprites_.push_back(area.spriteNumber);
                batchPositions_.push_back(pen);
            }
            pen.X += area.width + area.overhang + globalKerningWidth_;
        },
        [&]
        {
            // Every line starts at the X of the first one, centring offset included.
            pen.X = position.UpperLeftCorner.X + offset.X;
            pen.Y += maxHeight_;
        });
    // Nothing of this font is read once the bank draws: the driver may call out to the application, which may let
    // go of the font, and the bank reads the glyphs before it hands them to the driver.
    bank_->draw2DSpriteBatch(batchSprites_, batchPositions_, clip, color, 0, 0, true, false);
}

// The widest line by the number of lines. With advances 5, 6 and 4 and line height 12, "ab\nc"
// measures 11 by 24. Empty or null text is 0 wide and one line high.
core::dimension2du CGUIFont::getDimension(const wchar* text) const
{
    s32 widest = 0;
    s32 line = 0;
    u32 breaks = 0;
    walkText(
        viewOf(text), [&](wchar c) { line += advance(c); },
        [&]
        {
            widest = std::max(widest, line);
            line = 0;
            ++breaks;
        });
    // The last line has no break after it, so it is compared here.
    widest = std::max(widest, line);
    return {u32(widest), u32(maxHeight_) * (breaks + 1)};
}

// Finds the first character whose right edge reaches `pixelX`. With advances of 10, pixel 15 gives
// index 1, since 10 falls short and 20 does not. Past the end, or for empty or null text, it is
// -1. Line breaks get no special treatment and count with the advance of their character.
s32 CGUIFont::getCharacterFromPos(const wchar* text, s32 pixelX) const
{
    const std::wstring_view view = viewOf(text);
    s32 x = 0;
    for (size_t i = 0; i < view.size(); ++i)
    {
        x += advance(view[i]);
        if (x >= pixelX)
            return s32(i);
    }
    return -1;
}

s32 CGUIFont::getKerningWidth(const wchar* thisLetter, const wchar* previousLetter) const
{
    s32 kerning = globalKerningWidth_;
    // `previousLetter` counts only together with `thisLetter`. Without letters or glyphs the
    // result is the global kerning alone.
    if (thisLetter && !areas_.empty())
    {
        kerning += areas_[areaOf(*thisLetter)].overhang;
        if (previousLetter)
            kerning += areas_[areaOf(*previousLetter)].underhang;
    }
    return kerning;
}

// Replaces the whole set. Null empties it, so even the space, invisible by default, is drawn.
void CGUIFont::setInvisibleCharacters(const wchar* characters) { invisible_ = characters ? characters : L""; }

// A font without glyphs gives 0, which can also be the number of a real sprite.
u32 CGUIFont::getSpriteIndexForCharacter(wchar c) const { return areas_.empty() ? 0 : areas_[areaOf(c)].spriteNumber; }

} // namespace kel::gui
