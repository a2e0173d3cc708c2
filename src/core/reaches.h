#pragma once

#include <unordered_set>
#include <vector>

namespace kel::core
{

/// True when `target` is `from` or one of its parts at any depth, where `forEachPart(node, visit)` calls
/// `visit` with each direct part of `node`. Each node is looked at once, however many holders share it, so a
/// structure that already contains itself ends too. For refusing what would make a structure contain itself.
template <class T, class ForEachPart>
bool reaches(const T* from, const T* target, ForEachPart forEachPart)
{
    std::vector<const T*> pending{from};
    std::unordered_set<const T*> seen;
    while (!pending.empty())
    {
        const T* current = pending.back();
        pending.pop_back();
        if (current == target)
            return true;
        if (!current || !seen.insert(current).second)
            continue;
        forEachPart(*current, [&pending](const T* part) { pending.push_back(part); });
    }
    return false;
}

} // namespace kel::core
