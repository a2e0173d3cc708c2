#pragma once

// A GUI over a driver that records its 2D images, with a font of fixed-width glyphs whose measures a test can
// work out by hand, and a parent that counts the events its controls send.

#include "GUIFixtures.h"
#include "kel/core/SystemClock.h"
#include "kel/gui/IGUIFont.h"
#include "kel/gui/IGUISkin.h"

#include <algorithm>
#include <cwchar>
#include <map>

namespace kel::gui::testing
{

/// Every glyph is 6 pixels wide and every line 10 high.
class FixedFont : public IGUIFont
{
public:
    struct SDrawn
    {
        core::stringw text;
        core::recti position;
        bool hcenter, vcenter;
    };

    void draw(const core::stringw& text, const core::recti& position, video::SColor, bool hcenter, bool vcenter,
              const core::recti*) override
    {
        drawn.push_back({text, position, hcenter, vcenter});
    }
    core::dimension2du getDimension(const wchar* text) const override
    {
        u32 widest = 0, current = 0, lines = 1;
        for (const wchar* c = text; c && *c; ++c)
        {
            if (*c == L'\r' || *c == L'\n')
            {
                if (*c == L'\r' && c[1] == L'\n')
                    ++c;
                ++lines;
                current = 0;
                continue;
            }
            widest = std::max(widest, current += Width);
        }
        return {widest, lines * Height};
    }
    s32 getCharacterFromPos(const wchar* text, s32 pixelX) const override
    {
        const s32 index = pixelX / s32(Width);
        return text && index < s32(std::wcslen(text)) ? index : -1;
    }
    void setKerningWidth(s32) override {}
    void setKerningHeight(s32) override {}
    s32 getKerningWidth(const wchar*, const wchar*) const override { return 0; }
    s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar*) override {}

    static constexpr u32 Width = 6, Height = 10;
    std::vector<SDrawn> drawn;
};

class SizedTexture : public video::StubTexture
{
public:
    SizedTexture(const io::path& name, core::dimension2du size) : StubTexture(name), size_(size) {}
    const core::dimension2d<u32>& getOriginalSize() const override { return size_; }
    const core::dimension2d<u32>& getSize() const override { return size_; }

private:
    core::dimension2du size_;
};

/// Records where textures are drawn: the destination and the part of the texture.
class ImageDriver : public ScreenDriver
{
public:
    struct SImage
    {
        const video::ITexture* texture;
        core::recti destination, source;
    };

    using ScreenDriver::draw2DImage;
    void draw2DImage(const video::ITexture* texture, const core::vector2d<s32>& destination,
                     const core::rect<s32>& source, const core::rect<s32>*, video::SColor, bool) override
    {
        images.push_back({texture, core::recti(destination, source.getSize()), source});
    }
    void draw2DImage(const video::ITexture* texture, const core::rect<s32>& destination, const core::rect<s32>& source,
                     const core::rect<s32>*, const video::SColor*, bool) override
    {
        images.push_back({texture, destination, source});
    }

    void draw2DRectangle(video::SColor color, const core::rect<s32>& area, const core::rect<s32>*) override
    {
        rectangles.push_back({color, area});
    }
    using ScreenDriver::draw2DRectangle;

    std::vector<SImage> images;
    std::vector<std::pair<video::SColor, core::recti>> rectangles;
};

/// Counts the GUI events that reach it, by type, and passes nothing further.
class EventCounter : public IGUIElement
{
public:
    EventCounter(IGUIEnvironment* environment, IGUIElement* parent)
        : IGUIElement(GUI_ELEMENT_ELEMENT, environment, parent, -1, {0, 0, 640, 480})
    {
    }
    bool OnEvent(const SEvent& event) override
    {
        if (event.EventType == EVENT_GUI && event.GUIEvent.Caller != this)
            ++counts[event.GUIEvent.EventType];
        else if (event.EventType != EVENT_GUI)
            ++passedInput;
        return false;
    }
    s32 count(EGUIEventType type) const
    {
        const auto found = counts.find(type);
        return found == counts.end() ? 0 : found->second;
    }

    std::map<EGUIEventType, s32> counts;
    s32 passedInput = 0;
};

/// The GUI with the fixed font as every skin font, the virtual clock stopped at a time the test sets, and a
/// panel that takes the events of the controls put on it.
struct ControlGui
{
    RefPtr<ImageDriver> driver = makeRef<ImageDriver>();
    RefPtr<IGUIEnvironment> environment = adopt(createGUIEnvironment(nullptr, driver.get(), nullptr));
    RefPtr<FixedFont> font = makeRef<FixedFont>();
    EventCounter* panel;

    ControlGui()
    {
        for (s32 which = 0; which < GUI_FONT_COUNT; ++which)
            environment->getSkin()->setFont(font.get(), EGUIDefaultFont(which));
        panel = adopt(new EventCounter(environment.get(), environment->getRootGUIElement())).get();
        SystemClock::stopTimer();
        SystemClock::setTime(10000);
    }
    ~ControlGui() { SystemClock::startTimer(); }

    bool post(const SEvent& event) { return environment->postEventFromUser(event); }
    /// Posts both the press and the release; true when either was used up.
    bool click(s32 x, s32 y)
    {
        const bool pressUsed = post(mouseEvent(MOUSE_LEFT_PRESSED, x, y));
        return release(x, y) || pressUsed;
    }
    bool release(s32 x, s32 y) { return post(mouseEvent(MOUSE_LEFT_RELEASED, x, y)); }
    bool key(EKeyCode code, bool down = true)
    {
        SEvent event = keyEvent(code);
        event.KeyInput.PressedDown = down;
        return post(event);
    }
};

} // namespace kel::gui::testing
