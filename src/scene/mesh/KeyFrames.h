#pragma once

#include "kel/scene/ISkinnedMesh.h"

namespace kel::scene
{

/// The three key channels of a joint as one template: each key type names its value and how two values are
/// compared, interpolated and blended.
template <class Key>
struct KeyChannel;

template <>
struct KeyChannel<SPositionKeyframe>
{
    using Value = core::vector3df;
    static Value& value(SPositionKeyframe& key) { return key.position; }
    static const Value& value(const SPositionKeyframe& key) { return key.position; }
    static bool same(const Value& a, const Value& b) { return a.equals(b); }
    /// a + (b − a) · (1 / (d1 + d2)) · d1, the order the engine has always used.
    static Value between(const Value& a, const Value& b, f32 d1, f32 d2)
    {
        return a + (b - a) * (1.0f / (d1 + d2)) * d1;
    }
    static Value blend(const Value& from, const Value& to, f32 t) { return from * (1.0f - t) + to * t; }
};

template <>
struct KeyChannel<SScaleKeyframe> : KeyChannel<SPositionKeyframe>
{
    static Value& value(SScaleKeyframe& key) { return key.scale; }
    static const Value& value(const SScaleKeyframe& key) { return key.scale; }
};

template <>
struct KeyChannel<SRotationKeyframe>
{
    using Value = core::quaternion;
    static Value& value(SRotationKeyframe& key) { return key.rotation; }
    static const Value& value(const SRotationKeyframe& key) { return key.rotation; }
    /// Rotations count as equal only when every component is.
    static bool same(const Value& a, const Value& b) { return a == b; }
    static Value between(const Value& a, const Value& b, f32 d1, f32 d2) { return Value::slerp(a, b, d1 / (d1 + d2)); }
    static Value blend(const Value& from, const Value& to, f32 t) { return Value::slerp(from, to, t); }
};

/// Samples `keys` at `frame` into `value`, starting from the key found last (`hint`) so that playback in
/// increasing frame order takes constant time. A frame past the last key, or no keys, leaves `value` and
/// `hint` as they are.
template <class Key>
void sampleKeys(const core::array<Key>& keys, f32 frame, EInterpolationMode mode, s32& hint,
                typename KeyChannel<Key>::Value& value)
{
    using Channel = KeyChannel<Key>;
    const s32 count = s32(keys.size());
    s32 found = -1;
    if (hint >= 0 && hint < count)
    {
        if (hint > 0 && frame <= keys[u32(hint)].frame && frame > keys[u32(hint - 1)].frame)
            found = hint;
        else if (hint + 1 < count && frame <= keys[u32(hint + 1)].frame && frame > keys[u32(hint)].frame)
            found = ++hint;
    }
    if (found < 0)
    {
        for (s32 i = 0; i < count && found < 0; ++i)
            if (keys[u32(i)].frame >= frame)
                found = i;
        if (found < 0)
            return;
        hint = found;
    }
    const Key& a = keys[u32(found)];
    if (mode == INTERPOLATION_CONSTANT || found == 0)
        value = Channel::value(a);
    else if (mode == INTERPOLATION_LINEAR)
    {
        const Key& b = keys[u32(found - 1)];
        value = Channel::between(Channel::value(a), Channel::value(b), frame - a.frame, b.frame - frame);
    }
}

/// Removes the middle one of three neighbouring keys with equal values, then every key that does not come
/// after its predecessor, in one pass each; the frames then increase strictly.
template <class Key>
void cleanKeys(core::array<Key>& keys)
{
    using Channel = KeyChannel<Key>;
    u32 kept = 0;
    for (u32 i = 0; i < keys.size(); ++i)
    {
        if (kept >= 2 && Channel::same(Channel::value(keys[kept - 2]), Channel::value(keys[kept - 1])) &&
            Channel::same(Channel::value(keys[kept - 1]), Channel::value(keys[i])))
            keys[kept - 1] = keys[i];
        else
            keys[kept++] = keys[i];
    }
    keys.setSize(kept);
    kept = 0;
    for (u32 i = 0; i < keys.size(); ++i)
        if (kept == 0 || !(keys[kept - 1].frame >= keys[i].frame))
            keys[kept++] = keys[i];
    keys.setSize(kept);
}

/// Makes a non-empty list start at frame 0 (when its first key lies after it) and end at `length`.
template <class Key>
void completeKeys(core::array<Key>& keys, f32 length)
{
    if (keys.empty())
        return;
    if (keys[0].frame > 0)
    {
        Key first = keys[0];
        first.frame = 0;
        keys.insert(first, 0);
    }
    if (keys.getLast().frame != length)
    {
        Key last = keys.getLast();
        last.frame = length;
        keys.push_back(last);
    }
}

} // namespace kel::scene
