#pragma once

#include "kel/core/Logging.h"
#include "kel/core/SystemClock.h"
#include "scene/formats/bsp/CBSPLevelMesh.h"

namespace kel::scene
{

/// What the building steps of one level share: the decoded file and the resolved texture tables.
struct CBSPLevelMesh::SBuild
{
    const quake3::SBSPFile& file;
    /// One entry per texture record.
    std::vector<quake3::STexShader> textures;
    /// One texture per lightmap block.
    std::vector<video::ITexture*> lightmaps;
    /// For each texture record, whether memory ran out while its texture or shader was looked for.
    std::vector<bool> texturesRanOut;
    /// For each lightmap block, whether memory could not hold its texture.
    std::vector<bool> lightmapsRanOut;
};

namespace quake3
{

/// Times one loading step as the parameter `verbose` asks: above 0 the step's duration is logged at its end,
/// above 1 also its start line. Writes the parameters' start and end times.
class StepTimer
{
public:
    explicit StepTimer(SLevelParameters& parameters) : parameters_(parameters)
    {
        if (parameters_.verbose > 0)
            parameters_.startTime = start_ = s32(SystemClock::getRealTime());
    }

    template <class... Args>
    void start(std::string_view pattern, const Args&... arguments) const
    {
        if (parameters_.verbose > 1)
            Logging::logf(LOG_INFORMATION, pattern, arguments...);
    }
    /// Logs `pattern` with the elapsed milliseconds before the other arguments.
    template <class... Args>
    void finish(std::string_view pattern, const Args&... arguments) const
    {
        if (parameters_.verbose <= 0)
            return;
        parameters_.endTime = s32(SystemClock::getRealTime());
        Logging::logf(LOG_INFORMATION, pattern, parameters_.endTime - start_, arguments...);
    }

private:
    SLevelParameters& parameters_;
    s32 start_ = 0;
};

} // namespace quake3
} // namespace kel::scene
