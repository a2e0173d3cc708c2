#pragma once

#include "core/LoadBoundary.h"
#include "kel/core/types.h"

#include <utility>
#include <vector>

namespace kel::core
{

/// What an object lets go of while one of its runs is in progress (a draw whose calls out to the application may
/// change the object), kept until the outermost of the nested runs returns, so that the run reads nothing freed.
template <class T>
class KeptDuringRun
{
public:
    /// True while a run is in progress.
    bool running() const { return depth_ != 0; }
    /// Keeps `value` until the outermost run returns. Memory that runs out leaves `value` as it was.
    void keep(T&& value) { kept_.push_back(std::move(value)); }
    /// Starts a run, which ends as the returned guard goes.
    [[nodiscard]] auto run()
    {
        ++depth_;
        return OnScopeExit(
            [this]
            {
                if (--depth_ == 0)
                    kept_.clear();
            });
    }

private:
    u32 depth_ = 0;
    std::vector<T> kept_;
};

} // namespace kel::core
