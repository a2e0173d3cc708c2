#pragma once

#include "kel/core/RefPtr.h"
#include "kel/core/string.h"
#include "kel/core/vector2d.h"
#include "kel/video/IImage.h"

#include <optional>
#include <vector>

namespace kel::scene
{

/// One image of the atlas and its place in the merged image.
struct SMDLAtlasEntry
{
    /// The texture record's name, or "_merged_" for the merged image.
    core::stringc Name;
    u32 Width = 0, Height = 0;
    /// The top-left pixel in the merged image; 0, 0 until packed.
    s32 X = 0, Y = 0;
    /// The texture record's number, so that records of equal names keep places of their own.
    u32 Texture = 0;
    /// Held while the atlas is made; null after `releaseImages`, and for an atlas made without a driver.
    RefPtr<video::IImage> Image;
};

/// How the border rings around each image are filled.
enum EMDLAtlasEdge : s32
{
    /// The rings take the opposite edge, as a repeating texture would.
    MDL_ATLAS_EDGE_WRAP = 0,
    /// The rings repeat the nearest edge pixels.
    MDL_ATLAS_EDGE_CLAMP = 1,
};

/// Packs the textures of a Half-Life model into one merged image, so that all its meshes draw with one
/// texture, and remembers where each went. Places and the scale are known even when no images were given.
class CMDLTextureAtlas
{
public:
    /// Appends an image of `width` × `height` pixels for texture record `texture`; the image may be null.
    void addSource(const core::stringc& name, u32 width, u32 height, u32 texture, RefPtr<video::IImage> image);
    /// Sorts the entries by falling height, packs them in rows with `border` pixels around each and appends
    /// the "_merged_" entry. With images, it also makes the merged image (`getMergedImage`), copies every
    /// image into it and fills the border rings. False, with nothing packed, when the merged image would pass
    /// the most pixels an image holds or 256 times the pixels of the padded images.
    bool create(u32 border, EMDLAtlasEdge edgeMode);
    /// (1 / width, 1 / height) of the merged image; (1, 1) before `create`.
    core::vector2df getScale() const;
    /// The place of texture record `texture`, or nothing when it has no entry.
    std::optional<core::vector2di> getPosition(u32 texture) const;
    /// The merged image made by the last `create`, or null; not held for the caller.
    video::IImage* getMergedImage() const { return MergedImage; }
    /// Drops every image; the entries and their places stay.
    void releaseImages();
    /// Drops every entry.
    void clear();
    const std::vector<SMDLAtlasEntry>& getEntries() const { return Entries; }

private:
    void drawBorder(const SMDLAtlasEntry& entry, video::IImage& merged, u32 rings, EMDLAtlasEdge edgeMode) const;

    std::vector<SMDLAtlasEntry> Entries;
    bool Sorted = false;
    video::IImage* MergedImage = nullptr;
};

} // namespace kel::scene
