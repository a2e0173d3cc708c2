/*
 * Runs the shared mount-and-read walk over each input as an NPK archive.
 */
#include "ArchiveFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const kel::u8* data, size_t size)
{
    return kel::fuzz::mountAndReadAll(data, size, "fuzz.npk", kel::io::ARCHIVE_NPK);
}
