#pragma once

#include "kel/core/Logging.h"

#include <string>
#include <vector>

namespace kel::test
{

/// Collects every message logged while it is installed as the current logger.
class CLogCapture : public ILogger
{
public:
    CLogCapture()
    {
        previous_ = Logging::getLogger();
        Logging::setLogger(this);
    }
    ~CLogCapture() override { Logging::setLogger(previous_); }

    ELogLevel getLogLevel() const override { return LOG_DEBUG; }
    void setLogLevel(ELogLevel) override {}
    void log(std::string_view text, ELogLevel level) override
    {
        lines.emplace_back(text);
        levels.push_back(level);
    }
    using ILogger::log;

    /// True when some line equals `text`.
    bool has(std::string_view text) const
    {
        for (const std::string& line : lines)
            if (line == text)
                return true;
        return false;
    }
    void clear()
    {
        lines.clear();
        levels.clear();
    }

    std::vector<std::string> lines;
    std::vector<ELogLevel> levels;

private:
    ILogger* previous_ = nullptr;
};

} // namespace kel::test
