/*
 * Filters messages by level, then offers each to the receiver and prints it only if there is none
 * or OnEvent returns false. Devices share one logger through join and leave, so the latest join
 * sets level and receiver for all holders.
 */
#include "core/CLogger.h"

#include "kel/core/Logging.h"

namespace kel
{

CLogger::CLogger(IEventReceiver* receiver) : receiver_(receiver) {}

CLogger::~CLogger()
{
    // Another logger may have become current since; that one stays.
    if (Logging::getLogger() == this)
        Logging::setLogger(nullptr);
}

ELogLevel CLogger::getLogLevel() const { return level_; }

void CLogger::setLogLevel(ELogLevel level) { level_ = level; }

void CLogger::setReceiver(IEventReceiver* receiver) { receiver_ = receiver; }

IEventReceiver* CLogger::getReceiver() const { return receiver_; }

RefPtr<ILogger> CLogger::join(IEventReceiver* receiver, ELogLevel level)
{
    RefPtr<ILogger> logger;
    if (ILogger* shared = Logging::getLogger())
    {
        logger = shared;
        if (auto* ours = dynamic_cast<CLogger*>(shared))
            ours->setReceiver(receiver);
    }
    else
        logger = adopt<ILogger>(new CLogger(receiver));
    logger->setLogLevel(level);
    Logging::setLogger(logger);
    return logger;
}

// A later join may have set its own receiver; the comparison keeps it, so an earlier holder's
// leaving does not silence it.
void CLogger::leave(RefPtr<ILogger>& logger, IEventReceiver* receiver)
{
    if (!logger)
        return;
    // A logger that outlives this holder must not call its receiver any more.
    if (auto* ours = dynamic_cast<CLogger*>(logger.get()); ours && ours->getReceiver() == receiver)
        ours->setReceiver(nullptr);
    logger = nullptr;
}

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
        // Points into the local message, so a receiver that keeps the text must copy it.
        event.LogEvent.Text = message.chars();
        event.LogEvent.Level = level;
        if (receiver_->OnEvent(event))
            return;
    }
    Logging::print(text);
}

} // namespace kel
