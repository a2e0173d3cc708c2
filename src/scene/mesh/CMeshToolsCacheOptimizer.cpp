#include "scene/mesh/CMeshTools.h"

#include "kel/core/Logging.h"
#include "scene/mesh/MeshRebuild.h"
#include "scene/mesh/VertexGrid.h"

#include <cmath>
#include <queue>
#include <vector>

namespace kel::scene
{

namespace
{
constexpr u32 CacheSize = 32;

// The two terms of a vertex's score, tabulated: the cache term by cache position, the valence term by the
// number of triangles still to be emitted that use the vertex.
struct ScoreTables
{
    f32 cache[CacheSize];
    std::vector<f32> valence;

    explicit ScoreTables(u32 maxActive)
    {
        for (u32 p = 0; p < CacheSize; ++p)
            cache[p] = p < 3 ? 0.75f : std::pow(1.0f - f32(p - 3) * 0.034482758f, 1.5f);
        valence.resize(maxActive + 1);
        for (u32 n = 1; n <= maxActive; ++n)
            valence[n] = 2.0f * std::pow(f32(n), -0.5f);
    }

    f32 score(s32 cachePosition, u32 active) const
    {
        if (active == 0)
            return -1.0f;
        return (cachePosition < 0 ? 0.0f : cache[cachePosition]) + valence[active];
    }
};

// The order of the triangles and the first use of their vertices: a greedy walk that simulates a small
// least-recently-used cache of transformed vertices. Triangles that name a vertex past the end are left out.
class CacheOrder
{
public:
    template <class Index>
    CacheOrder(std::span<const Index> indices, u32 vertexCount)
        : triangleCount_(u32(indices.size() / 3)),
          corners_(size_t(triangleCount_) * 3),
          triangleScore_(triangleCount_, 0.0f),
          emitted_(triangleCount_, true),
          active_(vertexCount, 0),
          listStart_(size_t(vertexCount) + 1, 0),
          listSize_(vertexCount, 0),
          vertexScore_(vertexCount, 0.0f)
    {
        forEachTriangle(indices, vertexCount,
                        [&](u32 t, u32 a, u32 b, u32 c)
                        {
                            corners_[3 * t] = a;
                            corners_[3 * t + 1] = b;
                            corners_[3 * t + 2] = c;
                            emitted_[t] = false;
                            for (u32 v : {a, b, c})
                                ++active_[v];
                        });
        // Each vertex's list of triangles, in registration order, in one array.
        for (u32 v = 0; v < vertexCount; ++v)
            listStart_[v + 1] = listStart_[v] + active_[v];
        lists_.resize(listStart_[vertexCount]);
        for (u32 t = 0; t < triangleCount_; ++t)
            if (!emitted_[t])
                for (u32 k = 0; k < 3; ++k)
                {
                    const u32 v = corners_[3 * t + k];
                    lists_[listStart_[v] + listSize_[v]++] = t;
                }
        u32 maxActive = 0;
        for (u32 count : active_)
            maxActive = std::max(maxActive, count);
        tables_.emplace(maxActive);
        for (u32 v = 0; v < vertexCount; ++v)
            vertexScore_[v] = tables_->score(-1, active_[v]);
        for (u32 t = 0; t < triangleCount_; ++t)
            if (!emitted_[t])
            {
                rescore(t);
                best_.push({triangleScore_[t], t});
            }
        std::fill(std::begin(cache_), std::end(cache_), -1);
    }

    /// Calls `emit(vertex)` for the three corners of each triangle in the order of the walk.
    template <class Emit>
    void walk(Emit emit)
    {
        u32 current = 0;
        while (triangleCount_ > 0)
        {
            if (emitted_[current])
            {
                const std::optional<u32> next = bestRemaining();
                if (!next)
                    return;
                current = *next;
            }
            const u32* corners = &corners_[3 * current];
            for (u32 k = 0; k < 3; ++k)
                emit(corners[k]);
            emitted_[current] = true;
            for (u32 k = 0; k < 3; ++k)
            {
                const u32 v = corners[k];
                --active_[v];
                u32* list = &lists_[listStart_[v]];
                u32* end = list + listSize_[v];
                u32* found = std::find(list, end, current);
                if (found != end)
                {
                    std::copy(found + 1, end, found);
                    --listSize_[v];
                }
            }
            addToCache(corners[0]);
            addToCache(corners[1]);
            addToCache(corners[2]);
            current = rescoreCache();
        }
    }

private:
    struct Candidate
    {
        f32 score;
        u32 triangle;
        // The highest score first, and among equal scores the lowest number.
        bool operator<(const Candidate& other) const
        {
            return score < other.score || (score == other.score && triangle > other.triangle);
        }
    };

