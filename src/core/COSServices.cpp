/*
 * Stores the version text it is built with and gives neutral answers otherwise.
 */
#include "core/COSServices.h"

namespace kel
{

COSServices::COSServices(const core::stringc& version) : version_(version) {}

const core::stringc& COSServices::getOperatingSystemVersion() const { return version_; }

void COSServices::copyToClipboard(const c8*) const {}

const c8* COSServices::getTextFromClipboard() const { return nullptr; }

// False leaves count unwritten, so callers must check the result first.
bool COSServices::getProcessorCount(u32&) const { return false; }

bool COSServices::getMemorySize(u32&, u32&) const { return false; }

} // namespace kel
