/*
 * Feeds small documents held in memory to the 8-bit and the wide XML reader and compares the nodes
 * they report. The walk functions read a document to its end and turn each node into one line of
 * text through describe and widened, so one expected string covers types, names, attributes and
 * order. Both readers share that notation: the wide one shows decoded characters, the 8-bit one
 * shows each UTF-8 byte as a character of its own. Other tests step through a reader by hand to
 * check what stays available between nodes, how attributes are looked up and what odd files give.
 */
#include "xml_support.h"

#include "kel/io/IXMLReader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;
using namespace kel::io;
using kel::test::readFile;
using kel::test::runTool;

namespace
{

// A null pointer gives an empty string. A char goes through u8 first because plain char may be
// signed: the byte 0xC3 must become U+00C3, not a sign-extended value.
template <class T>
std::wstring widened(const T* text)
{
    std::wstring out;
    for (; text && *text; ++text)
        out += wchar_t(std::is_same_v<T, char> ? wchar_t(u8(*text)) : wchar_t(*text));
    return out;
}

/// One line per node: "<a b='1'>" or "<a/>", "</a>", "T:text", "C:comment", "D:cdata", "?:name".
template <class T>
std::wstring describe(const IXMLReaderOf<T>& reader)
{
    const std::wstring name = widened(reader.getNodeName());
    switch (reader.getNodeType())
    {
    case XML_NODE_ELEMENT:
    {
        std::wstring out = L"<" + name;
        // Attributes come in index order, repeated names included. Values are not escaped, so a
        // value holding an apostrophe prints as 'it's'.
        for (s32 i = 0; i < reader.getAttributeCount(); ++i)
            out += L" " + widened(reader.getAttributeName(i)) + L"='" + widened(reader.getAttributeValue(i)) + L"'";
        return out + (reader.isEmptyElement() ? L"/>" : L">");
    }
    case XML_NODE_ELEMENT_END:
        return L"</" + name + L">";
    case XML_NODE_TEXT:
        return L"T:" + name;
    case XML_NODE_COMMENT:
        return L"C:" + name;
    case XML_NODE_CDATA:
        return L"D:" + name;
    case XML_NODE_UNKNOWN:
        return L"?:" + name;
    // A node type without a form of its own shows up as a line "none" and fails the comparison.
    default:
        return L"none";
    }
}

// Starts at the reader's present position and uses it up, so a second walk of the same reader
// gives an empty string.
template <class T>
std::wstring walk(IXMLReaderOf<T>* reader)
{
    std::wstring out;
    while (reader->read())
        out += describe(*reader) + L"\n";
    // Once at the end, the reader stays there.
    EXPECT_FALSE(reader->read());
    return out;
}

std::wstring walk8(const std::string& bytes)
{
    auto reader = adopt(createXMLReader8(readFile(bytes)));
    return walk(reader.get());
}

std::wstring walkWide(const std::string& bytes)
{
    auto reader = adopt(createXMLReader(readFile(bytes)));
    return walk(reader.get());
}

// Puts the byte-order mark first, then each unit in the chosen order: U+0141 is 01 41 in big
// endian and 41 01 in little endian. Characters beyond U+FFFF arrive as two units and are written
// as two.
std::string utf16(std::u16string_view text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text)
    {
        // The halves are joined as a braced list of characters, which keeps the zero byte that
        // ASCII characters have in UTF-16.
        const char high = char(c >> 8), low = char(c & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

} // namespace

// Text gets a node only when markup follows it: in "<a>x</a>y" the x is reported and the y is not.
// White space alone gives no node, while " x y " keeps its spaces. The five named entities are
// replaced in text and attribute values, in lower case and with their semicolon; &AMP;, &#65; and
// a bare & stay as written, and so does &amp; inside CDATA.
TEST(XMLReader, NodesOfSmallDocuments)
{
    struct Case
    {
        const char* document;
        const wchar_t* nodes;
    };
    // A declaration is reported as a comment and loses two characters at each end, where a comment
    // has its dashes: "DOCTYPE html" becomes "CTYPE ht". Brackets inside it are paired, so an
    // inner ENTITY does not end it. A processing instruction sets no name: at the start of a
    // document the name is empty, and after </a> it is still "a".
    const Case cases[] = {
        {"<a/>", L"<a/>\n"},
        {"<a b='1' />", L"<a b='1'/>\n"},
        {"<br/>", L"<br/>\n"},
        {"<a>x</a>y", L"<a>\nT:x\n</a>\n"},
        {"<a>  \r\n\t </a>", L"<a>\n</a>\n"},
        {"<a> x y </a>", L"<a>\nT: x y \n</a>\n"},
        {"<a>a&amp;b|&AMP;|&#65;|x&y|&lt;&gt;&quot;&apos;|&amp</a>", L"<a>\nT:a&b|&AMP;|&#65;|x&y|<>\"'|&amp\n</a>\n"},
        {"<a v=\"Tom &amp; Jerry\" w='say \"hi\"' x=\"it's\"/>", L"<a v='Tom & Jerry' w='say \"hi\"' x='it's'/>\n"},
        {"<a b='1' b='2'/>", L"<a b='1' b='2'/>\n"},
        {"<![CDATA[a<b&amp;]]><c/>", L"D:a<b&amp;\n<c/>\n"},
        {"<![CDATA[open", L"D:\n"},
        // A comment ends at its first "-->", whatever brackets it holds.
        {"<!-- a > b --><c/>", L"C: a > b \n<c/>\n"},
        {"<!-- a < b --><c/>", L"C: a < b \n<c/>\n"},
        {"<!----><c/>", L"C:\n<c/>\n"},
        {"<!DOCTYPE html><c/>", L"C:CTYPE ht\n<c/>\n"},
        {"<!DOCTYPE a [<!ENTITY x 'y'>]><c/>", L"C:CTYPE a [<!ENTITY x 'y'\n<c/>\n"},
        {"<!><!x><c/>", L"C:\nC:\n<c/>\n"},
        {"<?xml version=\"1.0\"?><a/>", L"?:\n<a/>\n"},
        {"<?pi a > b ?><c/>", L"?:\n<c/>\n"},
        {"<?pi ><c/>", L"?:\n<c/>\n"},
        {"<a></a >", L"<a>\n</a>\n"},
        {"<a>x</a><?pi?>", L"<a>\nT:x\n</a>\n?:a\n"},
        // The text ends inside a construct: no node for it.
        {"<a b='1' c='2", L""},
        {"<a b=", L""},
        {"<a", L""},
        {"<a/", L""},
        {"<a></a", L"<a>\n"},
        {"<a><!-- x", L"<a>\n"},
        {"<a><!DOCTYPE", L"<a>\n"},
        {"<a><?x", L"<a>\n"},
        {"", L""},
        {"text only", L""},
    };
    // Both readers must give the same nodes; the documents are plain ASCII, so bytes and
    // characters look alike.
    for (const Case& c : cases)
    {
        EXPECT_EQ(walk8(c.document), c.nodes) << c.document;
        EXPECT_EQ(walkWide(c.document), c.nodes) << c.document;
    }
}

TEST(XMLReader, AttributesStayUntilTheNextTag)
{
    auto reader = adopt(createXMLReader8(readFile("<a b='1'>text<!--c--><d/></a>")));
    ASSERT_TRUE(reader->read());
    EXPECT_STREQ(reader->getAttributeValue("b"), "1");
    ASSERT_TRUE(reader->read());
    ASSERT_EQ(reader->getNodeType(), XML_NODE_TEXT);
    // Text and comment nodes leave the attributes of the last opening tag in place; <d/>, which
    // has none, clears them.
    EXPECT_EQ(reader->getAttributeCount(), 1);
    ASSERT_TRUE(reader->read());
    ASSERT_EQ(reader->getNodeType(), XML_NODE_COMMENT);
    EXPECT_STREQ(reader->getAttributeValue("b"), "1");
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getAttributeCount(), 0);
    ASSERT_TRUE(reader->read());
    ASSERT_EQ(reader->getNodeType(), XML_NODE_ELEMENT_END);
    EXPECT_EQ(reader->getAttributeCount(), 0);
    // The closing tag must reset the flag that <d/> set just before.
    EXPECT_FALSE(reader->isEmptyElement());

    // The node before a cut-off construct stays in place.
    reader = adopt(createXMLReader8(readFile("<a b='1'><c d='2")));
    ASSERT_TRUE(reader->read());
    EXPECT_FALSE(reader->read());
    EXPECT_STREQ(reader->getNodeName(), "a");
    // The half-read d='2 must not show either: the attributes change only once the whole tag has
    // been read.
    EXPECT_STREQ(reader->getAttributeValue("b"), "1");
}

TEST(XMLReader, AttributeLookup)
{
    auto reader = adopt(createXMLReader(readFile("<a one='1' two='2' one='3'/>")));
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getAttributeCount(), 3);
    // Of two attributes with the same name, the first is found by name; the later one can be
    // reached only by index.
    EXPECT_STREQ(reader->getAttributeValue(L"one"), L"1");
    // Names are compared whole and with case. EXPECT_STREQ against nullptr passes for a null
    // pointer only, so this also tells a missing attribute from an empty one.
    EXPECT_STREQ(reader->getAttributeValue(L"on"), nullptr);
    EXPECT_STREQ(reader->getAttributeValue(L"One"), nullptr);
    EXPECT_STREQ(reader->getAttributeValue(static_cast<const wchar*>(nullptr)), nullptr);
    EXPECT_STREQ(reader->getAttributeValueOrEmpty(L"missing"), L"");
    EXPECT_STREQ(reader->getAttributeName(2), L"one");
    EXPECT_STREQ(reader->getAttributeValue(2), L"3");
    // An index past the end or below zero gives null, and the numeric getters turn a missing
    // attribute into 0.
    EXPECT_EQ(reader->getAttributeName(3), nullptr);
    EXPECT_EQ(reader->getAttributeName(-1), nullptr);
    EXPECT_EQ(reader->getAttributeValue(-1), nullptr);
    EXPECT_EQ(reader->getAttributeValueAsInt(L"two"), 2);
    EXPECT_EQ(reader->getAttributeValueAsInt(7), 0);
    EXPECT_EQ(reader->getAttributeValueAsFloat(L"missing"), 0.f);
}

