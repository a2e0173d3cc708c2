/*
 * Checks the Quake 3 script code at three levels: the tokens, the items built from them and the
 * keyword lookup. Text goes through tokens() or parse(), which flatten what they get into strings,
 * so an expected result is one short literal. The entity and configuration tests instead hand over
 * an array that the parser appends to, and read names, ids and groups from it.
 */
#include "scene/formats/quake3/Keywords.h"
#include "scene/formats/quake3/ScriptParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel::scene::quake3
{
namespace
{

/// An item as plain text: each group on one line, its pairs as "name=content" separated by "|".
std::string describe(const SGroupList& item)
{
    // An empty group still takes up its line, so "s=\n\nmap=a.tga" means three groups with nothing
    // in the middle one. An item with no group and an item with one empty group both give an empty
    // text.
    std::string text;
    for (u32 g = 0; g < item.groups.size(); ++g)
    {
        if (g)
            text += "\n";
        for (u32 p = 0; p < item.groups[g].pairs.size(); ++p)
        {
            const SKeyValue& pair = item.groups[g].pairs[p];
            text += (p ? "|" : "") + std::string(pair.name.view()) + "=" + std::string(pair.content.view());
        }
    }
    return text;
}

// One item as the callback received it. A closed block ends with TOKEN_CLOSE_BLOCK, and what is
// left when the text runs out ends with TOKEN_END.
struct SItem
{
    std::string groups;
    ETokenKind endedBy;
};

std::vector<SItem> parse(std::string_view text)
{
    std::vector<SItem> items;
    parseScript(text,
                [&](const RefPtr<SGroupList>& item, ETokenKind endedBy) {
                    // The item is turned into text inside the callback, so the result does not
                    // depend on how long the parser keeps it.
                    items.push_back({describe(*item), endedBy});
                });
    return items;
}

std::vector<std::pair<ETokenKind, std::string>> tokens(std::string_view text)
{
    CScriptTokenizer tokenizer(text);
    std::vector<std::pair<ETokenKind, std::string>> read;
    for (;;)
    {
        // The loop has no other way out than TOKEN_END, so the tokenizer must reach it for broken
        // input too. That last token is part of the result.
        const ETokenKind kind = tokenizer.nextToken();
        read.emplace_back(kind, std::string(tokenizer.token().view()));
        if (kind == TOKEN_END)
            return read;
    }
}

TEST(ScriptTokenizer, SplitsWordsQuotesBracesCommentsAndSlashes)
{
    using Tokens = std::vector<std::pair<ETokenKind, std::string>>;
    EXPECT_EQ(
        tokens("map textures/amph-dm01/spark.TGA\n"),
        (Tokens{
            {TOKEN_WORD, "map"}, {TOKEN_WORD, "textures/amph-dm01/spark.TGA"}, {TOKEN_NEWLINE, ""}, {TOKEN_END, ""}}));
    EXPECT_EQ(tokens("-0.5 a-b c\\d"),
              (Tokens{{TOKEN_WORD, "-0.5"}, {TOKEN_WORD, "a-b"}, {TOKEN_WORD, "c\\d"}, {TOKEN_END, ""}}));
    // A line feed between quotes belongs to the quoted text and gives no TOKEN_NEWLINE.
    EXPECT_EQ(tokens("{\"b c\n\"}"),
              (Tokens{{TOKEN_OPEN_BLOCK, ""}, {TOKEN_QUOTED, "b c\n"}, {TOKEN_CLOSE_BLOCK, ""}, {TOKEN_END, ""}}));
    // A comment may follow a word directly and takes its line feed with it.
    EXPECT_EQ(tokens("x.tga// note\ny"),
              (Tokens{{TOKEN_WORD, "x.tga"}, {TOKEN_COMMENT, ""}, {TOKEN_WORD, "y"}, {TOKEN_END, ""}}));
    EXPECT_EQ(tokens("/* / /x/\n"),
              (Tokens{{TOKEN_WORD, "*"}, {TOKEN_SLASH, ""}, {TOKEN_WORD, "x/"}, {TOKEN_NEWLINE, ""}, {TOKEN_END, ""}}));
    // An opening parenthesis ends the word before it and starts the next one.
    EXPECT_EQ(tokens("a(b"), (Tokens{{TOKEN_WORD, "a"}, {TOKEN_WORD, "(b"}, {TOKEN_END, ""}}));
    // The explicit length keeps the null character inside the view; reading stops there and "b" is
    // not reached.
    EXPECT_EQ(tokens(std::string_view("a\0b", 3)), (Tokens{{TOKEN_WORD, "a"}, {TOKEN_END, ""}}));
    // A quote left open gives no TOKEN_QUOTED. Its text stays in the token that comes with
    // TOKEN_END.
    EXPECT_EQ(tokens("\"open"), (Tokens{{TOKEN_END, "open"}}));
    EXPECT_EQ(tokens("// to the end"), (Tokens{{TOKEN_END, ""}}));
    EXPECT_EQ(tokens("a /"), (Tokens{{TOKEN_WORD, "a"}, {TOKEN_END, ""}}));
}

TEST(ScriptParser, AShaderIsItsNameAnOuterBlockAndStageBlocks)
{
    // Names and keywords come out in lower case. The second item is the rest after the closing
    // brace, here only a line feed, so it has no pairs.
    const auto items = parse("textures/Base/Wall\n{\n\tmap $lightmap\n\trgbGen identity\n}\n");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].groups, "textures/base/wall=\nmap=$lightmap|rgbgen=identity");
    EXPECT_EQ(items[0].endedBy, TOKEN_CLOSE_BLOCK);
    EXPECT_EQ(items[1].groups, "");
    EXPECT_EQ(items[1].endedBy, TOKEN_END);

    // Group 0 holds the name, group 1 the outer block, which is empty here, and each stage follows
    // as a group of its own.
    EXPECT_EQ(parse("s\n{\n{\nmap a.tga\n}\n{\nmap b.tga\n}\n}")[0].groups, "s=\n\nmap=a.tga\nmap=b.tga");
}

