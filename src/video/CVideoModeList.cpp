/*
 * Keeps the display modes in one array sorted by width, then height, then depth, and answers
 * queries over it. addMode maintains that order, and the range search depends on it. Lookups by
 * index go through mode(), so an index outside the array gives a default size or a depth of 0.
 */
#include "CVideoModeList.h"

#include <algorithm>

namespace kel::video
{

bool CVideoModeList::SDisplayMode::operator<(const SDisplayMode& other) const
{
    if (size.Width != other.size.Width)
        return size.Width < other.size.Width;
    if (size.Height != other.size.Height)
        return size.Height < other.size.Height;
    return depth < other.depth;
}

// The pointer leads into modes_, so it holds only until addMode next inserts.
const CVideoModeList::SDisplayMode* CVideoModeList::mode(s32 index) const
{
    return index >= 0 && u32(index) < modes_.size() ? &modes_[u32(index)] : nullptr;
}

core::dimension2d<u32> CVideoModeList::getVideoModeResolution(s32 index) const
{
    const SDisplayMode* found = mode(index);
    return found ? found->size : core::dimension2d<u32>();
}

s32 CVideoModeList::getVideoModeDepth(s32 index) const
{
    const SDisplayMode* found = mode(index);
    return found ? found->depth : 0;
}

core::dimension2d<u32> CVideoModeList::getVideoModeResolution(const core::dimension2d<u32>& minSize,
                                                              const core::dimension2d<u32>& maxSize) const
{
    // A single mode is returned whatever the limits are, and an empty list gives the default size.
    if (modes_.size() < 2)
        return getVideoModeResolution(0);

    // The list is ascending, so the last fitting mode is the largest.
    const SDisplayMode* best = nullptr;
    for (const SDisplayMode& m : modes_)
        if (m.size.Width >= minSize.Width && m.size.Height >= minSize.Height && m.size.Width <= maxSize.Width &&
            m.size.Height <= maxSize.Height)
            best = &m;
    if (best)
        return best->size;

    // Areas in 64 bits: in 32 they wrap for sizes above 65536 x 65536.
    auto area = [](const core::dimension2d<u32>& size) { return u64(size.Width) * size.Height; };
    auto difference = [](u64 a, u64 b) { return a > b ? a - b : b - a; };
    // The gap to the nearer limit's area. For limits 800x600 (480000) and 1024x768 (786432),
    // 640x480 is 172800 away and 1280x1024 is 524288 away, so 640x480 wins.
    auto distance = [&](const SDisplayMode& m)
    {
        const u64 a = area(m.size);
        return std::min(difference(area(minSize), a), difference(area(maxSize), a));
    };
    best = &modes_[0];
    for (const SDisplayMode& m : modes_)
        if (distance(m) < distance(*best))
            best = &m;
    return best->size;
}

void CVideoModeList::setDesktop(s32 depth, const core::dimension2d<u32>& size)
{
    desktopDepth_ = depth;
    desktopSize_ = size;
}

void CVideoModeList::addMode(const core::dimension2d<u32>& size, s32 depth)
{
    const SDisplayMode added{size, depth};
    // The first mode not less than the new one, which is the only place a duplicate can be.
    const SDisplayMode* place = std::lower_bound(modes_.begin(), modes_.end(), added);
    if (place != modes_.end() && *place == added)
        return;
    modes_.insert(added, u32(place - modes_.begin()));
}

} // namespace kel::video
