/*
 * Checks the XML writer by comparing its whole output with the exact text expected, and by reading
 * that output back. The fixture's tests write into a file in memory, whose bytes are turned back
 * into wide text for the comparison. Two more tests look at the failure flag, with no file and
 * with a file that falls short. The last test passes the written bytes to the wide and the 8-bit
 * reader and compares what they report, node by node.
 */
#include "xml_support.h"

#include "kel/io/IXMLReader.h"
#include "kel/io/IXMLWriter.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::io;
using test::ByteWriteFile;

namespace
{

// The file must stay declared before the writer: members are initialised in that order, and the
// writer is created from the file.
struct WriterFixture : testing::Test
{
    RefPtr<ByteWriteFile> file = makeRef<ByteWriteFile>();
    RefPtr<IXMLWriter> writer = adopt(createXMLWriter(file));

    std::wstring written() const { return test::fromHostUnits(file->bytes); }
};

} // namespace

TEST_F(WriterFixture, HeaderAndAnEmptyBlock)
{
    writer->writeXMLHeader();
    writer->writeElement(L"attributes", false);
    writer->writeLineBreak();
    writer->writeClosingTag(L"attributes");
    writer->writeLineBreak();
    EXPECT_EQ(written(), L"\uFEFF<?xml version=\"1.0\"?>\n<attributes>\n</attributes>\n");
    EXPECT_FALSE(writer->hasWriteFailed());
}

TEST_F(WriterFixture, AttributesAndEscapes)
{
    // Attributes come as pairs of name and value. The pair `b` has no value and the next one no
    // name; both are dropped, yet the list goes on to `c`. The apostrophe in the last value stays
    // unescaped.
    writer->writeElement(L"e", true, L"a", L"x<y", L"b", nullptr, nullptr, L"v", L"c", L"&\"'>");
    writer->writeText(L"it's \"&\"\x01");
    writer->writeComment(L"a -- <b>");
    // Three names but two values: `n3` has no partner and is left out.
    core::array<core::stringw> names{L"n1", L"n2", L"n3"}, values{L"1", L"2"};
    writer->writeElementWithLists(L"f", true, names, values);
    writer->writeElement(nullptr, true, L"a", L"1");
    writer->writeText(nullptr);
    EXPECT_EQ(written(), L"<e a=\"x&lt;y\" c=\"&amp;&quot;'&gt;\" />"
                         L"it's &quot;&amp;&quot;\x01"
                         L"<!--a -- &lt;b&gt;-->"
                         L"<f n1=\"1\" n2=\"2\" />");
}

TEST_F(WriterFixture, Indentation)
{
    writer->writeElement(L"a");
    writer->writeLineBreak();
    writer->writeElement(L"b");
    writer->writeText(L"t");
    writer->writeClosingTag(L"b");
    writer->writeLineBreak();
    writer->writeElement(L"c");
    writer->writeLineBreak();
    writer->writeElement(L"d", true);
    writer->writeLineBreak();
    writer->writeClosingTag(L"c");
    writer->writeLineBreak();
    // Once `e` holds text, its closing tag gets no tabs even after a line break; tabs there would
    // become part of the text.
    writer->writeElement(L"e");
    writer->writeText(L"u");
    writer->writeLineBreak();
    writer->writeClosingTag(L"e");
    writer->writeComment(L"x");
    writer->writeClosingTag(L"a");
    writer->writeLineBreak();
    // More closings than openings: no indentation until the level is above 0 again.
    writer->writeClosingTag(L"z");
    writer->writeElement(L"y");
    writer->writeElement(L"x");
    EXPECT_EQ(written(), L"<a>\n"
                         L"\t<b>t</b>\n"
                         L"\t<c>\n"
                         L"\t\t<d />\n"
                         L"\t</c>\n"
                         L"\t<e>u\n</e>"
                         L"<!--x--></a>\n"
                         L"</z><y><x>");
}

TEST(XMLWriter, WithoutAFileWritesNothing)
{
    auto writer = adopt(createXMLWriter(nullptr));
    writer->writeXMLHeader();
    writer->writeElement(L"a", false, L"b", L"c");
    writer->writeText(L"t");
    writer->writeComment(L"c");
    writer->writeClosingTag(L"a");
    writer->writeLineBreak();
    EXPECT_TRUE(writer->hasWriteFailed()) << "what had to be written is not";
}

TEST(XMLWriter, RemembersAFailedWrite)
{
    // `<a>` is three units of four bytes, 12 in all, so a limit of 10 cuts it off.
    auto file = makeRef<ByteWriteFile>(10);
    auto writer = adopt(createXMLWriter(file));
    writer->writeElement(L"a");
    EXPECT_TRUE(writer->hasWriteFailed());
    const size_t length = file->bytes.size();
    writer->writeLineBreak();
    EXPECT_EQ(file->bytes.size(), length);
    EXPECT_TRUE(writer->hasWriteFailed());
}

TEST_F(WriterFixture, ReadsBackInBothWidths)
{
    writer->writeXMLHeader();
    writer->writeElement(L"root", false, L"name", L"\u0141 & <\"q\"> 'x'");
    writer->writeText(L"a<b>&c\u20AC");
    writer->writeComment(L"note");
    writer->writeClosingTag(L"root");

    auto wide = adopt(createXMLReader(test::readFile(file->bytes)));
    auto narrow = adopt(createXMLReader8(test::readFile(file->bytes)));
    // The header is a processing instruction; then the element, the text, the comment and the end.
    ASSERT_TRUE(wide->read() && narrow->read());
    EXPECT_EQ(wide->getNodeType(), XML_NODE_UNKNOWN);
    ASSERT_TRUE(wide->read() && narrow->read());
    EXPECT_STREQ(wide->getAttributeValue(L"name"), L"\u0141 & <\"q\"> 'x'");
    EXPECT_STREQ(narrow->getAttributeValue("name"), "\xC5\x81 & <\"q\"> 'x'");
    ASSERT_TRUE(wide->read() && narrow->read());
    EXPECT_STREQ(wide->getNodeName(), L"a<b>&c\u20AC");
    EXPECT_STREQ(narrow->getNodeName(), "a<b>&c\xE2\x82\xAC");
    ASSERT_TRUE(wide->read() && narrow->read());
    EXPECT_EQ(narrow->getNodeType(), XML_NODE_COMMENT);
    ASSERT_TRUE(wide->read() && narrow->read());
    EXPECT_EQ(wide->getNodeType(), XML_NODE_ELEMENT_END);
    // `||` steps the narrow reader only when the wide one has ended, so the check passes only if
    // both have.
    EXPECT_FALSE(wide->read() || narrow->read());
}
