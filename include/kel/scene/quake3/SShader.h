#pragma once

#include "kel/core/IReferenceCounted.h"
#include "kel/core/RefPtr.h"
#include "kel/core/array.h"
#include "kel/core/string.h"

#include <string_view>

namespace kel::scene::quake3
{

/// One line of a script block: its first word and the rest of the line joined by single spaces, both in
/// lower case.
struct SKeyValue
{
    core::stringc name;
    core::stringc content;
};

/// One brace block of a script item, its lines in text order.
struct SKeyValueGroup
{
    core::array<SKeyValue> pairs;

    /// The content of the first line named exactly `key`; the empty text when there is none.
    const core::stringc& getContent(std::string_view key) const
    {
        static const core::stringc none;
        for (const SKeyValue& pair : pairs)
            if (pair.name == key)
                return pair.content;
        return none;
    }
    /// Whether a line is named exactly `key`.
    bool hasKey(std::string_view key) const
    {
        for (const SKeyValue& pair : pairs)
            if (pair.name == key)
                return true;
        return false;
    }
};

/// One item of a script. Group 0 holds the lines before the item's first opening brace (a shader's name),
/// groups 1, 2, ... the brace blocks in the order of their opening braces: for a shader the outer block and
/// then one block per stage, for an entity its keys.
struct SGroupList : public IReferenceCounted
{
    core::array<SKeyValueGroup> groups;
};

/// A stored script item: a shader, an entity or a configuration block. Copies share the group list, which
/// lives as long as any of them.
struct SShader
{
    /// The index the item received in the list it was stored in.
    s32 id = 0;
    RefPtr<const SGroupList> groups;
    core::stringc name;

    /// The group at `index`, or null when the item has no such group.
    const SKeyValueGroup* getGroup(u32 index) const
    {
        return groups && index < groups->groups.size() ? &groups->groups[index] : nullptr;
    }
    /// The number of groups, 0 without a list.
    u32 getGroupCount() const { return groups ? groups->groups.size() : 0; }
};

} // namespace kel::scene::quake3
