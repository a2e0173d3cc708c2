#pragma once

#include "CArchiveLoader.h"

namespace kel::io
{

// The rows of the loader table, one for each format that lives in one file.
extern const SArchiveFormat pakArchiveFormat;
extern const SArchiveFormat npkArchiveFormat;
extern const SArchiveFormat tarArchiveFormat;
extern const SArchiveFormat wadArchiveFormat;

} // namespace kel::io
