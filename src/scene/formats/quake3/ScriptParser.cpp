/*
 * Turns the three kinds of Quake 3 text into entries through one shared loop. `parseScript` pulls
 * tokens until the text ends, gathers the words of a line into a name and a content, and files
 * each pair under the innermost open block. When an outermost block closes, the item goes to the
 * handler and a fresh one begins; the end of the text hands over what is left. The public wrappers
 * differ in their callback, which decides from the ending token and the groups whether an item is
 * kept and under what name.
 */
#include "scene/formats/quake3/ScriptParser.h"

#include "scene/formats/quake3/CShaderTable.h"

#include <vector>

namespace kel::scene::quake3
{

namespace
{

bool isWhite(u8 c) { return c == '\t' || c == '\r' || c == ' '; }

/// Paths, numbers and names with hyphens or backslashes are single words.
bool continuesWord(u8 c)
{
    // A byte outside this set can still start a word but ends the one before it: "(1" is one word,
    // "1)" is two.
    return c == '.' || c == '/' || c == '_' || c == '-' || c == '\\' || (c >= '0' && c <= '9') ||
           (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void lowerAscii(core::stringc& text)
{
    for (c8& c : text)
        if (c >= 'A' && c <= 'Z')
            c = c8(c - 'A' + 'a');
}

// Group 0 exists from the start, so that lines outside blocks have a place and the callbacks may
// read `groups[0]` without a check.
RefPtr<SGroupList> freshItem()
{
    auto item = makeRef<SGroupList>();
    item->groups.push_back(SKeyValueGroup());
    return item;
}

} // namespace

ETokenKind CScriptTokenizer::nextToken()
{
    token_.clear();
    while (position_ < text_.size())
    {
        const u8 c = u8(text_[position_++]);
        if (isWhite(c))
            continue;
        switch (c)
        {
        case '\n':
            return TOKEN_NEWLINE;
        case 0:
            return TOKEN_END;
        case '{':
            return TOKEN_OPEN_BLOCK;
        case '}':
            return TOKEN_CLOSE_BLOCK;
        case '"':
            while (position_ < text_.size())
            {
                const c8 inside = text_[position_++];
                if (inside == '"')
                    return TOKEN_QUOTED;
                token_.append(inside);
            }
            // The unfinished string is not delivered: `parseScript` takes this as the end and
            // stores the line without it.
            return TOKEN_END;
        case '/':
        {
            if (position_ >= text_.size())
                return TOKEN_END;
            const u8 next = u8(text_[position_]);
            // A slash at the end of a line leaves the line feed to end the line.
            if (next == '\n')
                return TOKEN_SLASH;
            ++position_;
            if (next == '/')
            {
                while (position_ < text_.size())
                    if (text_[position_++] == '\n')
                        return TOKEN_COMMENT;
                return TOKEN_END;
            }
            if (isWhite(next))
                return TOKEN_SLASH;
            // The slash itself is dropped: "/maps" gives the word "maps".
            return readWord(c8(next));
        }
        default:
            return readWord(c8(c));
        }
    }
    return TOKEN_END;
}

ETokenKind CScriptTokenizer::readWord(c8 first)
{
    token_.append(first);
    while (position_ < text_.size())
    {
        const u8 c = u8(text_[position_]);
        if (!continuesWord(c))
            break;
        // A comment may follow a word directly.
        if (c == '/' && position_ + 1 < text_.size() && text_[position_ + 1] == '/')
            break;
        token_.append(c8(c));
        ++position_;
    }
    return TOKEN_WORD;
}

void parseScript(std::string_view text, const ScriptItemHandler& handler)
{
    CScriptTokenizer tokenizer(text);
    RefPtr<SGroupList> item = freshItem();
    // The groups of the blocks open now, innermost last; group 0 when none is open.
    std::vector<u32> open;
    core::stringc key, content;

    // A line is stored when it ends, when a brace follows it on its line and at the end of the text.
    auto storeLine = [&]
    {
        // A blank line leaves the key empty and stores nothing.
        if (!key.empty())
            item->groups[open.empty() ? 0 : open.back()].pairs.push_back(SKeyValue{key, content});
        key.clear();
        content.clear();
    };

    for (;;)
    {
        switch (tokenizer.nextToken())
        {
        case TOKEN_QUOTED:
        case TOKEN_WORD:
        {
            core::stringc word = tokenizer.token();
            // Contents are lowered as well as names, quoted ones too, so the comparison with
            // "classname" holds whatever case the text used.
            lowerAscii(word);
            // The first word of a line is its name and the later ones are joined by single spaces:
            // "tcMod scroll 1 0" gives "tcmod" with "scroll 1 0".
            if (key.empty())
            {
                key = std::move(word);
                content.clear();
            }
            else
            {
                if (!content.empty())
                    content.append(' ');
                content.append(word);
            }
            break;
        }
        case TOKEN_NEWLINE:
        // The comment token has swallowed the line feed, so it must end the line too; otherwise
        // the words of the next line would join this content.
        case TOKEN_COMMENT:
            storeLine();
            break;
        case TOKEN_OPEN_BLOCK:
            storeLine();
            item->groups.push_back(SKeyValueGroup());
            // An index stays valid while `groups` grows. For "a { b { c } d }" group 0 holds a,
            // group 1 holds b and d, and group 2 holds c.
            open.push_back(item->groups.size() - 1);
            break;
        case TOKEN_CLOSE_BLOCK:
            storeLine();
            // A brace with nothing to close does not end the item.
            if (open.empty())
                break;
            open.pop_back();
            if (open.empty())
            {
                handler(item, TOKEN_CLOSE_BLOCK);
                // A new list each time, since the handler may have kept the old one and later
                // lines would otherwise change it.
                item = freshItem();
            }
            break;
        case TOKEN_SLASH:
            break;
        case TOKEN_END:
        default:
            storeLine();
            handler(item, TOKEN_END);
            return;
        }
    }
}

namespace
{

bool namesItself(const SGroupList& item) { return !item.groups[0].pairs.empty(); }

SShader makeEntry(s32 id, const RefPtr<SGroupList>& item, core::stringc name)
{
    SShader entry;
    entry.id = id;
    entry.groups.reset(item.get());
    entry.name = std::move(name);
    return entry;
}

void scriptShaderCallback(CShaderTable& table, const RefPtr<SGroupList>& item, ETokenKind endedBy)
{
    // Only the first pair of group 0 gives the name, even when several lines stand before the
    // block.
    if (endedBy == TOKEN_CLOSE_BLOCK && namesItself(*item))
        table.add(item->groups[0].pairs[0].name, item);
}

void scriptEntityCallback(core::array<SShader>& entities, const RefPtr<SGroupList>& item, ETokenKind endedBy)
{
    // Group 0 is always there, so a size of 2 means one block with no nested ones.
    if (endedBy != TOKEN_CLOSE_BLOCK || item->groups.size() != 2)
        return;
    core::stringc name;
    for (const SKeyValue& pair : item->groups[1].pairs)
        if (pair.name == "classname")
        {
            name = pair.content;
            break;
        }
    // The id is the index the entry is about to get, so numbering continues after entries already
    // in the array.
    entities.push_back(makeEntry(s32(entities.size()), item, std::move(name)));
}

void scriptConfigurationCallback(core::array<SShader>& entities, const RefPtr<SGroupList>& item, ETokenKind endedBy)
{
    if (endedBy == TOKEN_CLOSE_BLOCK && namesItself(*item))
        entities.push_back(makeEntry(s32(entities.size()), item, item->groups[0].pairs[0].name));
    else if (endedBy == TOKEN_END && item->groups.size() == 2)
        entities.push_back(makeEntry(s32(entities.size()), item, "configuration"));
}

} // namespace

void parseShaderScript(std::string_view text, CShaderTable& table)
{
    parseScript(text, [&](const RefPtr<SGroupList>& item, ETokenKind endedBy)
                { scriptShaderCallback(table, item, endedBy); });
}

void parseEntityText(std::string_view text, core::array<SShader>& entities)
{
    parseScript(text, [&](const RefPtr<SGroupList>& item, ETokenKind endedBy)
                { scriptEntityCallback(entities, item, endedBy); });
}

void parseConfigurationText(std::string_view text, core::array<SShader>& entities)
{
    parseScript(text, [&](const RefPtr<SGroupList>& item, ETokenKind endedBy)
                { scriptConfigurationCallback(entities, item, endedBy); });
}

} // namespace kel::scene::quake3
