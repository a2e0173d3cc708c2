/*
 * Runs the shared mount-and-read walk over each input as a WAD archive.
 */
#include "ArchiveFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const kel::u8* data, size_t size)
{
    return kel::fuzz::mountAndReadAll(data, size, "fuzz.wad", kel::io::ARCHIVE_WAD);
}
