#pragma once

#include "kel/core/ILogger.h"
#include "kel/core/Logging.h"

#include <string>
#include <vector>

namespace kel::test
{

/// Collects the messages logged while it lives, in place of the process's logger.
class CapturingLogger : public ILogger
{
public:
    CapturingLogger() : previous_(Logging::getLogger()) { Logging::setLogger(this); }
    CapturingLogger(const CapturingLogger&) = delete;
    CapturingLogger& operator=(const CapturingLogger&) = delete;
    ~CapturingLogger() override { Logging::setLogger(previous_); }

    ELogLevel getLogLevel() const override { return LOG_DEBUG; }
    void setLogLevel(ELogLevel) override {}
    void log(std::string_view text, ELogLevel level) override
    {
        messages.emplace_back(text);
        levels.push_back(level);
    }
    using ILogger::log;

    /// True when a message held `part`.
    bool saw(std::string_view part) const
    {
        for (const std::string& message : messages)
            if (message.find(part) != std::string::npos)
                return true;
        return false;
    }

    /// True when a message equals `text`.
    bool has(std::string_view text) const
    {
        for (const std::string& message : messages)
            if (message == text)
                return true;
        return false;
    }
    void clear()
    {
        messages.clear();
        levels.clear();
    }

    std::vector<std::string> messages;
    std::vector<ELogLevel> levels;

private:
    ILogger* previous_;
};

} // namespace kel::test