TEST(XMLReader, AttributeValuesAsNumbers)
{
    struct Case
    {
        const char* value;
        s32 integer;
        f32 number;
    };
    // The integer ends at the first character that is not a digit, so "1.5e2" is 1 as an integer
    // but 150 as a float. A leading space gives 0 for both. Integers out of range stop at the
    // nearest limit: 3000000000 becomes 2147483647. The lowest limit is written as a subtraction
    // because 2147483648 does not fit an int. A comma is no decimal point, so "1,5" is 1.
    const Case cases[] = {
        {"12abc", 12, 12.f},
        {" 12", 0, 0.f},
        {"+7", 7, 7.f},
        {"-7", -7, -7.f},
        {"3000000000", 2147483647, 3e9f},
        {"99999999999", 2147483647, 99999999999.f},
        {"-3000000000", -2147483647 - 1, -3e9f},
        {"1.5e2", 1, 150.f},
        {"1,5", 1, 1.f},
        {"", 0, 0.f},
    };
    for (const Case& c : cases)
    {
        // The value is put between single quotes, so a row must not contain one.
        const std::string document = std::string("<a v='") + c.value + "'/>";
        auto narrow = adopt(createXMLReader8(readFile(document)));
        auto wide = adopt(createXMLReader(readFile(document)));
        ASSERT_TRUE(narrow->read() && wide->read());
        // Lookup by name and by index are swapped between the two readers, so each reader is asked
        // both ways.
        EXPECT_EQ(narrow->getAttributeValueAsInt("v"), c.integer) << c.value;
        EXPECT_EQ(wide->getAttributeValueAsInt(0), c.integer) << c.value;
        EXPECT_FLOAT_EQ(narrow->getAttributeValueAsFloat(0), c.number) << c.value;
        EXPECT_FLOAT_EQ(wide->getAttributeValueAsFloat(L"v"), c.number) << c.value;
    }
}

