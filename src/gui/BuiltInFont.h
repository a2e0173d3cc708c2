#pragma once

#include "kel/core/types.h"

namespace kel::gui
{

/// Size in bytes of the built-in font image.
inline constexpr u32 BuiltInFontImageSize = 8266;

/// The built-in font and the skin's icons: an uncompressed 4-bit BMP of 128 x 128 pixels whose glyph boxes
/// are marked by yellow upper-left and red lower-right corner pixels on green, ink in white (and black in the
/// file and directory pictures). Glyph k is character 32 + k up to 256, then the 22 icons in sprite order.
extern const u8 BuiltInFontImage[BuiltInFontImageSize];

/// The name of the memory file that serves the built-in font image, and so of the font and its sprite bank.
inline constexpr const c8* DefaultFontName = "#DefaultFont";

} // namespace kel::gui
