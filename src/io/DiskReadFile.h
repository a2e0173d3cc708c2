#pragma once

#include "kel/io/IReadFile.h"

#include <functional>

namespace kel::io
{

/// Opens the disk file `openedName` as `createReadFile` does; only once it is open is its name asked of
/// `nameOnceOpen`, so that a name the disk lacks costs no more than the failed open.
IReadFile* createReadFile(const path& openedName, const std::function<path()>& nameOnceOpen);

} // namespace kel::io