TEST(XMLReader, EncodingsAndWidths)
{
    // The wide reader decodes UTF-8; the 8-bit reader hands out UTF-8: the bytes of an 8-bit file as they
    // are, the characters of a UTF-16 or UTF-32 file encoded.
    EXPECT_EQ(walkWide("\xEF\xBB\xBF<a>\xC3\xA9</a>"), L"<a>\nT:\u00E9\n</a>\n");
    EXPECT_EQ(walk8("<a>\xC3\xA9</a>"), L"<a>\nT:\u00C3\u00A9\n</a>\n");
    // U+0141 is C5 81 in UTF-8, and the walk shows those two bytes as U+00C5 and U+0081.
    EXPECT_EQ(walk8(utf16(u"<a>\u0141</a>", false)), L"<a>\nT:\u00C5\u0081\n</a>\n");
    EXPECT_EQ(walkWide(utf16(u"<a>\u0141</a>", true)), L"<a>\nT:\u0141\n</a>\n");
    // A file that the engine once wrote, each byte of UTF-8 a character, gives those bytes.
    EXPECT_EQ(walk8(test::hostUnits(L"\uFEFF<a b='\u00C3\u00A9'>\u00C5\u0081</a>")),
              L"<a b='\u00C3\u00A9'>\nT:\u00C5\u0081\n</a>\n");

    // Markup is found on whole characters: U+013C and U+0122, whose low bytes are '<' and '"', are text, and
    // U+0100 ends nothing.
    const std::u16string tricky = u"<a v=\"x\u0122y\">\u013C\u0126amp;</a><b/>";
    // The low byte of U+0126 is '&', so the "amp;" after it must not be taken for an entity.
    EXPECT_EQ(walk8(utf16(tricky, false)), L"<a v='x\u00C4\u00A2y'>\nT:\u00C4\u00BC\u00C4\u00A6amp;\n</a>\n<b/>\n");
    // In big endian U+0100 is the bytes 01 00, so a reader that stopped at a zero byte would lose
    // the y.
    auto reader = adopt(createXMLReader8(readFile(utf16(u"<a>x\u0100y</a><b/>", true))));
    ASSERT_TRUE(reader->read() && reader->read());
    EXPECT_STREQ(reader->getNodeName(), "x\xC4\x80y");
    ASSERT_TRUE(reader->read() && reader->read());
    EXPECT_STREQ(reader->getNodeName(), "b");

    struct Case
    {
        std::string bytes;
        ETextFormat format;
    };
    // The UTF-32 rows give their length, 20 bytes for a mark and four characters, because they are
    // full of zero bytes. The letter a is written \x61 as it would otherwise be read as another
    // digit of the escape before it. The little-endian UTF-32 mark starts with FF FE, the whole
    // UTF-16 mark, so the longer one has to be recognised first.
    const Case cases[] = {
        {"<a/>", TEXT_FORMAT_ASCII},
        {"\xEF\xBB\xBF<a/>", TEXT_FORMAT_UTF8},
        {utf16(u"<a/>", true), TEXT_FORMAT_UTF16_BIG_ENDIAN},
        {utf16(u"<a/>", false), TEXT_FORMAT_UTF16_LITTLE_ENDIAN},
        {std::string("\x00\x00\xFE\xFF\x00\x00\x00<\x00\x00\x00\x61\x00\x00\x00/\x00\x00\x00>", 20),
         TEXT_FORMAT_UTF32_BIG_ENDIAN},
        {std::string("\xFF\xFE\x00\x00<\x00\x00\x00\x61\x00\x00\x00/\x00\x00\x00>\x00\x00\x00", 20),
         TEXT_FORMAT_UTF32_LITTLE_ENDIAN},
    };
    for (const Case& c : cases)
    {
        auto narrow = adopt(createXMLReader8(readFile(c.bytes)));
        auto wide = adopt(createXMLReader(readFile(c.bytes)));
        // The format is known before the first read.
        EXPECT_EQ(narrow->getSourceFormat(), c.format);
        EXPECT_EQ(wide->getSourceFormat(), c.format);
        // The parser format belongs to the kind of reader and does not change with the file.
        EXPECT_EQ(narrow->getParserFormat(), TEXT_FORMAT_UTF8);
        EXPECT_EQ(wide->getParserFormat(), TEXT_FORMAT_UTF32_LITTLE_ENDIAN);
        EXPECT_EQ(walk(narrow.get()), L"<a/>\n") << int(c.format);
        EXPECT_EQ(walk(wide.get()), L"<a/>\n") << int(c.format);
    }
}

