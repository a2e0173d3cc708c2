/*
 * Rewrites path names: makes them absolute or relative, flattens them and cuts out their parts.
 * getAbsolutePath lets realpath resolve a name that exists, links included, and otherwise joins it
 * to the working directory and hands it to flattenPath. getRelativePath makes both its names
 * absolute that way and compares them component by component.
 */
#include "PathOperations.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace kel::io::paths
{

namespace
{

bool isSeparator(c8 c) { return c == '/' || c == '\\'; }

s32 lastSeparator(const path& name) { return name.findLastOf("/\\"); }

bool endsInSeparator(const path& name) { return !name.empty() && isSeparator(name.lastChar()); }

std::vector<path> components(path text)
{
    std::vector<path> parts;
    text.replace('\\', '/');
    text.split(parts, '/');
    return parts;
}

} // namespace

bool currentDirectory(path& directory)
{
    std::vector<c8> buffer(256);
    // Tries buffers of 256, 512 and so on up to 32768 bytes. Any failure of getcwd leads to the
    // next size, and directory is left as it was when all eight fail.
    for (int attempt = 0; attempt < 8; ++attempt, buffer.resize(buffer.size() * 2))
    {
        if (getcwd(buffer.data(), buffer.size()))
        {
            directory = buffer.data();
            return true;
        }
    }
    return false;
}

path& flattenPath(path& directory, const path& root)
{
    path text = directory;
    text.replace('\\', '/');
    if (text.empty() || text.lastChar() != '/')
        text.append('/');

    // Each segment runs up to and including its '/'. Only a leading '/' stands for the root; a doubled '/'
    // adds nothing. ".." removes the last real component and is kept when there is none.
    bool rooted = false;
    // The kept segments are views into text, so text must not change until the result is built.
    std::vector<std::string_view> kept;
    const std::string_view all = text.view();
    for (size_t start = 0, stop; (stop = all.find('/', start)) != std::string_view::npos; start = stop + 1)
    {
        const std::string_view segment = all.substr(start, stop + 1 - start);
        if (segment == "/")
            rooted = rooted || start == 0;
        else if (segment == "../")
        {
            // So "a/b/../c" becomes "a/c/", while in "a/../../b" the second ".." finds nothing to
            // remove and "../b/" comes out.
            if (!kept.empty() && kept.back() != "../")
                kept.pop_back();
            else
                kept.push_back(segment);
        }
        else if (segment != "./")
            kept.push_back(segment);
    }

    // root goes in front as given, with no '/' added, so it has to end in one itself.
    path result = rooted ? root : path();
    for (const std::string_view segment : kept)
        result.append(segment);
    directory = std::move(result);
    return directory;
}

path getAbsolutePath(const path& filename)
{
    // Freed also when copying it runs out of memory.
    if (const std::unique_ptr<c8, decltype(&std::free)> resolved(realpath(filename.chars(), nullptr), &std::free);
        resolved)
    {
        path result(resolved.get());
        // realpath drops a trailing separator, so the caller's is put back; the root "/" already
        // has one.
        if (endsInSeparator(filename) && !endsInSeparator(result))
            result.append('/');
        return result;
    }
    // Not on the disk: the name is taken from the working directory, as the disk would take it.
    path joined = filename;
    path cwd;
    if (!(!filename.empty() && isSeparator(filename[0])) && currentDirectory(cwd))
        joined = cwd + "/" + filename;
    flattenPath(joined, "/");
    // flattenPath leaves a '/' at the end, which goes again unless the caller wrote one. A lone
    // "/" stays.
    if (!endsInSeparator(filename) && joined.size() > 1)
        joined.erase(joined.size() - 1);
    return joined;
}

bool flattensAsTheDiskReads(const path& filename)
{
    const std::string_view name = filename.view();
    if (name.find('\\') != std::string_view::npos)
        return false;
    for (size_t start = 0; start <= name.size();)
    {
        const size_t stop = std::min(name.find('/', start), name.size());
        const std::string_view segment = name.substr(start, stop - start);
        // The disk follows a link before it applies "..", but flattening just cancels the name in
        // front, so "link/../a" could mean two different files.
        if (segment == "." || segment == "..")
            return false;
        start = stop + 1;
    }
    return true;
}

path getDirectoryPart(const path& filename)
{
    const s32 separator = lastSeparator(filename);
    if (separator < 0)
        return ".";
    return filename.slice(0, separator);
}

path getBaseName(const path& filename, bool keepExtension)
{
    const s32 separator = lastSeparator(filename);
    const s32 length = s32(filename.size());
    s32 cut = 0;
    if (!keepExtension)
    {
        const s32 dot = filename.findLast('.');
        // A dot before the last separator belongs to a directory, so "a.b/c" gives "c". In
        // "a/b.tar.gz" the dot is at 7 and the length is 10, so cut is 3 and "b.tar" remains.
        if (dot >= 0 && dot >= separator)
            cut = length - dot;
    }
    if (separator >= 0)
        return filename.slice(separator + 1, length - separator - 1 - cut);
    if (cut > 0)
        return filename.slice(0, length - cut);
    return filename;
}

path getRelativePath(const path& filename, const path& directory)
{
    if (filename.empty() || directory.empty())
        return filename;
    const path file = getAbsolutePath(filename);
    const s32 separator = lastSeparator(file);
    const std::vector<path> from = components(getAbsolutePath(directory));
    const std::vector<path> to = components(file.slice(0, separator + 1));

    // For /a/b/c.txt seen from /a/d, the components a, d and a, b share one. The d left over
    // becomes "../" and the b becomes "b/", giving "../b/c.txt".
    size_t shared = 0;
    while (shared < from.size() && shared < to.size() && from[shared] == to[shared])
        ++shared;
    path result;
    for (size_t i = shared; i < from.size(); ++i)
        result.append("../");
    for (size_t i = shared; i < to.size(); ++i)
        result.append(to[i]).append('/');
    // The last component goes unchanged, so a name ending in '.' keeps its dot.
    result.append(file.view().substr(u32(separator + 1)));
    return result;
}

} // namespace kel::io::paths
