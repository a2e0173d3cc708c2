#pragma once

#include "kel/core/ILogger.h"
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

private:
    ELogLevel level_ = LOG_INFORMATION;
    IEventReceiver* receiver_;
};

} // namespace kel