TEST(XMLReader, FilesWithoutText)
{
    // Without a file there is no reader, whereas an empty file gives a reader that has no nodes.
    EXPECT_EQ(createXMLReader(nullptr), nullptr);
    EXPECT_EQ(createXMLReader8(nullptr), nullptr);

    auto empty = adopt(createXMLReader(readFile("")));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->read());
    EXPECT_EQ(empty->getNodeType(), XML_NODE_NONE);
    // Before any node the name is an empty string, not null.
    EXPECT_STREQ(empty->getNodeName(), L"");
    EXPECT_EQ(empty->getSourceFormat(), TEXT_FORMAT_ASCII);

    auto sizeless = adopt(createXMLReader8(makeRef<test::ByteReadFile>("<a/>", -1)));
    EXPECT_FALSE(sizeless->read());

    // A file that delivers less than its size is parsed as far as it goes.
    auto shortFile = adopt(createXMLReader8(makeRef<test::ByteReadFile>("<a/><b/>", 100)));
    EXPECT_EQ(walk(shortFile.get()), L"<a/>\n<b/>\n");
}

// The literal is broken before a "d" because a hex escape takes in every hex digit that follows:
// \xB3d would be a single escape.
TEST(XMLReader, OneDocumentInEveryEncoding)
{
    if (!test::haveTool("iconv"))
        GTEST_SKIP() << "iconv is missing";
    // The document starts with U+FEFF, which iconv turns into each encoding's byte-order mark.
    const std::string document = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
                                 "<!-- caf\xC3\xA9 -->\n"
                                 "<scene name=\"\xC5\x81\xC3\xB3"
                                 "d\xC5\xBA &amp; more\" size='3'>\n"
                                 "\t<node type=\"\xC4\xBC\xC4\xA2\xC4\x80\"/>\n"
                                 "\ttext \xE2\x82\xAC &lt;x&gt;\n"
                                 "\t<![CDATA[<raw> \xC5\x81]]>\n"
                                 "</scene >\n";
    // What the wide reader gives for the decoded characters; the 8-bit reader gives their UTF-8 bytes, as it
    // hands out those of the UTF-8 document.
    const std::wstring decoded = L"?:\n"
                                 L"C: caf\u00E9 \n"
                                 L"<scene name='\u0141\u00F3d\u017A & more' size='3'>\n"
                                 L"<node type='\u013C\u0122\u0100'/>\n"
                                 L"T:\n\ttext \u20AC <x>\n\t\n"
                                 L"D:<raw> \u0141\n"
                                 L"</scene>\n";
    // The result for the UTF-8 document serves as the reference for the other encodings.
    const std::wstring bytes8 = walk8(document);
    // Checks the reference itself, so that the comparisons below do not merely agree on a wrong
    // reading: U+0141 must appear as its two bytes.
    EXPECT_NE(bytes8.find(L"<scene name='\u00C5\u0081"), std::wstring::npos);

    for (const char* encoding : {"UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"})
    {
        std::string bytes;
        ASSERT_TRUE(runTool(std::string("iconv -f UTF-8 -t ") + encoding, document, bytes)) << encoding;
        EXPECT_EQ(walkWide(bytes), decoded) << encoding;
        EXPECT_EQ(walk8(bytes), bytes8) << encoding;
    }
    // The wide reader decodes UTF-8 alike.
    EXPECT_EQ(walkWide(document), decoded);
}

