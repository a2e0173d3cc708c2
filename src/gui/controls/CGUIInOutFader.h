/*
 * Covers its rectangle with a colour that changes over a set time. Starting a fade stores its
 * times and direction; draw then derives the current mix from the clock, so no timer runs.
 */
#pragma once

#include "kel/gui/IGUIInOutFader.h"

namespace kel::gui
{

class CGUIInOutFader : public IGUIInOutFader
{
public:
    CGUIInOutFader(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle);

    // The destination colour, not the one last drawn: after setColor(0xFF102030) this gives
    // 0x00102030.
    video::SColor getColor() const override { return destination_; }
    void setColor(video::SColor color) override;
    void setColor(video::SColor source, video::SColor destination) override;
    void fadeIn(u32 timeMs) override { start(GUI_FADER_IN, timeMs); }
    void fadeOut(u32 timeMs) override { start(GUI_FADER_OUT, timeMs); }
    bool isReady() const override;

    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    void start(EGUIFaderAction action, u32 timeMs);
    /// Whether the fade's time has run out at `now`.
    bool isOverAt(u32 now) const;

    u32 startTime_ = 0;
    u32 endTime_ = 0;
    // Drawing after a fade in has ended resets this to none; a finished fade out stays set and
    // keeps painting.
    EGUIFaderAction action_ = GUI_FADER_NONE;
    video::SColor source_{0xFF000000};
    video::SColor destination_{0x00000000};
    // The mix starts at full_ and ends at transparent_. For a fade out setColor swaps the pair, so
    // full_ then holds the destination.
    video::SColor full_{0xFF000000};
    video::SColor transparent_{0x00000000};
};

} // namespace kel::gui
