#pragma once

#include "ByteBuilder.h"
#include "kel/core/vector3d.h"

#include <bit>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace kel::test
{

// Writes a B3D file chunk by chunk; `end` closes the innermost open chunk and fills in its size.
class B3dWriter
{
public:
    B3dWriter& begin(std::string_view name)
    {
        b_.text(name);
        open_.push_back(b_.size());
        b_.u32le(0);
        return *this;
    }
    B3dWriter& end()
    {
        b_.patch32(open_.back(), u32(b_.size() - open_.back() - 4));
        open_.pop_back();
        return *this;
    }
    B3dWriter& i(s32 value)
    {
        b_.u32le(u32(value));
        return *this;
    }
    B3dWriter& f(std::initializer_list<f32> values)
    {
        for (f32 value : values)
            b_.u32le(std::bit_cast<u32>(value));
        return *this;
    }
    B3dWriter& str(std::string_view text)
    {
        b_.text(text).u8le(0);
        return *this;
    }
    // A node's name and transform: position, scale 1 and a rotation (w, x, y, z).
    B3dWriter& node(std::string_view name, const core::vector3df& position,
                    std::initializer_list<f32> rotation = {1, 0, 0, 0})
    {
        begin("NODE").str(name).f({position.X, position.Y, position.Z, 1, 1, 1}).f(rotation);
        return *this;
    }
    // A vertex chunk of positions with the normal (0, 0, 1), or without normals.
    B3dWriter& vertices(const std::vector<core::vector3df>& positions, bool normals = true)
    {
        begin("VRTS").i(normals ? 1 : 0).i(0).i(0);
        for (const core::vector3df& p : positions)
        {
            f({p.X, p.Y, p.Z});
            if (normals)
                f({0, 0, 1});
        }
        return end();
    }
    B3dWriter& triangles(s32 brush, const std::vector<s32>& corners)
    {
        begin("TRIS").i(brush);
        for (s32 corner : corners)
            i(corner);
        return end();
    }
    B3dWriter& bone(const std::vector<std::pair<s32, f32>>& weights)
    {
        begin("BONE");
        for (const auto& [vertex, weight] : weights)
            i(vertex).f({weight});
        return end();
    }
    // A brush without textures.
    B3dWriter& brush(std::initializer_list<f32> colour, s32 effects = 0)
    {
        str("brush").f(colour).f({0}).i(1).i(effects);
        return *this;
    }

    std::vector<u8> bytes() const { return b_.bytes(); }

private:
    ByteBuilder b_;
    std::vector<size_t> open_;
};

} // namespace kel::test
