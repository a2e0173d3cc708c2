/*
 * Tests the XML form of attribute containers: what they write, what they read back, and how both
 * behave at the edges. Most tests fill or read an `IAttributes`, pass it through a reader or
 * writer over an in-memory file, and compare the resulting text or values. The helpers at the top
 * carry that path: `written` gives the raw bytes of a container, `readerOf` turns bytes or wide
 * text into a reader, and `listed` flattens a container into one comparable string. Each test
 * builds its own containers, so the only state that could leak between them is the process's
 * numeric locale, which `SavedLocale` puts back.
 */
#include "xml_support.h"

#include "kel/io/IAttributes.h"
#include "kel/io/IXMLReader.h"
#include "kel/io/IXMLWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>

using namespace kel;
using namespace kel::io;
using core::stringc;
using core::stringw;

namespace
{

/// The bytes that `attributes` writes, with or without the header.
std::string written(IAttributes& attributes, bool header = true, const wchar* elementName = nullptr)
{
    // The bytes are copied out while the writer is still in scope, so these tests also rely on a
    // finished `write` having reached the file without the writer being destroyed first. A failed
    // write only marks the test as failed; the bytes written so far are still returned.
    auto file = makeRef<test::ByteWriteFile>();
    auto writer = adopt(createXMLWriter(file));
    EXPECT_TRUE(attributes.write(writer, header, elementName));
    return file->bytes;
}

// Hands the bytes over as they are, so the reader has to work out the encoding itself; tests about
// encodings must use this overload.
RefPtr<IXMLReader> readerOf(const std::string& bytes) { return adopt(createXMLReader(test::readFile(bytes))); }

RefPtr<IXMLReader> readerOf(const wchar* document)
{
    // The text is stored in the host's own wide units, and the U+FEFF in front is what tells the
    // reader their width and byte order.
    return readerOf(test::hostUnits(std::wstring(L"\uFEFF") + document));
}

/// "type name=value" for each attribute, joined by ";".
std::wstring listed(const IAttributes& attributes)
{
    // Attributes are visited by index, so order and duplicates show in the result. A name is
    // widened one character per byte, not decoded: a name held as the bytes C3 A9 is listed as
    // U+00C3 U+00A9.
    std::wstring out;
    for (u32 i = 0; i < attributes.getAttributeCount(); ++i)
        out += std::wstring(attributes.getAttributeTypeString(s32(i))) + L" " +
               stringw(stringc(attributes.getAttributeName(s32(i)))).chars() + L"=" +
               attributes.getStringWByIndex(s32(i)).chars() + L";";
    return out;
}

std::wstring readListed(const wchar* document)
{
    // Read without `singleElement`, so a document may have its block anywhere, or have no block at
    // all.
    auto attributes = adopt(createAttributes());
    auto reader = readerOf(document);
    EXPECT_TRUE(attributes->read(reader));
    return listed(*attributes);
}

/// One attribute of every kind, with values whose texts read back unchanged.
RefPtr<IAttributes> everyKind(video::IVideoDriver* driver)
{
    // The null entry ends the list of enum literals.
    static const c8* const Modes[] = {"solid", "wireframe", nullptr};
    auto attributes = adopt(createAttributes(driver));
    attributes->addInt("Id", -2147483647 - 1);
    // Written as a subtraction because 2147483648 does not fit an `int`, so `-2147483648` would be
    // the negation of a wider type.
    attributes->addFloat("Scale", -0.125f);
    // Holds the characters that need escaping in a double-quoted value, the apostrophe that stays
    // as it is, and a lone byte E9. That byte is not valid UTF-8, so it is taken as the Latin-1
    // character U+00E9.
    attributes->addString("Name", "a<b>&\"c\" 'd' caf\xE9");
    attributes->addStringW("Wide", L"\u0141\u00F3d\u017A");
    attributes->addBool("Visible", true);
    attributes->addEnum("Mode", "wireframe", Modes);
    attributes->addColor("Color", video::SColor(0x80FF1020));
    attributes->addColorf("Colorf", {0.25f, 0.5f, 1, 0.75f});
    // 16777217 is 2^24 + 1, the first positive integer a `float` cannot hold. It would come back
    // as 16777216 if positions passed through floats.
    attributes->addPosition2d("Position", {-3, 16777217});
    attributes->addVector2d("Offset", {1.5f, -2048.25f});
    attributes->addRect("Rect", {0, 0, 640, 480});
    attributes->addDimension2d("Size", {800, 600});
    attributes->addVector3d("Position3d", {1, -2.5f, 1e6f});
    core::matrix4 matrix;
    // Two elements off the diagonal, at unequal places, pin the order of the text: element 1 must
    // appear as the second number and element 12 as the thirteenth.
    matrix[12] = 10;
    matrix[1] = 0.5f;
    attributes->addMatrix("Matrix", matrix);
    attributes->addQuaternion("Rotation", {0, 0.6f, 0, 0.8f});
    attributes->addBox3d("Box", {-1, -2, -3, 4, 5, 6});
    attributes->addPlane("Plane", {{0, 1, 0}, -4});
    attributes->addTriangle("Triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    attributes->addLine2d("Line2d", {{0, 0}, {3, 4}});
    attributes->addLine3d("Line3d", {{0, 0, 0}, {1, 1, 1}});
    // The empty last string must still be counted and written, as `value2=""`.
    attributes->addArray("Lines", {L"first", L"second & <third>", L""});
    const u8 bytes[] = {0x00, 0x7F, 0xFF, 0x10};
    attributes->addBinary("Bytes", bytes, 4);
    // Three texture cases follow: one with a texture, written by its name; a null one that keeps
    // the name it was given; and a null one without a name, written as "0".
    attributes->addTexture("Texture", driver->getTexture("stone.png"));
    attributes->addTexture("Missing", nullptr, "missing.png");
    attributes->addTexture("Nothing", nullptr);
    // The address differs from run to run, so expected texts can't contain it. This is why
    // `EveryKindText` stops at "0x" and `withoutUserPointer` exists.
    attributes->addUserPointer("Pointer", attributes.get());
    // Follows the pointer on purpose: the end of the text can then be checked separately, after
    // the part that varies.
    attributes->addString("Last", "");
    return attributes;
}

// The expected start of what `everyKind` writes, in the order in which it adds its attributes; a
// kind added there needs its line here too. Floats have six decimals, so a test value needing more
// would not survive the round trip. The text ends inside the pointer's element, so it can only be
// compared as a prefix.
const wchar* const EveryKindText =
    L"\uFEFF<?xml version=\"1.0\"?>\n"
    L"<attributes>\n"
    L"\t<int name=\"Id\" value=\"-2147483648\" />\n"
    L"\t<float name=\"Scale\" value=\"-0.125000\" />\n"
    L"\t<string name=\"Name\" value=\"a&lt;b&gt;&amp;&quot;c&quot; 'd' caf\u00E9\" />\n"
    L"\t<string name=\"Wide\" value=\"\u0141\u00F3d\u017A\" />\n"
    L"\t<bool name=\"Visible\" value=\"true\" />\n"
    L"\t<enum name=\"Mode\" value=\"wireframe\" />\n"
    L"\t<color name=\"Color\" value=\"80ff1020\" />\n"
    L"\t<colorf name=\"Colorf\" value=\"0.250000, 0.500000, 1.000000, 0.750000\" />\n"
    L"\t<position name=\"Position\" value=\"-3, 16777217\" />\n"
    L"\t<vector2d name=\"Offset\" value=\"1.500000, -2048.250000\" />\n"
    L"\t<rect name=\"Rect\" value=\"0, 0, 640, 480\" />\n"
    L"\t<dimension2d name=\"Size\" value=\"800, 600\" />\n"
    L"\t<vector3d name=\"Position3d\" value=\"1.000000, -2.500000, 1000000.000000\" />\n"
    L"\t<matrix name=\"Matrix\" value=\"1.000000, 0.500000, 0.000000, 0.000000, 0.000000, "
    L"1.000000, 0.000000, 0.000000, 0.000000, 0.000000, 1.000000, 0.000000, 10.000000, "
    L"0.000000, 0.000000, 1.000000\" />\n"
    L"\t<quaternion name=\"Rotation\" value=\"0.000000, 0.600000, 0.000000, 0.800000\" />\n"
    L"\t<box3d name=\"Box\" value=\"-1.000000, -2.000000, -3.000000, 4.000000, 5.000000, "
    L"6.000000\" />\n"
    L"\t<plane name=\"Plane\" value=\"0.000000, 1.000000, 0.000000, -4.000000\" />\n"
    L"\t<triangle name=\"Triangle\" value=\"0.000000, 0.000000, 0.000000, 1.000000, "
    L"0.000000, 0.000000, 0.000000, 1.000000, 0.000000\" />\n"
    L"\t<line2d name=\"Line2d\" value=\"0.000000, 0.000000, 3.000000, 4.000000\" />\n"
    L"\t<line3d name=\"Line3d\" value=\"0.000000, 0.000000, 0.000000, 1.000000, 1.000000, "
    L"1.000000\" />\n"
    L"\t<stringwarray name=\"Lines\" count=\"3\" value0=\"first\" "
    L"value1=\"second &amp; &lt;third&gt;\" value2=\"\" />\n"
    L"\t<binary name=\"Bytes\" value=\"007fff10\" />\n"
    L"\t<texture name=\"Texture\" value=\"stone.png\" />\n"
    L"\t<texture name=\"Missing\" value=\"missing.png\" />\n"
    L"\t<texture name=\"Nothing\" value=\"0\" />\n"
    L"\t<userPointer name=\"Pointer\" value=\"0x";

/// The text without its user pointer's line.
std::wstring withoutUserPointer(std::wstring text)
{
    // Erases from the tab up to and including the newline, hence the `+ 1`, so that no blank line
    // stays behind. Text without a pointer is returned unchanged; the check is needed because
    // `erase` throws when started at `npos`.
    const size_t line = text.find(L"\t<userPointer");
    if (line != std::wstring::npos)
        text.erase(line, text.find(L'\n', line) + 1 - line);
    return text;
}

// Puts the numeric locale back when the scope ends, also when a test leaves early through a skip
// or a failed `ASSERT`. It must be constructed before the locale is changed.
struct SavedLocale
{
    // A copy is kept because a later `setlocale` call may overwrite the string that the returned
    // pointer refers to.
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ~SavedLocale() { std::setlocale(LC_NUMERIC, saved.c_str()); }
};

} // namespace

TEST(AttributeXML, EveryKindWritesReadsAndWritesAgain)
{
    // The driver knows one texture, so `texture(0)` is the object that "stone.png" must lead to,
    // both when adding and when reading back.
    auto driver = makeRef<test::TextureDriver>(std::vector<std::string>{"stone.png"});
    const std::wstring first = test::fromHostUnits(written(*everyKind(driver)));
    ASSERT_EQ(first.substr(0, std::wcslen(EveryKindText)), EveryKindText);
    EXPECT_TRUE(first.ends_with(L"\" />\n\t<string name=\"Last\" value=\"\" />\n</attributes>\n"));

    // An outside opinion on whether the text is well formed, taken only where both tools are
    // installed. The text is converted to UTF-8 first.
    if (test::haveTool("xmllint") && test::haveTool("iconv"))
    {
        std::string utf8, lint;
        ASSERT_TRUE(test::runTool("iconv -f UTF-32 -t UTF-8", test::hostUnits(first), utf8));
        // `xmllint --noout` prints nothing on success, so the `echo` after `&&` supplies the
        // output that proves it passed.
        EXPECT_TRUE(test::runTool("xmllint --noout - && echo valid", utf8, lint)) << utf8;
        EXPECT_EQ(lint, "valid\n");
    }

    // Uses the same driver, so that the texture's name can be resolved to the same object and not
    // merely to an equal name.
    auto back = adopt(createAttributes(driver));
    ASSERT_TRUE(back->read(readerOf(test::hostUnits(first))));
    EXPECT_EQ(back->getTexture("Texture"), driver->texture(0));
    // `everyKind` adds 27 attributes, and all but the pointer return: 27 - 1 = 26.
    EXPECT_EQ(back->getAttributeCount(), 26u); // the user pointer is not read back
    // Comparing the second text with the first covers type, name, order and value of the
    // attributes at once. The getters below then check some values directly, since an error made
    // alike in reading and writing could cancel out in the text.
    EXPECT_EQ(test::fromHostUnits(written(*back)), withoutUserPointer(first));
    EXPECT_EQ(back->getStringW("Name"), L"a<b>&\"c\" 'd' caf\u00E9");
    EXPECT_EQ(back->getArray("Lines").size(), 3u);
    EXPECT_EQ(back->getPosition2d("Position"), core::vector2di(-3, 16777217));
    EXPECT_EQ(back->getBox3d("Box"), core::box3df(-1, -2, -3, 4, 5, 6));
    EXPECT_EQ(back->getMatrix("Matrix")[12], 10.f);

    // The same bytes whatever the process's locale.
    SavedLocale locale;
    // German writes a comma as the decimal sign, so number formatting that followed the locale
    // would turn "-0.125000" into "-0,125000" and also break the comma-separated lists of vectors.
    // `SavedLocale` has already stored the old setting, so the skip is covered too.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no decimal-comma locale is installed";
    const std::wstring inGerman = test::fromHostUnits(written(*everyKind(driver)));
    // The pointer's line is removed from both sides because each call of `everyKind` makes a new
    // container with an address of its own.
    EXPECT_EQ(withoutUserPointer(inGerman), withoutUserPointer(first));
    auto germanBack = adopt(createAttributes(driver));
    // Parsing happens under the comma locale as well, where a locale-dependent parser would stop
    // at the point and read 0.5 as 0.
    ASSERT_TRUE(germanBack->read(readerOf(test::hostUnits(inGerman))));
    EXPECT_EQ(test::fromHostUnits(written(*germanBack)), withoutUserPointer(first));
}

TEST(AttributeXML, EmptyContainerAndOwnElementName)
{
    auto attributes = adopt(createAttributes());
    // Without the header neither the U+FEFF mark nor the XML declaration is written, which lets
    // the block be placed inside a larger document.
    EXPECT_EQ(test::fromHostUnits(written(*attributes, false)), L"<attributes>\n</attributes>\n");
    EXPECT_EQ(test::fromHostUnits(written(*attributes, false, L"userData")), L"<userData>\n</userData>\n");
    // Added only so that the next read has something to remove: reading replaces the content and
    // does not append to it, even when the block is empty.
    attributes->addInt("x", 1);
    ASSERT_TRUE(attributes->read(readerOf(L"<attributes>\n</attributes>\n")));
    EXPECT_EQ(attributes->getAttributeCount(), 0u);

    // The first `read` moves the reader onto `<block>`, where `singleElement` expects it to be.
    // The name passed must match that element, as it replaces the default "attributes".
    auto reader = readerOf(L"<block><int name=\"a\" value=\"4\"/></block>");
    ASSERT_TRUE(reader->read());
    ASSERT_TRUE(attributes->read(reader, true, L"block"));
    EXPECT_EQ(attributes->getInt("a"), 4);
}

TEST(AttributeXML, EveryNaNIsWrittenAsTheWordNan)
{
    // What x86-64 arithmetic makes (sign bit set), and one with a payload: a scene file holds "nan" for both.
    const f32 negative = std::bit_cast<f32>(0xFFC00000u), payload = std::bit_cast<f32>(0x7FA00001u);
    auto attributes = adopt(createAttributes());
    // Both patterns have all exponent bits set and a non-zero fraction, which makes them NaN. A C
    // library may print the first as "-nan", so the sign has to be dropped for equal text on every
    // platform. Texts are compared because a NaN is not equal even to itself.
    attributes->addFloat("f", negative);
    attributes->addVector3d("v", {payload, 1, negative});
    EXPECT_EQ(test::fromHostUnits(written(*attributes, false)),
              L"<attributes>\n\t<float name=\"f\" value=\"nan\" />\n"
              L"\t<vector3d name=\"v\" value=\"nan, 1.000000, nan\" />\n</attributes>\n");
}

TEST(AttributeXML, ReadingElements)
{
    // A document, and what `listed` must give after reading it.
    struct Case
    {
        const wchar* document;
        const wchar* attributes;
    };
    // The rules in the table: a missing value reads as zero and a missing name as an empty one; a
    // repeated name gives a second attribute, not an overwrite; user pointers, unknown elements,
    // comments and loose text are passed over. Elements after the closing tag are not read, but a
    // document with no block at all is read to its end.
    const Case cases[] = {
        {L"<attributes><int name=\"Id\" value=\"-3\"/><int name=\"Zero\"/></attributes>", L"int Id=-3;int Zero=0;"},
        {L"<attributes><bool name=\"A\" value=\"true\"/><bool name=\"A\" value=\"false\"/></attributes>",
         L"bool A=true;bool A=false;"},
        {L"<attributes><userPointer name=\"p\" value=\"0x1\"/><foo name=\"f\" value=\"1\"/><!-- c -->text"
         L"<floatlist name=\"l\" value=\"1\"/></attributes>",
         L""},
        // Type-named elements count at any depth.
        {L"<attributes><group><float name=\"f\" value=\"1.5\"/></group></attributes>", L"float f=1.500000;"},
        {L"<attributes><int name=\"a\" value=\"1\"/></attributes><int name=\"b\" value=\"2\"/>", L"int a=1;"},
        {L"<int name=\"a\" value=\"1\"/><int value=\"2\"/>", L"int a=1;int =2;"},
        {L"<attributes><enum name=\"e\" value=\"box\"/><string name=\"s\" value=\"x&amp;y\"/>"
         L"<color name=\"c\" value=\"ff000000\"/><binary name=\"b\" value=\"0aFF\"/></attributes>",
         L"enum e=box;string s=x&y;color c=ff000000;binary b=0aFF;"},
        // A name's UTF-8 bytes, listed one character each.
        {L"<attributes><int name=\"caf\u00E9\" value=\"1\"/></attributes>", L"int caf\u00C3\u00A9=1;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readListed(c.document), c.attributes) << c.document;

    // A name beyond U+00FF is not cut either.
    auto attributes = adopt(createAttributes());
    // U+0141 does not fit one byte; in UTF-8 it is C5 81, and cutting it to its low byte would
    // have left 41, the letter "A".
    ASSERT_TRUE(attributes->read(readerOf(L"<attributes><int name=\"\u0141\" value=\"1\"/></attributes>")));
    EXPECT_STREQ(attributes->getAttributeName(0), "\xC5\x81");
}

// A file written by hand in UTF-8, without a mark, as editors save it by default.
TEST(AttributeXML, TextOfAHandWrittenUTF8File)
{
    auto attributes = adopt(createAttributes());
    // The literal is split before "e" because a `\x` escape takes in every hex digit that follows:
    // `\x9Fe` would be one oversized value instead of a byte and a letter. The same holds for the
    // other split literals here, such as those before "b.obj".
    ASSERT_TRUE(attributes->read(readerOf("<attributes><string name=\"Caption\" value=\"Gr\xC3\xBC\xC3\x9F"
                                          "e \xE6\x97\xA5\xE6\x9C\xAC \xCE\xA9 \xF0\x9F\x98\x80\"/></attributes>")));
    EXPECT_EQ(attributes->getStringW("Caption"), L"Gr\u00FC\u00DFe \u65E5\u672C \u03A9 \U0001F600");
}

// Names (of files, nodes, textures and of the attributes themselves) reach the 8-bit side as UTF-8, whatever
// the file's encoding; names that were once written one character per byte keep those bytes.
TEST(AttributeXML, NamesReadAsTheirUTF8Bytes)
{
    // Covers an attribute's name, a string value and a texture's name at once, with characters of
    // two and of four UTF-8 bytes.
    const std::string utf8 = "<attributes><string name=\"Gr\xC3\xB6\xC3\x9F"
                             "e\" value=\"gr\xC3\xBCn a\xF0\x9F\x98\x80"
                             "b.obj\"/><texture name=\"T\" value=\"w\xC3\xA4nd.png\"/></attributes>";
    // The string value as UTF-8 bytes, expected from each encoding except Latin-1, which has no
    // U+1F600 and so uses a shorter value.
    const std::string grown = "gr\xC3\xBCn a\xF0\x9F\x98\x80"
                              "b.obj";
    struct Case
    {
        const char* encoding;
        std::string bytes;
    };
    // The marked and the unmarked form must read alike, and the mark itself must not end up in the
    // content.
    std::vector<Case> cases = {{"UTF-8 without a mark", utf8}, {"UTF-8", "\xEF\xBB\xBF" + utf8}};
    if (test::haveTool("iconv"))
        for (const char* encoding : {"UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"})
        {
            std::string bytes;
            // The mark is put in front before converting, since `iconv` adds none of its own when
            // the byte order is named. It turns into the target's own mark, for example FF FE for
            // UTF-16LE.
            ASSERT_TRUE(test::runTool(std::string("iconv -f UTF-8 -t ") + encoding, "\xEF\xBB\xBF" + utf8, bytes));
            cases.push_back({encoding, bytes});
        }
    // Latin-1 text without a mark reads as the characters it stands for.
    cases.push_back({"Latin-1", "<attributes><string name=\"Gr\xF6\xDF"
                                "e\" value=\"gr\xFCn\"/><texture name=\"T\" value=\"w\xE4nd.png\"/></attributes>"});

    // The texture is registered under its UTF-8 name, so the lookup succeeds only if the name
    // arrives in that form: the Latin-1 byte E4 has to become C3 A4 first.
    auto driver = makeRef<test::TextureDriver>(std::vector<std::string>{"w\xC3\xA4nd.png"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.encoding);
        auto attributes = adopt(createAttributes(driver));
        ASSERT_TRUE(attributes->read(readerOf(c.bytes)));
        EXPECT_STREQ(attributes->getAttributeName(0), "Gr\xC3\xB6\xC3\x9F"
                                                      "e");
        EXPECT_EQ(std::string(attributes->getStringByIndex(0).chars()),
                  std::string_view(c.encoding) == "Latin-1" ? "gr\xC3\xBCn" : grown);
        EXPECT_EQ(attributes->getTexture("T"), driver->texture(0));
        EXPECT_EQ(std::string(attributes->getString("T").chars()), "w\xC3\xA4nd.png");
    }

    // Written, a UTF-8 name is its characters, and it reads back to the same bytes; so does a name of the
    // older form, one character per byte.
    auto attributes = adopt(createAttributes(driver));
    // The texture below is added with an explicit name, and both names and values are given in
    // their 8-bit UTF-8 form, so the writer has to decode them.
    attributes->addString("Gr\xC3\xB6\xC3\x9F"
                          "e",
                          grown.c_str());
    attributes->addTexture("T", driver->texture(0), "w\xC3\xA4nd.png");
    const std::wstring text = test::fromHostUnits(written(*attributes, false));
    EXPECT_EQ(text, L"<attributes>\n\t<string name=\"Gr\u00F6\u00DFe\" value=\"gr\u00FCn a\U0001F600b.obj\" />\n"
                    L"\t<texture name=\"T\" value=\"w\u00E4nd.png\" />\n</attributes>\n");
    // The second document spells each UTF-8 byte as a character of its own. U+00C3 U+00B6 must be
    // taken as the bytes C3 B6; encoding each character again would give C3 83 C2 B6, and the
    // texture would no longer be found.
    for (const wchar* document : {text.c_str(), L"<attributes><string name=\"Gr\u00C3\u00B6\u00C3\u009Fe\" "
                                                L"value=\"gr\u00C3\u00BCn a\u00F0\u009F\u0098\u0080b.obj\"/>"
                                                L"<texture name=\"T\" value=\"w\u00C3\u00A4nd.png\"/></attributes>"})
    {
        auto back = adopt(createAttributes(driver));
        ASSERT_TRUE(back->read(readerOf(document)));
        EXPECT_STREQ(back->getAttributeName(0), "Gr\xC3\xB6\xC3\x9F"
                                                "e");
        EXPECT_EQ(std::string(back->getStringByIndex(0).chars()), grown);
        EXPECT_EQ(back->getTexture("T"), driver->texture(0));
    }
}

// The text kinds hold UTF-8 on the 8-bit side and characters on the wide side, whichever width a text came in,
// and the XML form writes the characters; a text of the older form, one character a byte, reads on the 8-bit
// side as those bytes.
TEST(AttributeXML, TextKindsKeepEveryCharacterInBothWidths)
{
    // One text in three spellings: its UTF-8 bytes, its characters, and the older form with one
    // character per UTF-8 byte. For plain ASCII such as "box" all three are the same.
    struct Text
    {
        const c8* utf8;
        const wchar* characters;
        const wchar* older;
    };
    const Text texts[] = {
        {"box", L"box", L"box"},
        {"gr\xC3\xBCn", L"gr\u00FCn", L"gr\u00C3\u00BCn"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", L"\u65E5\u672C", L"\u00E6\u0097\u00A5\u00E6\u009C\u00AC"},
        {"a\xF0\x9F\x98\x80", L"a\U0001F600", L"a\u00F0\u009F\u0098\u0080"},
    };
    // A way to put a text in a container under the name "t", with the element name it must be
    // written as. The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Kind
    {
        const wchar* element;
        void (*add)(IAttributes&, const Text&);
    };
    // "string" appears twice because a text may enter through the 8-bit or the wide call, and both
    // must behave alike afterwards. The enum is added without a list of literals, so its value is
    // kept as free text.
    const Kind kinds[] = {
        {L"string", [](IAttributes& a, const Text& t) { a.addString("t", t.utf8); }},
        {L"string", [](IAttributes& a, const Text& t) { a.addStringW("t", t.characters); }},
        {L"enum", [](IAttributes& a, const Text& t) { a.addEnum("t", t.utf8, nullptr); }},
    };
    for (const Kind& kind : kinds)
        for (const Text& text : texts)
        {
            SCOPED_TRACE(testing::Message() << stringc(stringw(kind.element)).chars() << " " << text.utf8);
            auto attributes = adopt(createAttributes());
            kind.add(*attributes, text);
            // Checked before any setter runs, so these two lines test the width the text was added
            // in; the setters then cross over in both directions.
            EXPECT_EQ(std::string(attributes->getString("t").chars()), text.utf8);
            EXPECT_EQ(attributes->getStringW("t"), text.characters);
            // Set through one width and read through the other, so a value cached for only one
            // side would show up as stale.
            attributes->setStringW("t", text.characters);
            EXPECT_EQ(std::string(attributes->getString("t").chars()), text.utf8);
            attributes->setString("t", text.utf8);
            EXPECT_EQ(attributes->getStringW("t"), text.characters);

            const std::wstring document = test::fromHostUnits(written(*attributes, false));
            // Ends just after the opening quote, so each document below adds its own spelling of
            // the text. None of the texts needs escaping, which allows plain joining.
            const std::wstring element = std::wstring(L"<") + kind.element + L" name=\"t\" value=\"";
            EXPECT_EQ(document, L"<attributes>\n\t" + element + text.characters + L"\" />\n</attributes>\n");
            const std::string handWritten = std::string("<attributes>") + stringc(stringw(element.c_str())).chars() +
                                            text.utf8 + "\"/></attributes>";
            const std::wstring older = L"<attributes>" + element + text.older + L"\"/></attributes>";
            // The same content comes once as marked wide text and once as unmarked UTF-8 bytes.
            // Each reader is used for a single read, since reading moves it forward.
            for (const RefPtr<IXMLReader>& reader : {readerOf(document.c_str()), readerOf(handWritten)})
            {
                auto back = adopt(createAttributes());
                ASSERT_TRUE(back->read(reader));
                EXPECT_EQ(std::string(back->getString("t").chars()), text.utf8);
                EXPECT_EQ(back->getStringW("t"), text.characters);
            }
            // For the older form only the 8-bit side is compared; nothing is asserted here about
            // its wide form.
            auto back = adopt(createAttributes());
            ASSERT_TRUE(back->read(readerOf(older.c_str())));
            EXPECT_EQ(std::string(back->getString("t").chars()), text.utf8);
        }
}

TEST(AttributeXML, StringArrays)
{
    auto attributes = adopt(createAttributes());
    ASSERT_TRUE(attributes->read(
        readerOf(L"<attributes><stringwarray name=\"s\" count=\"3\" value0=\"x\" value2=\"z\" value2=\"no\""
                 L" value01=\"no\" value3=\"beyond\"/><stringwarray name=\"none\" count=\"-1\" value0=\"a\"/>"
                 L"</attributes>")));
    // `count` fixes the length: `value1` is absent and leaves an empty string, and `value3` lies
    // past the end and is ignored. Of the two `value2` the first wins, and `value01` is not
    // accepted as another spelling of `value1`. A count of -1 gives an empty array.
    EXPECT_EQ(attributes->getArray("s"), (core::array<stringw>{L"x", L"", L"z"}));
    EXPECT_TRUE(attributes->getArray("none").empty());

    // A count is believed only as far as 65536 strings, or the element's attributes, can go.
    ASSERT_TRUE(attributes->read(
        readerOf(L"<attributes><stringwarray name=\"s\" count=\"2000000000\" value0=\"a\"/></attributes>")));
    const core::array<stringw> strings = attributes->getArray("s");
    // The count of 2000000000 is cut to 65536, not to the single string present. Stopping here on
    // a mismatch keeps the index below within the array.
    ASSERT_EQ(strings.size(), 65536u);
    EXPECT_EQ(strings[0], L"a");
}

TEST(AttributeXML, WhereReadingStartsAndStops)
{
    auto attributes = adopt(createAttributes());

    // With `singleElement` the reader must stand on the block; the container is emptied anyway.
    attributes->addInt("old", 1);
    auto reader = readerOf(L"<other/><attributes><int name=\"a\" value=\"1\"/></attributes>");
    ASSERT_TRUE(reader->read());
    // The reader stands on `<other/>`, so the call fails without searching ahead for the block.
    EXPECT_FALSE(attributes->read(reader, true));
    EXPECT_EQ(attributes->getAttributeCount(), 0u);

    // Reading stops at the block's closing tag and leaves the rest.
    reader = readerOf(L"<attributes><int name=\"a\" value=\"1\"/></attributes><int name=\"b\" value=\"2\"/>");
    ASSERT_TRUE(attributes->read(reader));
    // Being left on the closing tag means the caller's next `read` gives whatever follows the
    // block, here the element named "b".
    EXPECT_EQ(reader->getNodeType(), XML_NODE_ELEMENT_END);
    ASSERT_TRUE(reader->read());
    EXPECT_STREQ(reader->getAttributeValue(L"name"), L"b");

    // An empty block, whether the reader stands on it or meets it, holds nothing and takes nothing more.
    reader = readerOf(L"<node><attributes/><int name=\"next\" value=\"2\"/></node>");
    // Two steps, to `<node>` and then to `<attributes/>`. An empty element has no closing tag to
    // wait for, so a search for one would run on and swallow "next".
    ASSERT_TRUE(reader->read() && reader->read());
    ASSERT_TRUE(attributes->read(reader, true));
    EXPECT_EQ(attributes->getAttributeCount(), 0u);
    ASSERT_TRUE(reader->read());
    EXPECT_STREQ(reader->getAttributeValue(L"name"), L"next");

    reader = readerOf(L"<node><attributes/><int name=\"next\" value=\"2\"/></node>");
    ASSERT_TRUE(reader->read());
    // Here the reader is one step earlier, on `<node>`, and the call has to find the empty block
    // itself.
    ASSERT_TRUE(attributes->read(reader));
    EXPECT_EQ(attributes->getAttributeCount(), 0u);
    ASSERT_TRUE(reader->read());
    EXPECT_STREQ(reader->getAttributeValue(L"name"), L"next");

    // Null reader and writer.
    attributes->addInt("kept", 1);
    // Unlike a read that starts on the wrong element, a null reader is refused before the
    // container is emptied, so "kept" survives.
    EXPECT_FALSE(attributes->read(nullptr));
    EXPECT_FALSE(attributes->write(nullptr));
    EXPECT_EQ(attributes->getAttributeCount(), 1u);
}

TEST(AttributeXML, AFailedWriteIsReported)
{
    auto attributes = adopt(createAttributes());
    attributes->addString("s", "some text that does not fit");
    // The limits make the write fail at different points. With four-byte characters the mark, the
    // declaration and its newline take 23 * 4 = 92 bytes, so 40 runs out within the declaration
    // and 100 just after the block has begun. A new text must stay too long for the largest limit.
    for (size_t room : {size_t(0), size_t(40), size_t(100)})
    {
        auto file = makeRef<test::ByteWriteFile>(room);
        auto writer = adopt(createXMLWriter(file));
        EXPECT_FALSE(attributes->write(writer)) << room;
    }
}
