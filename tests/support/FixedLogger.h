#pragma once

#include "kel/core/ILogger.h"
#include "kel/core/Logging.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace kel::test
{

/// Keeps the last lines logged in storage of its own, so that logging leaves nothing allocated behind it and the
/// budget counts only what the loads keep.
class FixedLogger : public ILogger
{
public:
    FixedLogger() : previous_(Logging::getLogger()) { Logging::setLogger(this); }
    ~FixedLogger() override { Logging::setLogger(previous_); }
    FixedLogger(const FixedLogger&) = delete;
    FixedLogger& operator=(const FixedLogger&) = delete;

    ELogLevel getLogLevel() const override { return LOG_DEBUG; }
    void setLogLevel(ELogLevel) override {}
    void log(std::string_view text, ELogLevel) override
    {
        Line& line = lines_[next_++ % lines_.size()];
        line.size = std::min(text.size(), line.text.size());
        std::memcpy(line.text.data(), text.data(), line.size);
    }
    using ILogger::log;

    /// True when one of the lines kept holds `part`.
    bool saw(std::string_view part) const
    {
        for (const Line& line : lines_)
            if (std::string_view(line.text.data(), line.size).find(part) != std::string_view::npos)
                return true;
        return false;
    }
    void clear() { lines_ = {}; }

private:
    struct Line
    {
        std::array<char, 240> text{};
        size_t size = 0;
    };
    std::array<Line, 16> lines_{};
    size_t next_ = 0;
    ILogger* previous_;
};

} // namespace kel::test
