#pragma once

#include "kel/core/Logging.h"

#include <string>
#include <vector>

namespace kel::test
{

/// Collects every message while it exists, in place of the current logger.
class LogCapture : public ILogger
{
public:
    LogCapture() : previous_(Logging::getLogger()) { Logging::setLogger(this); }
    ~LogCapture() override { Logging::setLogger(previous_); }

    ELogLevel getLogLevel() const override { return LOG_DEBUG; }
    void setLogLevel(ELogLevel) override {}
    void log(std::string_view text, ELogLevel level = LOG_INFORMATION) override
    {
        lines.emplace_back(text);
        levels.push_back(level);
    }

    /// True when a message starts with `start`.
    bool has(std::string_view start) const
    {
        for (const std::string& line : lines)
            if (line.starts_with(start))
                return true;
        return false;
    }

    std::vector<std::string> lines;
    std::vector<ELogLevel> levels;

private:
    ILogger* previous_;
};

} // namespace kel::test
