#pragma once

// A receiver that logs the GUI events of the menus, lists and boxes put on it, in order, and a way to the menus'
// layout.

#include "ControlFixtures.h"
#include "gui/controls/CGUIContextMenu.h"

#include <functional>
#include <string>
#include <vector>

namespace kel::gui::testing
{

class EventLog : public IGUIElement
{
public:
    struct SEntry
    {
        EGUIEventType type;
        IGUIElement* caller;
    };

    EventLog(IGUIEnvironment* environment, IGUIElement* parent)
        : IGUIElement(GUI_ELEMENT_ELEMENT, environment, parent, -1, {0, 0, 640, 480})
    {
    }
    bool OnEvent(const SEvent& event) override
    {
        if (event.EventType != EVENT_GUI || event.GUIEvent.Caller == this || event.GUIEvent.EventType <= GUI_EVENT_LEFT)
            return false;
        entries.push_back({event.GUIEvent.EventType, event.GUIEvent.Caller});
        return onEvent ? onEvent(event) : false;
    }
    std::vector<EGUIEventType> types() const
    {
        std::vector<EGUIEventType> result;
        for (const SEntry& entry : entries)
            result.push_back(entry.type);
        return result;
    }

    std::vector<SEntry> entries;
    std::function<bool(const SEvent&)> onEvent;
};

/// The engine's menu behind the interface, for its layout.
inline CGUIContextMenu* menuOf(IGUIContextMenu* menu) { return static_cast<CGUIContextMenu*>(menu); }

struct LogGui : ControlGui
{
    EventLog* log = adopt(new EventLog(environment.get(), environment->getRootGUIElement())).get();

    bool move(s32 x, s32 y) { return post(mouseEvent(MOUSE_MOVED, x, y)); }
    bool press(s32 x, s32 y) { return post(mouseEvent(MOUSE_LEFT_PRESSED, x, y)); }
    bool contains(const IGUIElement* element) const
    {
        for (const RefPtr<IGUIElement>& child : log->getChildren())
            if (child.get() == element)
                return true;
        return false;
    }
};

} // namespace kel::gui::testing
