/*
 * The constructor fixes the encoding and float width, and the writing calls then append to the
 * body: tokens and counts to a byte buffer for binary, characters to a string for text. They
 * return the writer, so a file is described as one chain in file order. bytes() puts the
 * 16-character header (and a newline for text) before the body of the chosen encoding. Nothing
 * here checks that braces balance or that counts written as data are right; that is the caller's
 * part.
 */
#pragma once

// Writes .x files for the tests in either encoding from one description: words, braces, number runs with the
// separators a text file puts after them, and strings.
#include "ByteBuilder.h"

#include <bit>
#include <string>
#include <vector>

namespace kel::test
{

class XWriter
{
public:
    explicit XWriter(bool binary, bool doubles = false) : binary_(binary), doubles_(doubles)
    {
        header_ = std::string("xof 0303") + (binary ? "bin " : "txt ") + (doubles ? "0064" : "0032");
        if (!binary)
            header_ += "\n";
    }

    XWriter& word(const std::string& name)
    {
        if (binary_)
            bytes_.u16le(1).u32le(u32(name.size())).text(name);
        else
            text_ += name + " ";
        return *this;
    }
    XWriter& open() { return token(10, "{\n"); }
    XWriter& close() { return token(11, "}\n"); }
    /// A reference to a named object, "{ name }".
    XWriter& reference(const std::string& name) { return open().word(name).close(); }
    // The tail separates this run from the next in text. A binary list carries its count instead
    // and drops the tail: ints({1, 2}, ";;") gives "1,2;;" in one and code 6, count 2, 1, 2 in the
    // other.
    XWriter& ints(const std::vector<u32>& values, const std::string& tail = ";")
    {
        if (binary_)
        {
            bytes_.u16le(6).u32le(u32(values.size()));
            for (u32 value : values)
                bytes_.u32le(value);
        }
        else
            text_ += join(values) + tail + "\n";
        return *this;
    }
    XWriter& floats(const std::vector<f32>& values, const std::string& tail = ";")
    {
        if (binary_)
        {
            bytes_.u16le(7).u32le(u32(values.size()));
            for (f32 value : values)
                if (doubles_)
                {
                    // The low word goes first, so both form one little-endian 64-bit value: 1.5 is
                    // written as 0, then 0x3FF80000. The count before the list still counts
                    // values, not words.
                    const u64 bits = std::bit_cast<u64>(f64(value));
                    bytes_.u32le(u32(bits)).u32le(u32(bits >> 32));
                }
                else
                    bytes_.u32le(std::bit_cast<u32>(value));
        }
        else
            text_ += join(values) + tail + "\n";
        return *this;
    }
    XWriter& string(const std::string& value)
    {
        // In binary, code 20 stands where text has the ';' after the closing quote.
        if (binary_)
            bytes_.u16le(2).u32le(u32(value.size())).text(value).u16le(20);
        else
            text_ += "\"" + value + "\";\n";
        return *this;
    }
    /// Text written as it stands (text files only).
    XWriter& raw(const std::string& text)
    {
        text_ += text;
        return *this;
    }

    std::vector<u8> bytes() const
    {
        std::vector<u8> all(header_.begin(), header_.end());
        if (binary_)
            all.insert(all.end(), bytes_.bytes().begin(), bytes_.bytes().end());
        else
            all.insert(all.end(), text_.begin(), text_.end());
        return all;
    }

private:
    XWriter& token(u16 code, const std::string& text)
    {
        if (binary_)
            bytes_.u16le(code);
        else
            text_ += text;
        return *this;
    }
    template <class T>
    static std::string join(const std::vector<T>& values)
    {
        std::string out;
        for (size_t i = 0; i < values.size(); ++i)
        {
            if (i)
                out += ",";
            if constexpr (std::is_floating_point_v<T>)
            {
                c8 buffer[64];
                // Nine significant digits are enough to read a finite f32 back exactly.
                std::snprintf(buffer, sizeof buffer, "%.9g", f64(values[i]));
                out += buffer;
            }
            else
                out += std::to_string(values[i]);
        }
        return out;
    }

    bool binary_, doubles_;
    std::string header_, text_;
    ByteBuilder bytes_;
};

} // namespace kel::test
