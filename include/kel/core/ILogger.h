#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/string.h"

namespace kel
{

/// How important a log message is; a logger shows those at or above its own level.
enum ELogLevel : s32
{
    LOG_DEBUG = 0,
    LOG_INFORMATION = 1,
    LOG_WARNING = 2,
    LOG_ERROR = 3,
};

/// The device's logger: drops messages below its level, offers the rest to the application's receiver as
/// log events and prints what the receiver does not take, one line each, on standard output.
class ILogger : public virtual IReferenceCounted
{
public:
    virtual ELogLevel getLogLevel() const = 0;
    virtual void setLogLevel(ELogLevel level) = 0;

    /// Logs one message of one line (or more, for texts that hold line breaks).
    virtual void log(std::string_view text, ELogLevel level = LOG_INFORMATION) = 0;

    /// Logs `text`, ": " and `hint` as one message. A null hint still gives the ": ".
    void log(const c8* text, const c8* hint, ELogLevel level = LOG_INFORMATION)
    {
        if (level < getLogLevel())
            return;
        core::stringc message(text);
        message.append(": ").append(hint);
        log(message.view(), level);
    }
    void log(const c8* text, ELogLevel level = LOG_INFORMATION) { log(std::string_view(text ? text : ""), level); }
    void log(const c8* text, const core::stringc& hint, ELogLevel level = LOG_INFORMATION)
    {
        log(text, hint.chars(), level);
    }
    /// Wide texts are narrowed to the low 8 bits of each character.
    void log(const c8* text, const wchar* hint, ELogLevel level = LOG_INFORMATION)
    {
        if (level >= getLogLevel())
            log(text, core::stringc(hint).chars(), level);
    }
    void log(const wchar* text, const wchar* hint, ELogLevel level = LOG_INFORMATION)
    {
        if (level >= getLogLevel())
            log(core::stringc(text).chars(), core::stringc(hint).chars(), level);
    }
    void log(const wchar* text, ELogLevel level = LOG_INFORMATION)
    {
        if (level >= getLogLevel())
            log(core::stringc(text).view(), level);
    }
};

} // namespace kel
