#pragma once

#include "kel/core/types.h"

namespace kel::io
{
class IAttributes;
} // namespace kel::io

namespace kel::scene
{

/// Appends copies of the attributes `begin` to `end` (excluded) of `from` to `to`, each with its name, kind
/// and value; an attribute of a kind without a copy of its own goes as its text.
void copyAttributeRange(const io::IAttributes& from, u32 begin, u32 end, io::IAttributes& to);

} // namespace kel::scene
