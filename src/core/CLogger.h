#pragma once

#include "kel/core/ILogger.h"
#include "kel/core/RefPtr.h"
#include "kel/core/SEvent.h"

namespace kel
{

/// The device's logger: drops messages below its level (at first information), offers the rest to the
/// application's receiver as log events, and prints each one that the receiver does not take.
class CLogger : public ILogger
{
public:
    /// `receiver` may be null; it is borrowed and must outlive its use here.
    explicit CLogger(IEventReceiver* receiver);
    /// When this is the logging front end's logger, the front end is left without one.
    ~CLogger() override;

    ELogLevel getLogLevel() const override;
    void setLogLevel(ELogLevel level) override;

    using ILogger::log;
    void log(std::string_view text, ELogLevel level = LOG_INFORMATION) override;

    /// Replaces the receiver (null: print everything that passes the level).
    void setReceiver(IEventReceiver* receiver);
    IEventReceiver* getReceiver() const;

    /// The process's one logger for a device that starts: the current logger, which then offers its messages
    /// to `receiver`, or else a new one, made current. Either way its level becomes `level`.
    static RefPtr<ILogger> join(IEventReceiver* receiver, ELogLevel level);
    /// Lets go of what `join` gave: the logger stops calling `receiver` if it still does, and goes when
    /// nothing else holds it, leaving the front end without a logger.
    static void leave(RefPtr<ILogger>& logger, IEventReceiver* receiver);

private:
    ELogLevel level_ = LOG_INFORMATION;
    IEventReceiver* receiver_;
};

} // namespace kel
