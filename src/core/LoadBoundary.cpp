#include "core/LoadBoundary.h"

#include "kel/core/Logging.h"

namespace kel::core
{

void logOutOfMemory(const stringc& name) noexcept
{
    try
    {
        Logging::log("Not enough memory to load file", name, LOG_ERROR);
    }
    catch (const std::bad_alloc&)
    {
    }
}

} // namespace kel::core
