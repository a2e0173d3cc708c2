#pragma once

#include "CArchiveLoader.h"

namespace kel::io
{

// The rows of the loader table, one for each format that lives in one file.
extern const SArchiveFormat pakArchiveFormat;
extern const SArchiveFormat npkArchiveFormat;
extern const SArchiveFormat tarArchiveFormat;
extern const SArchiveFormat wadArchiveFormat;
/// ZIP and PK3 archives, and gzip files as archives of one entry.
extern const SArchiveFormat zipArchiveFormat;

} // namespace kel::io