TEST(ScriptParser, ContentIsTheLineJoinedBySingleSpaces)
{
    // An empty quoted word adds no second space, and the text of an unclosed quote is dropped
    // while the name before it stays.
    struct SCase
    {
        const c8* text;
        const c8* groups;
    } cases[] = {
        {"a \"b c\" d\n", "a=b c d"},
        {"a \"\" b\n", "a=b"},
        {"Rgbgen   WAVE sin 0 1\r\n", "rgbgen=wave sin 0 1"},
        // A comment ends its line, also straight after a word.
        {"map x.tga // glow\nblendfunc add\n", "map=x.tga|blendfunc=add"},
        {"map x.tga//glow\nblendfunc add\n", "map=x.tga|blendfunc=add"},
        // The last line counts without a line feed.
        {"a b", "a=b"},
        {"a \"b", "a="},
        {"\n\n  \n", ""},
    };
    for (const SCase& c : cases)
    {
        const auto items = parse(c.text);
        ASSERT_EQ(items.size(), 1u) << c.text;
        EXPECT_EQ(items[0].groups, c.groups) << c.text;
    }
}

TEST(ScriptParser, ALineBeforeABraceOnItsLineIsKept)
{
    // The surfaceparm line comes after the stage block but still goes to group 1, the block it
    // stands in.
    const auto items = parse("textures/sfx/flame1 {\n{ map a.tga }\nsurfaceparm nolightmap }\n");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].groups, "textures/sfx/flame1=\nsurfaceparm=nolightmap\nmap=a.tga");
}

TEST(ScriptParser, DeeperBlocksDoNotSwallowLaterItems)
{
    // Groups are numbered in the order their blocks open: y goes back to group 1, group 2 stays
    // empty and x is in group 3.
    const auto items = parse("a\n{\n{\n{\nx 1\n}\n}\ny 2\n}\nb\n{\nz 3\n}\n");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].groups, "a=\ny=2\n\nx=1");
    EXPECT_EQ(items[1].groups, "b=\nz=3");
    // A brace that closes nothing is ignored.
    EXPECT_EQ(parse("}\nc\n{\n}\n")[0].groups, "c=\n");
}

TEST(ScriptParser, EntitiesAreNamedByTheirClassname)
{
    core::array<SShader> entities;
    parseEntityText("{\n\"classname\" \"light\"\n\"origin\" \"0 0 64\"\n}\n{\n\"model\" \"*3\"\n}\n"
                    "{\n\"classname\" \"nested\"\n{\n}\n}\n",
                    entities);
    // Three blocks give two entities: the one with a block inside it is left out although it has a
    // classname.
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].name, "light");
    EXPECT_EQ(entities[0].id, 0);
    EXPECT_EQ(entities[0].getGroup(1)->getContent("origin"), "0 0 64");
    EXPECT_EQ(entities[1].name, "");
    EXPECT_EQ(entities[1].id, 1);
}

TEST(ScriptParser, ConfigurationBlocksAndAnOpenBlockAreStored)
{
    core::array<SShader> entities;
    parseConfigurationText("plain line\nanother\n", entities);
    EXPECT_TRUE(entities.empty());

    parseConfigurationText("menu\n{\nsize 3\n}\n", entities);
    // Both calls append to the same array, so this entry gets id 1. It has no name line and takes
    // "configuration" instead.
    parseConfigurationText("{\nkey value\n", entities);
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].name, "menu");
    EXPECT_EQ(entities[1].name, "configuration");
    EXPECT_EQ(entities[1].id, 1);
    EXPECT_TRUE(entities[1].getGroup(1)->hasKey("key"));
}

TEST(MatchKeyword, AWordMustEndInASpaceOrTheText)
{
    u32 position = 0;
    EXPECT_EQ(matchKeyword("scroll 0.5 1", position, ModifierKeywords), 0);
    // The position moves past the word and its space: 6 letters and 1.
    EXPECT_EQ(position, 7u);
    position = 0;
    EXPECT_EQ(matchKeyword("scrolling", position, ModifierKeywords), NO_KEYWORD);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(matchKeyword("autosprite2", position, ModifierKeywords), MODIFIER_AUTOSPRITE2 - MODIFIER_SCROLL);
    // The step over the space is made at the end of the text as well, so 11 letters leave the
    // position at 12.
    EXPECT_EQ(position, 12u);
    position = 6;
    EXPECT_EQ(matchKeyword("const noise", position, WaveKeywords), WAVE_NOISE - WAVE_SIN);
    // A start beyond the text matches nothing and is left as it was.
    position = 40;
    EXPECT_EQ(matchKeyword("short", position, BlendKeywords), NO_KEYWORD);
    EXPECT_EQ(position, 40u);
}

} // namespace
} // namespace kel::scene::quake3
