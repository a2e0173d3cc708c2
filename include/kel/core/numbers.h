#pragma once

#include "kel/core/string.h"

#include <string_view>

namespace kel::core
{

/// The characters that `parseFloat` takes as the decimal point: "." unless the application changes it.
inline stringc decimalSeparators = ".";

/// Reads one float from the start of `text` (no white space is skipped): an optional sign, digits, a
/// fraction after one of the `decimalSeparators`, and an optional exponent after 'e' or 'E'. Writes the float
/// nearest to the number read (infinity when it is too large; 0 when it is too small or no digit is found) to
/// `out` and returns the position after what was read; null stays null. Independent of the locale.
const c8* parseFloat(const c8* text, f32& out);
/// The same over a view: reads no further than its end. Returns the number of characters read.
size_t parseFloat(std::string_view text, f32& out);
/// The float at the start of `text`, or 0.
f32 parseFloat(std::string_view text);

/// Reads decimal digits only (no sign, no white space), saturating at 4294967295; 0 when no digit starts the
/// text. Writes the value to `out` and returns the number of characters read.
size_t parseUnsigned(std::string_view text, u32& out);
u32 parseUnsigned(std::string_view text);

/// Reads an integer as the standard `atoi` does (leading white space, an optional sign, digits), but
/// saturating at the limits of `s32`, so every host agrees. Returns the number of characters read.
size_t parseInt(std::string_view text, s32& out);
s32 parseInt(std::string_view text);

// string.h declares it too, for appendFloat, since it cannot include this file.
/// Writes `value` with `decimals` digits after the point as "%0.*f" would in the "C" locale, zero-terminated,
/// except that every NaN is "nan", without sign, on every machine. Returns the length. The buffer holds at most `size`
/// - 1 characters; 400 always suffice.
u32 formatFixed(f64 value, c8* buffer, u32 size, u32 decimals); // NOLINT(readability-redundant-declaration)

} // namespace kel::core
