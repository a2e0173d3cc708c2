#pragma once

#include "kel/core/TextScanner.h"

#include <string_view>

namespace kel::scene::obj
{

/// Calls `visit(line)` for every line of the text that holds more than blanks, without its leading blanks: a
/// line ends at a line feed or a carriage return, each alone.
template <class Visit>
void forEachLine(std::string_view text, Visit&& visit)
{
    size_t position = 0;
    while (position < text.size())
    {
        size_t end = position;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        std::string_view line = text.substr(position, end - position);
        while (!line.empty() && core::TextScanner::isSpace(line.front()))
            line.remove_prefix(1);
        if (!line.empty())
            visit(line);
        position = end + 1;
    }
}

} // namespace kel::scene::obj
