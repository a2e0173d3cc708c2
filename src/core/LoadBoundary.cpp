#include "core/LoadBoundary.h"

#include "kel/core/Logging.h"

namespace kel::core
{

namespace
{

// The engine runs on one thread.
u64 runOutCount = 0;

} // namespace

u64 loadsRunOut() noexcept { return runOutCount; }

void countLoadRunOut() noexcept { ++runOutCount; }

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
