#include "core/CLogger.h"

#include "kel/core/Logging.h"

namespace kel
{

CLogger::CLogger(IEventReceiver* receiver) : receiver_(receiver) {}

CLogger::~CLogger()
{
    if (Logging::getLogger() == this)
        Logging::setLogger(nullptr);
}

ELogLevel CLogger::getLogLevel() const { return level_; }

void CLogger::setLogLevel(ELogLevel level) { level_ = level; }

void CLogger::setReceiver(IEventReceiver* receiver) { receiver_ = receiver; }

IEventReceiver* CLogger::getReceiver() const { return receiver_; }

void CLogger::log(std::string_view text, ELogLevel level)
{
    if (level < level_)
        return;
    if (receiver_)
    {
        // The event hands on a zero-terminated text.
        const core::stringc message(text);
        SEvent event{};
        event.EventType = EVENT_LOG_TEXT;
        event.LogEvent.Text = message.chars();
        event.LogEvent.Level = level;
        if (receiver_->OnEvent(event))
            return;
    }
    Logging::print(text);
}

} // namespace kel
