#pragma once

#include "ByteBuilder.h"

#include <string>
#include <utility>
#include <vector>

namespace kel::test
{

/// A PAK as its table gives it: the header, each member's bytes, then the directory of 64-byte records
/// (a 56-byte name, the data position and the size). `directoryExtra` is added to the directory length.
inline std::vector<u8> makePak(const std::vector<std::pair<std::string, std::string>>& members, s32 directoryExtra = 0)
{
    ByteBuilder pak;
    pak.text("PACK").u32le(0).u32le(0);
    std::vector<u32> positions;
    for (const auto& member : members)
    {
        positions.push_back(u32(pak.size()));
        pak.text(member.second);
    }
    const u32 directory = u32(pak.size());
    for (size_t i = 0; i < members.size(); ++i)
        pak.field(members[i].first, 56).u32le(positions[i]).u32le(u32(members[i].second.size()));
    return pak.patch32(4, directory).patch32(8, u32(s32(members.size() * 64) + directoryExtra)).bytes();
}

} // namespace kel::test
