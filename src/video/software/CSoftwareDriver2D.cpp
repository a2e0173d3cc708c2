/*
 * Fills a rectangle in its upper left colour alone, through the overload for a single colour.
 */
#include "video/software/CSoftwareDriver.h"

namespace kel::video
{

void CSoftwareDriver::draw2DRectangle(const core::rect<s32>& area, SColor upperLeft, SColor, SColor, SColor,
                                      const core::rect<s32>* clip)
{
    draw2DRectangle(upperLeft, area, clip);
}

} // namespace kel::video