TEST(XMLReader, TheWideReaderReadsUTF8WhereTheBytesFormIt)
{
    struct Case
    {
        const char* bytes; // the text of an element, in a file without a mark
        // The characters expected from the wide reader, one for each byte that could not be
        // decoded.
        std::wstring text;
    };
    // E6 97 A5 decodes to U+65E5: 6000 from the first byte, 5C0 from the second and 25 from the
    // third. When a sequence fails, only its first byte is taken as a character and reading goes
    // on with the next byte, so the x in C3 78 survives and a lone E6 after a whole character does
    // not spoil that character.
    const Case cases[] = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         L"Gr\u00FC\u00DFe"},
        {"\xE6\x97\xA5\xE6\x9C\xAC \xCE\xA9", L"\u65E5\u672C \u03A9"},
        {"\xF0\x9F\x98\x80!", L"\U0001F600!"},
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
        // Bytes that form no UTF-8 character each stand for themselves, as Latin-1 text does.
        {"caf\xE9", L"caf\u00E9"},
        {"\x80\xBF", L"\u0080\u00BF"},
        {"\xC3x", L"\u00C3x"},
        {"\xC0\xAF", L"\u00C0\u00AF"}, // a longer form than the shortest
        {"\xE0\x80\xAF", L"\u00E0\u0080\u00AF"},
        {"\xED\xA0\x80", L"\u00ED\u00A0\u0080"},           // a surrogate
        {"\xF4\x90\x80\x80", L"\u00F4\u0090\u0080\u0080"}, // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", L"\u00F8\u0088\u0080\u0080\u0080"},
        {"\xE6\x97", L"\u00E6\u0097"}, // cut short by the tag
        {"\xE6\x97\xA5\xE6", L"\u65E5\u00E6"},
    };
    for (const Case& c : cases)
    {
        const std::string element = std::string("<a>") + c.bytes + "</a>";
        EXPECT_EQ(walkWide(element), L"<a>\nT:" + c.text + L"\n</a>\n") << c.bytes;
    }
    // Names and values decode alike.
    EXPECT_EQ(walkWide("<gr\xC3\xBC\xC3\x9F"
                       "e caf\xC3\xA9='\xE2\x82\xAC'/>"),
              L"<gr\u00FC\u00DFe caf\u00E9='\u20AC'/>\n");
}

