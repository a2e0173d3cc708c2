#pragma once

#include "kel/core/string.h"

namespace kel::gui
{

/// The text as UTF-8, the form the clipboard holds whatever the locale; a value beyond U+10FFFF becomes
/// U+FFFD.
core::stringc toUtf8(const core::stringw& text);
/// The characters of zero-terminated UTF-8; a byte that starts no well-formed sequence stands for itself, so
/// 8-bit text of other encodings keeps its bytes.
core::stringw fromUtf8(const c8* bytes);

} // namespace kel::gui
