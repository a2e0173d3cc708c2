#pragma once

#include "kel/core/IOSServices.h"

namespace kel
{

/// Operating-system services with a fixed version text and no clipboard; the system queries report that
/// they know nothing.
class COSServices : public IOSServices
{
public:
    explicit COSServices(const core::stringc& version);

    const core::stringc& getOperatingSystemVersion() const override;
    void copyToClipboard(const c8* text) const override;
    const c8* getTextFromClipboard() const override;
    bool getProcessorCount(u32& count) const override;
    bool getMemorySize(u32& totalKilobytes, u32& availableKilobytes) const override;

private:
    core::stringc version_;
};

} // namespace kel
