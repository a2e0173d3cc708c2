#include "gui/controls/CGUIInOutFader.h"

#include "core/ClockTime.h"
#include "gui/ElementEnvironment.h"
#include "kel/core/SystemClock.h"
#include "kel/gui/IGUIEnvironment.h"
#include "kel/io/IAttributes.h"
#include "kel/video/IVideoDriver.h"

#include <cmath>

namespace kel::gui
{

CGUIInOutFader::CGUIInOutFader(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle)
    : IGUIInOutFader(GUI_ELEMENT_IN_OUT_FADER, environment, parent, id, rectangle)
{
}

void CGUIInOutFader::setColor(video::SColor color)
{
    video::SColor source = color, destination = color;
    source.setAlpha(255);
    destination.setAlpha(0);
    setColor(source, destination);
}

void CGUIInOutFader::setColor(video::SColor source, video::SColor destination)
{
    source_ = source;
    destination_ = destination;
    if (action_ == GUI_FADER_OUT)
    {
        full_ = destination;
        transparent_ = source;
    }
    else if (action_ == GUI_FADER_IN)
    {
        full_ = source;
        transparent_ = destination;
    }
}

void CGUIInOutFader::start(EGUIFaderAction action, u32 timeMs)
{
    startTime_ = SystemClock::getTime();
    endTime_ = startTime_ + timeMs;
    action_ = action;
    setColor(source_, destination_);
}

// The time since the start against the fade's length, not the end against now: spans stay right across the
// clock's wrap. A fader that never ran (start and end 0) is ready at any time but 0, as before.
bool CGUIInOutFader::isOverAt(u32 now) const { return core::isOver(startTime_, endTime_ - startTime_, now); }

bool CGUIInOutFader::isReady() const { return isOverAt(SystemClock::getTime()); }

void CGUIInOutFader::draw()
{
    if (!visible_ || action_ == GUI_FADER_NONE)
        return;
    const u32 now = SystemClock::getTime();
    const bool over = isOverAt(now);
    if (over && action_ == GUI_FADER_IN)
    {
        action_ = GUI_FADER_NONE;
        return;
    }
    if (video::IVideoDriver* driver = driverOf(*this))
    {
        f32 d = over ? 0.0f : f32(endTime_ - now) / f32(endTime_ - startTime_);
        f32 inverse = 1.0f - d;
        // Equal start and end times give an infinite or undefined quotient: the full colour.
        if (!(d < 1.0f))
        {
            d = 1.0f;
            inverse = 0.0f;
        }
        const auto mixed = [&](u32 transparent, u32 full)
        { return u32(std::floor(f32(transparent) * inverse + f32(full) * d + 0.5f)); };
        const video::SColor color(
            mixed(transparent_.getAlpha(), full_.getAlpha()), mixed(transparent_.getRed(), full_.getRed()),
            mixed(transparent_.getGreen(), full_.getGreen()), mixed(transparent_.getBlue(), full_.getBlue()));
        driver->draw2DRectangle(color, absoluteRect_, &absoluteClippingRect_);
    }
    IGUIElement::draw();
}

// The file keeps the colours that `setColor` was given, not those of a fade that may never have run, and
// gives them back the same way.
void CGUIInOutFader::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addColor("FullColor", source_);
    out->addColor("TransColor", destination_);
}

void CGUIInOutFader::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    setColor(in->getColor("FullColor"), in->getColor("TransColor"));
}

} // namespace kel::gui
