/*
 * Writes text plus a newline to standard output, flushing each time.
 */
#include "kel/core/Logging.h"

#include <cstdio>

namespace kel
{

void Logging::print(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace kel
