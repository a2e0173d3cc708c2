#pragma once

#include "kel/core/RefPtr.h"
#include "kel/gui/IGUIBitmapFont.h"
#include "kel/gui/IGUISpriteBank.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IXMLReader.h"
#include "kel/video/IImage.h"
#include "kel/video/IVideoDriver.h"

#include <array>
#include <map>
#include <string_view>
#include <vector>

namespace kel::gui
{

class IGUIEnvironment;

/// The engine's bitmap font: glyphs from an image whose boxes are marked by corner pixels, or from an XML
/// description that names textures and gives each glyph's rectangle.
class CGUIFont : public IGUIBitmapFont
{
public:
    /// Takes the sprite bank named like the file from the environment, or has it make an empty one.
    CGUIFont(IGUIEnvironment* environment, const io::path& fileName);

    /// Loads a font image from a file; false when it cannot be decoded or holds no glyph.
    bool load(const io::path& fileName);
    bool load(io::IReadFile* file);
    /// Loads a font image; takes over the caller's reference to `image`.
    bool load(video::IImage* image, const io::path& name);
    /// Reads an XML font description; texture names are looked up in `directory` first (empty: as written).
    /// `descriptionName`, the description's file, names it in the log line of a texture that could not be loaded.
    bool loadFontXML(io::IXMLReader* reader, const io::path& directory, const io::path& descriptionName);

    void draw(const core::stringw& text, const core::recti& position, video::SColor color, bool hcenter = false,
              bool vcenter = false, const core::recti* clip = nullptr) override;
    core::dimension2du getDimension(const wchar* text) const override;
    s32 getCharacterFromPos(const wchar* text, s32 pixelX) const override;
    void setKerningWidth(s32 kerning) override { globalKerningWidth_ = kerning; }
    void setKerningHeight(s32 kerning) override { globalKerningHeight_ = kerning; }
    s32 getKerningWidth(const wchar* thisLetter = nullptr, const wchar* previousLetter = nullptr) const override;
    s32 getKerningHeight() const override { return globalKerningHeight_; }
    void setInvisibleCharacters(const wchar* characters) override;
    IGUISpriteBank* getSpriteBank() const override { return bank_.get(); }
    u32 getSpriteIndexForCharacter(wchar c) const override;

private:
    struct SFontArea
    {
        s32 underhang = 0;
        s32 overhang = 0;
        s32 width = 0;
        u32 spriteNumber = 0;
    };

    bool loadTexture(RefPtr<video::IImage> image, const io::path& name);
    void mapCharacter(wchar c, u32 area, bool replace);
    u32 areaOf(wchar c) const;
    s32 advance(wchar c) const;
    void recomputeMaxHeight();
    void takeSpaceAsWrongCharacter();
    video::ITexture* loadXMLTexture(const io::path& fileName, const io::path& directory);

    std::vector<SFontArea> areas_;
    // Character codes below 256 are looked up directly; -1 marks an unmapped one.
    std::array<s32, 256> lowCharacters_;
    std::map<wchar, u32> highCharacters_;
    RefPtr<video::IVideoDriver> driver_;
    RefPtr<IGUISpriteBank> bank_;
    IGUIEnvironment* environment_;
    u32 wrongCharacter_ = 0;
    s32 maxHeight_ = 0;
    s32 globalKerningWidth_ = 0;
    s32 globalKerningHeight_ = 0;
    core::stringw invisible_ = L" ";
    core::array<u32> batchSprites_;
    core::array<core::vector2di> batchPositions_;
};

} // namespace kel::gui
