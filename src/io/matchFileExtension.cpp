/*
 * Tells whether the text behind a file name's last dot equals one of three extensions, ignoring
 * letter case.
 */
#include "kel/io/matchFileExtension.h"

namespace kel::io
{

bool matchFileExtension(const path& filename, std::string_view ext1, std::string_view ext2, std::string_view ext3)
{
    const s32 dot = filename.findLast('.');
    if (dot < 0)
        return false;
    // For "a.tar.gz" this is "gz".
    const path extension(filename.view().substr(u32(dot) + 1));
    return extension.equalsIgnoreCase(ext1) || extension.equalsIgnoreCase(ext2) || extension.equalsIgnoreCase(ext3);
}

} // namespace kel::io
