#pragma once

#include "kel/core/RefPtr.h"
#include "kel/io/IFileSystem.h"
#include "kel/scene/quake3/SShader.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kel::scene::quake3
{

/// The shader table of a level: the shaders of the scripts read so far, found by name, and the script files
/// already tried. Entries never move, so a pointer handed out stays valid until `clear` or destruction.
class CShaderTable
{
public:
    /// `scriptDirectory` is where a missing shader's script is looked for; `verbose` above 0 logs each script
    /// loaded, above 1 also each lookup.
    explicit CShaderTable(io::IFileSystem* fileSystem, std::string_view scriptDirectory = "scripts", s32 verbose = 0);

    /// Appends an entry whose id is its index. A later entry of a name already held is kept but never found
    /// by name: the first one wins.
    const SShader& add(const core::stringc& name, RefPtr<const SGroupList> groups);
    /// The entry at `index`, or null past the end.
    const SShader* get(u32 index) const { return index < entries_.size() ? &entries_[index] : nullptr; }
    u32 size() const { return u32(entries_.size()); }
    /// Forgets the entries and the tried script files.
    void clear();

    /// The entry named like `name` after `normaliseShaderName`, or null. When it is missing, reads the script
    /// that should hold it once: with `fileLoad` the file `name` itself, else the script named after the
    /// name's last directory ("textures/base_wall/concrete" is in "<scripts>/base_wall.shader"). A script is
    /// tried at most once, whether it existed or not.
    const SShader* getShader(std::string_view name, bool fileLoad = false);
    /// Adds the shaders of a whole script file (read from its start).
    void parseShaderFile(io::IReadFile& file);

private:
    const SShader* find(std::string_view normalised) const;
    /// Forgets the entries from `count` on.
    void truncate(size_t count);

    struct SHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    RefPtr<io::IFileSystem> fileSystem_;
    std::string scriptDirectory_;
    s32 verbose_;
    std::deque<SShader> entries_;
    std::unordered_map<std::string, u32, SHash, std::equal_to<>> byName_;
    std::unordered_set<std::string, SHash, std::equal_to<>> triedFiles_;
};

/// The form in which shader names are compared: backslashes become slashes, ASCII capitals lower case.
core::stringc normaliseShaderName(std::string_view name);

} // namespace kel::scene::quake3
