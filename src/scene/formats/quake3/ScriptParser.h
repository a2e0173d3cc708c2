#pragma once

// The one tokenizer and block parser of the three Quake 3 texts: shader scripts, the entity text of a level
// and configuration files. Each text becomes items, an item being a list of brace blocks of name and content
// pairs (`SGroupList`).

#include "kel/core/array.h"
#include "kel/scene/quake3/SShader.h"

#include <functional>
#include <string_view>

namespace kel::scene::quake3
{

class CShaderTable;

/// What `CScriptTokenizer::nextToken` read.
enum ETokenKind : u32
{
    /// The end of the text, a zero byte, or a text that ends inside a quoted string or a comment.
    TOKEN_END = 1,
    TOKEN_OPEN_BLOCK = 2,
    TOKEN_CLOSE_BLOCK = 3,
    /// The text between two double quotes, line feeds included; there is no escape character.
    TOKEN_QUOTED = 4,
    TOKEN_WORD = 5,
    TOKEN_NEWLINE = 6,
    /// "//" and the rest of its line, line feed included.
    TOKEN_COMMENT = 7,
    /// A "/" before white space.
    TOKEN_SLASH = 8,
};

/// Splits a script text into tokens. The text is borrowed: it must outlive the tokenizer.
class CScriptTokenizer
{
public:
    explicit CScriptTokenizer(std::string_view text) : text_(text) {}

    /// Reads the next token; its text is `token()` afterwards.
    ETokenKind nextToken();
    const core::stringc& token() const { return token_; }

private:
    ETokenKind readWord(c8 first);

    std::string_view text_;
    u32 position_ = 0;
    core::stringc token_;
};

/// Receives each finished item of `parseScript` with the token that ended it: `TOKEN_CLOSE_BLOCK` for the
/// brace that closed the item's outer block, `TOKEN_END` once at the end of the text for what is left.
using ScriptItemHandler = std::function<void(const RefPtr<SGroupList>& item, ETokenKind endedBy)>;

/// Parses a whole text into items and hands each to `handler`, which keeps those it wants by holding a
/// reference. Never fails: any bytes become words and open blocks stay open until the end.
void parseScript(std::string_view text, const ScriptItemHandler& handler);

/// Stores the shaders of a script text in `table`: every closed item whose group 0 names it.
void parseShaderScript(std::string_view text, CShaderTable& table);

/// Appends the entities of a level's entity text to `entities`: every closed item of exactly one block,
/// named by the content of its "classname" line (empty without one).
void parseEntityText(std::string_view text, core::array<SShader>& entities);

/// Appends the blocks of a configuration text to `entities`: every closed item whose group 0 names it, and a
/// single block left open at the end under the name "configuration".
void parseConfigurationText(std::string_view text, core::array<SShader>& entities);

} // namespace kel::scene::quake3
