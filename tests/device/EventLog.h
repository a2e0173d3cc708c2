#pragma once

#include "kel/core/SEvent.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kel::test
{

/// A receiver that keeps every event and log line it is offered and uses them up as told.
struct EventLog : IEventReceiver
{
    std::vector<SEvent> events;
    std::vector<std::pair<std::string, ELogLevel>> lines;
    bool usesEventsUp = false;

    bool OnEvent(const SEvent& event) override
    {
        if (event.EventType == EVENT_LOG_TEXT)
        {
            lines.emplace_back(event.LogEvent.Text, event.LogEvent.Level);
            return false;
        }
        events.push_back(event);
        return usesEventsUp;
    }

    bool logged(const std::string& line) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& seen) { return seen.first == line; });
    }
    bool logged(const std::string& line, ELogLevel level) const
    {
        return std::find(lines.begin(), lines.end(), std::pair(line, level)) != lines.end();
    }
};

} // namespace kel::test
