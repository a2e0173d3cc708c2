#pragma once

#include "kel/core/ILogger.h"
#include "kel/core/format.h"

namespace kel
{

/// The static logging front end that every part of the engine calls. It forwards to the process's current
/// logger, which the first device sets; without one, messages are discarded.
class Logging
{
public:
    /// The current logger, or null. Not owned: the devices hold its references.
    static ILogger* getLogger() { return logger_; }
    /// Sets the current logger (null: discard messages). The caller keeps it alive while it is set.
    static void setLogger(ILogger* logger) { logger_ = logger; }

    /// True when a message of `level` would be shown: there is a logger, and its level lets it through.
    static bool isShown(ELogLevel level) { return logger_ && level >= logger_->getLogLevel(); }

    static void log(const c8* text, ELogLevel level = LOG_INFORMATION)
    {
        if (logger_)
            logger_->log(text, level);
    }
    /// Logs `text`, ": " and `hint` as one line.
    static void log(const c8* text, const c8* hint, ELogLevel level = LOG_INFORMATION)
    {
        if (logger_)
            logger_->log(text, hint, level);
    }
    static void log(const c8* text, const core::stringc& hint, ELogLevel level = LOG_INFORMATION)
    {
        if (logger_)
            logger_->log(text, hint, level);
    }
    static void log(const c8* text, const wchar* hint, ELogLevel level = LOG_INFORMATION)
    {
        if (logger_)
            logger_->log(text, hint, level);
    }
    static void log(const wchar* text, const wchar* hint, ELogLevel level = LOG_INFORMATION)
    {
        if (logger_)
            logger_->log(text, hint, level);
    }
    static void log(const wchar* text, ELogLevel level = LOG_INFORMATION)
    {
        if (logger_)
            logger_->log(text, level);
    }

    /// Logs a message formatted as `core::format` does; nothing is formatted when it would not be shown.
    template <class... Args>
    static void logf(ELogLevel level, std::string_view pattern, const Args&... arguments)
    {
        if (isShown(level))
            logger_->log(core::format(pattern, arguments...).view(), level);
    }

    /// Writes `text` and a line break to standard output.
    static void print(std::string_view text);

private:
    static inline ILogger* logger_ = nullptr;
};

} // namespace kel
