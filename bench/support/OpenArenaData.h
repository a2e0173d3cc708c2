#pragma once

#include "kel/io/IFileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace kel::bench
{

/// The folder of the OpenArena archives named by KEL_OPENARENA_DATA, when it holds pak1-maps.pk3. The
/// benchmarks that measure real levels skip or fall back without it.
inline std::optional<std::filesystem::path> openArenaFolder()
{
    const char* named = std::getenv("KEL_OPENARENA_DATA");
    if (!named || !std::filesystem::exists(std::filesystem::path(named) / "pak1-maps.pk3"))
        return std::nullopt;
    return std::filesystem::path(named);
}

/// The archives of the 0.8.1 release, in the order the game mounts them.
inline constexpr const char* OpenArenaArchives[] = {
    "pak0.pk3",          "pak1-maps.pk3", "pak2-players.pk3", "pak2-players-mature.pk3",
    "pak4-textures.pk3", "pak5-TA.pk3",   "pak6-misc.pk3"};

/// Mounts the archives of `folder` with their paths, as the game does.
inline void mountOpenArena(io::IFileSystem& fileSystem, const std::filesystem::path& folder)
{
    for (const char* archive : OpenArenaArchives)
        fileSystem.addArchive((folder / archive).string().c_str(), true, false);
}

} // namespace kel::bench
