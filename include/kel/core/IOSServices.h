#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/string.h"

namespace kel
{

/// What the engine asks of the operating system: a version text and the clipboard.
class IOSServices : public virtual IReferenceCounted
{
public:
    /// A text naming the system the device runs on.
    virtual const core::stringc& getOperatingSystemVersion() const = 0;

    /// Puts `text` on the clipboard, where there is one.
    virtual void copyToClipboard(const c8* text) const = 0;
    /// The clipboard's text, or null when there is none. Owned by the services; valid until the next call.
    virtual const c8* getTextFromClipboard() const = 0;

    /// The number of processors; false (and `count` untouched) when the system does not tell.
    virtual bool getProcessorCount(u32& count) const = 0;
    /// The memory installed and free; false (and both untouched) when the system does not tell.
    virtual bool getMemorySize(u32& totalKilobytes, u32& availableKilobytes) const = 0;
};

} // namespace kel
