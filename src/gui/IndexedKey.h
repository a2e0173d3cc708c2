#pragma once

#include "kel/core/string.h"

namespace kel::gui
{

/// An attribute name of one item in a list: `prefix`, the index in decimal, then `suffix` ("Item3Text").
inline core::stringc indexedKey(const c8* prefix, u32 index, const c8* suffix = "")
{
    core::stringc key(prefix);
    key.append(core::stringc(index).chars());
    key.append(suffix);
    return key;
}

} // namespace kel::gui
