#pragma once

// A driver with a screen of a chosen size, an element that records what it is told and one that notes its end,
// and a font of the test's own.

#include "MemoryFiles.h"
#include "StubVideoDriver.h"
#include "gui/BuiltInFont.h"
#include "gui/CGUIFont.h"
#include "kel/core/RefPtr.h"
#include "kel/gui/IGUIElement.h"
#include "kel/gui/IGUIEnvironment.h"

#include <functional>
#include <string>
#include <vector>

namespace kel::gui::testing
{

class ScreenDriver : public video::StubVideoDriver
{
public:
    explicit ScreenDriver(u32 width = 640, u32 height = 480) : size_(width, height) {}
    const core::dimension2d<u32>& getScreenSize() const override { return size_; }
    core::dimension2d<u32> size_;
};

/// Appends "<name>:<what>" to a shared log for every GUI event it is told and every input it gets; `onEvent`
/// may do anything, including removing elements, and its result is the handler's; without it the event goes
/// up as in the base.
class RecordingElement : public IGUIElement
{
public:
    RecordingElement(IGUIEnvironment* environment, IGUIElement* parent, const std::string& name,
                     const core::recti& rect, std::vector<std::string>& log)
        : IGUIElement(GUI_ELEMENT_ELEMENT, environment, parent, -1, rect),
          label_(name),
          log_(&log)
    {
    }

    bool OnEvent(const SEvent& event) override
    {
        static const char* const GuiNames[] = {"lost", "focused", "hovered", "left"};
        if (event.EventType == EVENT_GUI && event.GUIEvent.EventType <= GUI_EVENT_LEFT)
            log_->push_back(label_ + ":" + GuiNames[event.GUIEvent.EventType]);
        else if (event.EventType == EVENT_MOUSE_INPUT)
            log_->push_back(label_ + ":mouse");
        else if (event.EventType == EVENT_KEY_INPUT)
            log_->push_back(label_ + ":key");
        return onEvent ? onEvent(event) : IGUIElement::OnEvent(event);
    }

    std::function<bool(const SEvent&)> onEvent;

private:
    std::string label_;
    std::vector<std::string>* log_;
};

/// Appends its id to `released` when it is destroyed.
class ReleaseNotingElement : public IGUIElement
{
public:
    ReleaseNotingElement(IGUIEnvironment* environment, IGUIElement* parent, s32 id, std::vector<s32>& released)
        : IGUIElement(GUI_ELEMENT_ELEMENT, environment, parent, id, {0, 0, 10, 10}),
          released_(released)
    {
    }
    ~ReleaseNotingElement() override { released_.push_back(getID()); }

private:
    std::vector<s32>& released_;
};

/// A font from the built-in font's picture, held by the caller alone; fonts of one name share a sprite bank.
inline RefPtr<IGUIFont> ownFont(IGUIEnvironment& environment, const io::path& name = "own font")
{
    auto font = makeRef<CGUIFont>(&environment, name);
    auto file = test::readFile(std::vector<u8>(BuiltInFontImage, BuiltInFontImage + BuiltInFontImageSize), "own.bmp");
    font->load(file.get());
    return font;
}

inline SEvent mouseEvent(EMouseInputEvent kind, s32 x, s32 y)
{
    SEvent event{};
    event.EventType = EVENT_MOUSE_INPUT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    return event;
}

inline SEvent keyEvent(EKeyCode key, bool shift = false, bool control = false)
{
    SEvent event{};
    event.EventType = EVENT_KEY_INPUT;
    event.KeyInput.Key = key;
    event.KeyInput.PressedDown = true;
    event.KeyInput.Shift = shift;
    event.KeyInput.Control = control;
    return event;
}

} // namespace kel::gui::testing
