// Feeds untrusted bytes to the number parsers, the text scanner and the byte cursor, and checks what their
// interfaces promise: nothing is read past the end, positions only move forward, line counts match the line
// ends passed, and a failed byte cursor stays failed and at the end.
#include "kel/core/ByteReader.h"
#include "kel/core/TextScanner.h"
#include "kel/core/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace kel;
using namespace kel::core;

namespace
{

// Every check goes through require, which aborts in any build type, so the fuzzer sees a broken
// promise as a crash. One input plays several parts: it is the text for the number parsers and the
// scanner, the data for the byte cursor, and the script that chooses which operations run.
// checkScanner and checkReader note the position before each operation and compare it afterwards
// with what that operation may do. checkReader also calls itself on sub-readers, which draw their
// commands from the same script.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isWithin(std::string_view part, std::string_view whole)
{
    // An empty view passes whatever it points to, since it may hold a null pointer and there is
    // nothing in it to read.
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void checkNumbers(std::string_view text)
{
    f32 value = 0;
    const size_t used = parseFloat(text, value);
    require(used <= text.size());

    // The pointer overload needs a terminating zero, which the fuzzer's bytes do not have, so it
    // gets a copy.
    const std::string terminated(text);
    f32 fromPointer = 0;
    const c8* end = parseFloat(terminated.c_str(), fromPointer);
    require(end >= terminated.c_str() && end <= terminated.c_str() + terminated.size());

    u32 unsignedValue = 0;
    const size_t digits = parseUnsigned(text, unsignedValue);
    // Has to come before the next two checks, which use digits to index the text. Together they
    // demand exactly the leading run of digits: 2 for "12a", 0 for "a12".
    require(digits <= text.size());
    require(std::all_of(text.begin(), text.begin() + digits, TextScanner::isDigit));
    require(digits == text.size() || !TextScanner::isDigit(text[digits]));

    s32 intValue = 0;
    const size_t intUsed = parseInt(text, intValue);
    require(intUsed <= text.size());
    // A number must end in a digit, so a lone "-" has to give 0 characters and the value 0, while
    // "-5" gives 2.
    require(intUsed == 0 ? intValue == 0 : TextScanner::isDigit(text[intUsed - 1]));

    // The formatter stays inside any buffer, and the parser reads back all of what it writes.
    const u32 decimals = text.empty() ? 3 : u8(text[0]) % 64;
    c8 small[24];
    // At most 23, so at least one byte of the array lies beyond the size the formatter is told. A
    // text of 30 bytes gives 6, and one of 24 gives 0.
    const u32 size = u32(text.size() % sizeof small);
    std::memset(small, 'x', sizeof small);
    const u32 length = formatFixed(value, small, size, decimals);
    // With size 0 nothing may be written, not even the terminator. With size 6 the length is at
    // most 5 and the zero follows it.
    require(size == 0 ? length == 0 : length < size && small[length] == 0 && std::strlen(small) == length);
    // Bytes from size onward must still hold the fill character, which shows a write past the
    // stated size even though it stays inside the array.
    require(
        std::all_of(small + std::min(size, u32(sizeof small)), small + sizeof small, [](c8 c) { return c == 'x'; }));

    // Room for the longest result: a sign, 39 digits for the largest f32, a point and 63 decimals
    // come to 104 characters.
    c8 full[400];
    const u32 fullLength = formatFixed(value, full, sizeof full, decimals);
    require(fullLength < sizeof full && std::strlen(full) == fullLength);
    f32 back = 0;
    // Infinities and NaN are left out. For finite values only the consumed length is checked, not
    // that the value comes back equal.
    if (std::isfinite(value))
        require(parseFloat(std::string_view(full, fullLength), back) == fullLength);
}

// Line ends before each position, counted as the scanner counts them: "\n", "\r\n" and a lone "\r".
std::vector<u32> lineEndsBefore(std::string_view text)
{
    std::vector<u32> counts(text.size() + 1, 0);
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool ends = text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        // In "a\r\nb" the counts are 0, 0, 0, 1, 1: the "\r" adds nothing because "\n" follows, so
        // a position between the two is still on the old line.
        counts[i + 1] = counts[i] + (ends ? 1 : 0);
    }
    return counts;
}

void checkScanner(std::string_view text)
{
    const std::vector<u32> lineEnds = lineEndsBefore(text);
    const auto isWord = [&](std::string_view word)
    { return isWithin(word, text) && std::none_of(word.begin(), word.end(), TextScanner::isSpace); };
    TextScanner scanner(text);
    // A second cursor over the same bytes. Each step takes at least one of them, so the loop ends
    // after at most text.size() steps.
    ByteReader operations(text.data(), text.size());
    for (size_t step = 0; step < 4 * text.size() + 16 && !operations.atEnd(); ++step)
    {
        const size_t before = scanner.position();
        switch (operations.byte() % 14)
        {
        case 0:
            require(isWord(scanner.word()));
            break;
        case 1:
            require(isWord(scanner.wordInLine()));
            break;
        case 2:
        {
            const std::string_view line = scanner.line();
            require(isWithin(line, text) && std::none_of(line.begin(), line.end(), TextScanner::isLineEnd));
            break;
        }
        case 3:
            scanner.floatValue();
            break;
        case 4:
        {
            bool found = true;
            const f32 value = scanner.floatInLine(&found);
            // A missing number must come back as zero, but a zero that was found is fine too.
            require(found || value == 0);
            break;
        }
        case 5:
            scanner.intValue();
            break;
        case 6:
            scanner.unsignedValue();
            break;
        case 7:
            scanner.skipBlanks();
            break;
        case 8:
            scanner.skipSpace();
            break;
        case 9:
            scanner.skipLine();
            break;
        case 10:
        {
            // Up to three characters from the scanner's own position. If there are none,
            // find_first_of finds nothing and only the isWithin check has force.
            const std::string_view stops = scanner.rest().substr(0, operations.byte() % 4);
            const std::string_view taken = scanner.until(stops);
            require(isWithin(taken, text) && taken.find_first_of(stops) == std::string_view::npos);
            break;
        }
        case 11:
        {
            // The added 1 allows an offset at the very end, which gives an empty source, and
            // prevents a remainder by zero for empty text.
            const std::string_view source = text.substr(operations.byte() % (text.size() + 1));
            const std::string_view wanted = source.substr(0, operations.byte() % 3);
            // Worked out before accept, which may move the scanner. An empty wanted text counts as
            // a match.
            const bool startsWith = scanner.rest().starts_with(wanted);
            require(scanner.accept(wanted) == startsWith);
            break;
        }
        case 12:
            require(scanner.peek() == (scanner.atEnd() ? 0 : scanner.rest()[0]));
            break;
        default:
            scanner.next();
            break;
        }
        require(scanner.position() >= before && scanner.position() <= text.size());
        require(scanner.lineNumber() == 1 + lineEnds[scanner.position()]);
        // An operation that moved nothing is followed by one step forward, so the run does not
        // stay stuck at one place. The next round checks the line number after it.
        if (scanner.position() == before)
            scanner.next();
    }
}

// Drives `reader` with up to `steps` commands read from `script`; sub-readers get the same treatment, a few
// levels deep.
void checkReader(ByteReader& reader, ByteReader& script, int depth, size_t steps)
{
    for (; steps > 0 && !script.atEnd(); --steps)
    {
        const bool wasOk = reader.ok();
        const size_t before = reader.position();
        const u8 command = script.byte() % 16;
        const size_t count = script.byte();
        // How far a successful command moves the cursor, and whether its result was zero or empty.
        size_t width = count;
        bool gaveZero = true;
        switch (command)
        {
        case 0:
            width = 1;
            gaveZero = reader.byte() == 0;
            break;
        case 1:
            width = 2;
            gaveZero = reader.u16le() == 0;
            break;
        case 2:
            width = 2;
            gaveZero = reader.s16be() == 0;
            break;
        case 3:
            width = 4;
            gaveZero = reader.u32le() == 0;
            break;
        case 4:
            width = 4;
            gaveZero = reader.u32be() == 0;
            break;
        case 5:
            width = 8;
            gaveZero = reader.u64le() == 0;
            break;
        case 6:
            width = 8;
            gaveZero = reader.f64be() == 0;
            break;
        case 7:
            gaveZero = reader.span(count).empty();
            break;
        case 8:
            reader.skip(count);
            break;
        case 9:
        {
            const stringc text = reader.fixedString(count);
            // The text may be shorter than the field, but the cursor still moves by the full
            // count, so width is left alone.
            require(text.size() <= count && std::strlen(text.chars()) == text.size());
            gaveZero = text.empty();
            break;
        }
        case 10:
        {
            const stringc text = reader.zeroTerminated();
            // The terminating zero is consumed too, so "abc" moves the cursor by 4.
            width = text.size() + 1;
            if (reader.ok())
                require(reader.bytes()[before + text.size()] == 0 && std::strlen(text.chars()) == text.size());
            gaveZero = text.empty();
            break;
        }
        case 11:
        {
            const u64 records = script.u16le();
            const bool holds = reader.holds(records, count);
            // At most 65535 * 255 = 16,711,425, so the product cannot overflow here.
            require(holds == (reader.ok() && (count == 0 || records * count <= reader.remaining())));
            width = 0;
            break;
        }
        case 12:
        {
            const size_t target = script.u16le();
            require(reader.seek(target) == (wasOk && target <= reader.size()));
            // A seek backwards wraps this unsigned difference, and adding it to before wraps back:
            // from 10 to 4, the sum is 4 again.
            width = target - before;
            break;
        }
        case 13:
        {
            ByteReader part = reader.sub(count);
            require(!part.ok() || part.size() == count);
            if (depth < 4)
                checkReader(part, script, depth + 1, count % 8);
            break;
        }
        case 14:
        {
            const size_t offset = script.u16le();
            ByteReader part = reader.at(offset, count);
            // Subtracting from the size, once offset is known to fit, avoids the overflow that
            // offset + count could have. The parent's cursor must stay put, hence the zero width
            // below.
            require(part.ok() == (wasOk && offset <= reader.size() && count <= reader.size() - offset));
            if (depth < 4)
                checkReader(part, script, depth + 1, count % 8);
            width = 0;
            break;
        }
        default:
        {
            // count comes from one byte, so 255 is the most that read can be asked for.
            u8 target[255];
            reader.read(target, count);
            break;
        }
        }
        require(reader.position() <= reader.size() && reader.remaining() == reader.size() - reader.position());
        // A reader that had failed before the command must still be failed, and whatever it
        // returned must be zero or empty.
        if (!wasOk)
            require(!reader.ok() && gaveZero);
        // Success means moving by exactly width; failure must leave the cursor at the end, not
        // part of the way.
        if (reader.ok())
            require(reader.position() == before + width);
        else
            require(reader.atEnd());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const c8*>(data), size);
    checkNumbers(text);
    checkScanner(text);

    ByteReader reader(data, size);
    // Separate cursors over the same bytes, so a failed or moved reader does not disturb the
    // commands.
    ByteReader script(data, size);
    checkReader(reader, script, 0, size);
    return 0;
}
