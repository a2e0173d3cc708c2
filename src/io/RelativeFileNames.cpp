/*
 * Chooses how a file name is stored when a scene or mesh is saved, and which name to open when it
 * is loaded again. Both choices depend on which files exist at the time of the call.
 */
#include "io/RelativeFileNames.h"

#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/SAttributeReadWriteOptions.h"

namespace kel::io
{

path fileNameForWriting(const IFileSystem& fileSystem, const path& name, const SAttributeReadWriteOptions* options)
{
    if (!options || !(options->Flags & ATTRIBUTE_READ_WRITE_RELATIVE_FILE_NAMES) || !options->Filename || name.empty())
        return name;
    // Opening the name is the existence test: createReadFile looks only at the disk, so archive
    // entries fail it.
    if (!adopt(createReadFile(name)))
        return name;
    return fileSystem.getRelativePath(fileSystem.getAbsolutePath(name), path(options->Filename));
}

path fileNameForReading(const IFileSystem& fileSystem, const path& name, const path& directory)
{
    if (name.empty() || name == "0" || directory.empty() || name[0] == '/' || name[0] == '\\')
        return name;
    path candidate = directory;
    if (candidate.lastChar() != '/' && candidate.lastChar() != '\\')
        candidate.append('/');
    candidate.append(name);
    return fileSystem.fileExists(candidate) ? candidate : name;
}

} // namespace kel::io