TEST(XMLReader, TheWideReaderJoinsSurrogatePairs)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        // U+1F600 is stored as D83D DE00 and must come out as one wide character, in values as
        // well as in text.
        EXPECT_EQ(walkWide(utf16(u"<a v=\"\U0001F600\">x\U00010348\U0010FFFF</a>", bigEndian)),
                  L"<a v='\U0001F600'>\nT:x\U00010348\U0010FFFF\n</a>\n");
        // A half without its other half stays as it is.
        const char16_t halves[] = {u'<', u'a', u'>', 0xD83D, u'x', 0xDE00, 0xDE00, 0xD83D, u'<', u'/', u'a', u'>', 0};
        // The array ends in 0 because utf16 takes its length from the terminator. The first D83D
        // must not swallow the x, nor the last one the '<' of the closing tag, and two low halves
        // in a row do not make a pair.
        EXPECT_EQ(walkWide(utf16(halves, bigEndian)), L"<a>\nT:\xD83Dx\xDE00\xDE00\xD83D\n</a>\n");
    }
    // The 8-bit reader hands the pair out as the character's UTF-8 bytes.
    EXPECT_EQ(walk8(utf16(u"<a>\U0001F601</a>", false)), L"<a>\nT:\u00F0\u009F\u0098\u0081\n</a>\n");
}