    void rescore(u32 t)
    {
        triangleScore_[t] =
            vertexScore_[corners_[3 * t]] + vertexScore_[corners_[3 * t + 1]] + vertexScore_[corners_[3 * t + 2]];
    }

    // The remaining triangle of the highest stored score, the lowest number among equals; only a score above
    // 0 qualifies. Entries whose triangle has gone or whose score has changed since are stale.
    std::optional<u32> bestRemaining()
    {
        while (!best_.empty())
        {
            const Candidate top = best_.top();
            if (emitted_[top.triangle] || !(top.score == triangleScore_[top.triangle]))
            {
                best_.pop();
                continue;
            }
            if (top.score > 0.0f)
                return top.triangle;
            return std::nullopt;
        }
        return std::nullopt;
    }

    // Moves the vertex to the front, pushing the last one out when it was not in the cache. A vertex that
    // leaves keeps its score until it comes back.
    void addToCache(u32 vertex)
    {
        u32 from = CacheSize - 1;
        for (u32 i = 0; i < CacheSize; ++i)
            if (cache_[i] == s32(vertex))
            {
                from = i;
                break;
            }
        for (u32 i = from; i > 0; --i)
            cache_[i] = cache_[i - 1];
        cache_[0] = s32(vertex);
    }

    // Rescores the cached vertices and their remaining triangles; the best of those triangles (0 when none
    // scores above 0) is the next one to emit.
    u32 rescoreCache()
    {
        for (u32 k = 0; k < CacheSize && cache_[k] >= 0; ++k)
        {
            const u32 v = u32(cache_[k]);
            vertexScore_[v] = tables_->score(s32(k), active_[v]);
        }
        u32 best = 0;
        f32 bestScore = 0.0f;
        for (u32 k = 0; k < CacheSize && cache_[k] >= 0; ++k)
        {
            const u32 v = u32(cache_[k]);
            for (u32 i = 0; i < listSize_[v]; ++i)
            {
                const u32 t = lists_[listStart_[v] + i];
                const f32 old = triangleScore_[t];
                rescore(t);
                if (!(triangleScore_[t] == old))
                    best_.push({triangleScore_[t], t});
                if (triangleScore_[t] > bestScore)
                {
                    bestScore = triangleScore_[t];
                    best = t;
                }
            }
        }
        return best;
    }

    u32 triangleCount_;
    std::vector<u32> corners_;
    std::vector<f32> triangleScore_;
    std::vector<bool> emitted_;
    std::vector<u32> active_;
    std::vector<u32> listStart_;
    std::vector<u32> listSize_;
    std::vector<u32> lists_;
    std::vector<f32> vertexScore_;
    std::optional<ScoreTables> tables_;
    std::priority_queue<Candidate> best_;
    s32 cache_[CacheSize];
};
} // namespace

IMesh* CMeshTools::createVertexCacheOptimizedMesh(IMesh* mesh) const
{
    if (!mesh)
        return nullptr;
    const u32 bufferCount = mesh->getMeshBufferCount();
    for (u32 b = 0; b < bufferCount; ++b)
        if (const IMeshBuffer* source = mesh->getMeshBuffer(b); source && source->getIndexType() == video::INDEX_32_BIT)
        {
            Logging::log("Cannot optimize a mesh with 32bit indices", LOG_ERROR);
            return nullptr;
        }
    RefPtr<CMesh> result = rebuild<SameLayout>(
        mesh, true,
        [](auto vertices, auto indices, auto& records, auto& numbers)
        {
            using Vertex = std::remove_const_t<typename decltype(vertices)::element_type>;
            records.reallocate(u32(vertices.size()));
            numbers.reallocate(u32(indices.size()));
            VertexMap<Vertex> map(records, u32(vertices.size()));
            CacheOrder order(std::span<const typename decltype(indices)::value_type>(indices), u32(vertices.size()));
            order.walk([&](u32 corner) { numbers.push_back(map.numberOf(vertices[corner])); });
        });
    return result.release();
}

} // namespace kel::scene
