/*
 * Tests the streaming XML reader, which hands a document to handler objects as events while it
 * reads. An XmlRecorder logs the events and answers them from a policy; Parse wraps it in a Root
 * that checks the top element's name and runs a stream over text in memory. An event goes to a
 * wide and a narrow handler in a fixed order, and the second is asked when the first refuses. A
 * refusal by both makes Parse return false, while a document the library cannot read throws Gluck.
 * A stream can be made only while a Creator exists, so the fixture holds one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/xml/entity_guard.h"
#include "vexo/xml/stream.h"
#include "tests/support/xml_test_support.h"

using vexo::Gluck;
namespace converter = vexo::converter;
namespace resource = vexo::resource;
namespace xml = vexo::xml;
using xmltest::MemoryResource;

namespace {

// Records every event it is offered, as "<handler>:<event>:<text>", and
// answers from a policy; by default it accepts everything and reads child
// elements into further recorders that share its log.
class XmlRecorder : public xml::ObjectANSI, public xml::ObjectUnicode {
public:
    using Policy = std::function<bool(const std::string& event)>;

    // The log is held by reference and must outlive the recorder. Without a policy, each event is
    // accepted.
    explicit XmlRecorder(std::vector<std::string>& log, Policy policy = nullptr)
        : m_log(log), m_policy(std::move(policy))
    {}

    using xml::ObjectANSI::OnAttribute;
    using xml::ObjectANSI::OnNode;
    using xml::ObjectANSI::OnText;
    using xml::ObjectUnicode::OnAttribute;
    using xml::ObjectUnicode::OnNode;
    using xml::ObjectUnicode::OnText;

    bool OnNode(xml::Provider& p, const std::string& name) override { return Child(p, "N:node:" + name); }
    bool OnNode(xml::Provider& p, const std::wstring& name) override { return Child(p, "W:node:" + Narrow(name)); }
    bool OnText(xml::Provider&, const std::string& text) override { return Answer("N:text:" + text); }
    bool OnText(xml::Provider&, const std::wstring& text) override { return Answer("W:text:" + Narrow(text)); }
    bool OnAttribute(xml::Provider&, const std::string& n, const std::string& v) override
    {
        return Answer("N:attr:" + n + "=" + v);
    }
    bool OnAttribute(xml::Provider&, const std::wstring& n, const std::wstring& v) override
    {
        return Answer("W:attr:" + Narrow(n) + "=" + Narrow(v));
    }
    bool OnEndNode(xml::Provider&) override { return Answer("end"); }

private:
    // Wide text is logged as UTF-8, so one list of narrow strings can describe events from both
    // kinds of handler.
    static std::string Narrow(const std::wstring& w) { return converter::WideToUtf8(w); }

    // The event is logged before the policy is asked, so refused events show up in the log too.
    bool Answer(const std::string& event)
    {
        m_log.push_back(event);
        return m_policy ? m_policy(event) : true;
    }
    // An accepted element is read to its end inside this call by a fresh recorder with the same
    // log and policy. The child's result becomes this handler's answer, so a failure deep in the
    // tree travels up through each enclosing OnNode.
    bool Child(xml::Provider& p, const std::string& event)
    {
        if (!Answer(event))
            return false;
        XmlRecorder child(m_log, m_policy);
        return p.ParseObject(child);
    }

    std::vector<std::string>& m_log;
    Policy m_policy;
};

// Returns false when a handler refuses or the top element is not rootName; a malformed document
// leaves as a Gluck exception instead. Needs a live xml::Creator, as the stream's constructor
// throws without one.
bool Parse(const std::string& document, xml::Object& target, const std::string& rootName = "Root")
{
    xml::Root root(target, rootName);
    xml::StreamResource stream(MemoryResource(document));
    return stream.Parse(root);
}

bool StartsWith(const std::string& s, const char* prefix)
{
    // Searching backwards from position 0 can match at the start of the string alone, so the rest
    // is not scanned.
    return s.rfind(prefix, 0) == 0;
}

class XmlStream : public ::testing::Test {
protected:
    // Makes streams available for the length of a test; the XmlStreamFactory tests do without the
    // fixture to control this themselves.
    xml::Creator service;
};

} // namespace

TEST_F(XmlStream, ElementsAndAttributesGoWideFirstCDataNarrowFirst)
{
    std::vector<std::string> log;
    // The wide handler refuses everything, so every event reaches both.
    XmlRecorder target(log, [](const std::string& e) { return !StartsWith(e, "W:"); });
    ASSERT_TRUE(Parse("<Root a=\"1\"><Child/><![CDATA[x]]></Root>", target));
    const std::vector<std::string> expected = {
        "W:attr:a=1", "N:attr:a=1",                   // attribute: wide, then narrow
        "W:node:Child", "N:node:Child", "end",        // child element, read at once (empty)
        "N:text:x",                                   // CDATA: narrow first, which accepts
        "end",
    };
    EXPECT_EQ(log, expected);

    // When the first handler accepts, the second is not asked.
    log.clear();
    // With the narrow handler refusing, the attribute stops at the wide one, which is asked first,
    // while the CDATA goes on from narrow to wide.
    XmlRecorder wideOnly(log, [](const std::string& e) { return !StartsWith(e, "N:"); });
    ASSERT_TRUE(Parse("<Root a=\"1\"><![CDATA[x]]></Root>", wideOnly));
    EXPECT_EQ(log, (std::vector<std::string>{"W:attr:a=1", "N:text:x", "W:text:x", "end"}));
}

TEST_F(XmlStream, TheFirstRefusalEndsTheWholeParse)
{
    // For attributes and elements the narrow handler is asked last, so its refusal is the last
    // entry. For CDATA the narrow one comes first, so the wide handler's refusal still follows it:
    // N:text:no, then W:text:no.
    const struct {
        const char* document;
        const char* refused;
        const char* lastSeen;
    } cases[] = {
        {"<Root><A><B bad=\"1\"/></A><C/></Root>", "N:attr:bad=1", "N:attr:bad=1"},
        {"<Root><A/><Unknown/><C/></Root>", "N:node:Unknown", "N:node:Unknown"},
        {"<Root><A><![CDATA[no]]></A><C/></Root>", "N:text:no", "W:text:no"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> log;
        const std::string refused = c.refused;
        // The wide handler refuses everything; the narrow one refuses one event.
        XmlRecorder target(log, [&](const std::string& e) { return !StartsWith(e, "W:") && e != refused; });
        EXPECT_FALSE(Parse(c.document, target)) << c.document;
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.lastSeen) << c.document; // nothing after the refusal
    }
}

TEST_F(XmlStream, PlainTextCommentsAndProcessingInstructionsNeverReachALoader)
{
    std::vector<std::string> log;
    XmlRecorder target(log);
    ASSERT_TRUE(Parse("<?xml version=\"1.0\"?><!-- before --><Root>plain text<!-- c --><?pi data?>\n  "
                      "<A>more</A></Root><!-- after -->",
                      target));
    // The first end belongs to A and the second to Root. Neither "plain text" nor "more" is
    // logged, since OnText is reached by CDATA sections and not by ordinary text.
    EXPECT_EQ(log, (std::vector<std::string>{"W:node:A", "end", "end"}));
}

TEST_F(XmlStream, AnEmptyChildGetsItsAttributesThenItsEndWithoutFurtherReads)
{
    std::vector<std::string> log;
    XmlRecorder target(log);
    ASSERT_TRUE(Parse("<Root><Child x=\"1\" y=\"2\"/><Next/></Root>", target));
    EXPECT_EQ(log, (std::vector<std::string>{"W:node:Child", "W:attr:x=1", "W:attr:y=2", "end", "W:node:Next", "end",
                                             "end"}));
}

TEST_F(XmlStream, TheRootAcceptsOnlyItsExpectedName)
{
    std::vector<std::string> log;
    XmlRecorder target(log);
    // A wrong top element is a plain refusal, not an exception, and the target hears nothing of
    // it.
    EXPECT_FALSE(Parse("<Other/>", target));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(Parse("<root/>", target)); // case matters
    EXPECT_TRUE(Parse("<Root/>", target));
    // The single entry comes from the third document; the two refused ones added nothing.
    EXPECT_EQ(log, std::vector<std::string>{"end"});

    // A root made from a wide name matches through the wide handler.
    log.clear();
    // The name é is one wide character here and the two bytes C3 A9 in the document, so a match
    // shows that the element name was converted before the comparison.
    xml::Root wide(target, std::wstring(L"R\u00e9sum\u00e9"));
    xml::StreamResource stream(MemoryResource("<R\xc3\xa9sum\xc3\xa9/>"));
    EXPECT_TRUE(stream.Parse(wide));
    EXPECT_EQ(log, std::vector<std::string>{"end"});
}

TEST_F(XmlStream, AnEndHookThatRefusesFailsTheParse)
{
    std::vector<std::string> log;
    // Refuses just the end events, so A itself is accepted and entered before the failure. Both
    // end entries below are A's: the parse stops before Root's own end.
    XmlRecorder target(log, [](const std::string& e) { return e != "end"; });
    EXPECT_FALSE(Parse("<Root><A/></Root>", target));
    // The child's failure is the wide handler's answer, so the narrow handler
    // is asked next; its read of the child fails the same way.
    EXPECT_EQ(log, (std::vector<std::string>{"W:node:A", "end", "N:node:A", "end"}));
}

TEST_F(XmlStream, AMissingResourceIsAFailedParse)
{
    std::vector<std::string> log;
    XmlRecorder target(log);
    xml::Root root(target, "Root");
    // A null resource is accepted by the constructor and shows up as a false result from Parse,
    // not as a Gluck.
    xml::StreamResource stream(nullptr);
    EXPECT_FALSE(stream.Parse(root));
}

TEST_F(XmlStream, MalformedDocumentsRaiseTheReadersError)
{
    // In order: a mismatched end tag, no content, a missing end tag, a second top element, and a
    // byte that is not valid UTF-8.
    for (const char* document : {"<Root><A></Root>", "", "<Root>", "<Root/><Second/>", "<Root>\xff</Root>"}) {
        std::vector<std::string> log;
        XmlRecorder target(log);
        try {
            Parse(document, target);
            // ADD_FAILURE records the problem and lets the loop go on to the next document, where
            // FAIL would leave the test.
            ADD_FAILURE() << "no error for " << document;
        } catch (const Gluck& e) {
            EXPECT_EQ(e.place, "vexo::xml::StreamXmlReader::ParseObject");
            EXPECT_TRUE(StartsWith(e.description, "Libxml2 refused to parse document: ")) << e.description;
            // Something must follow the fixed prefix, so the library's own reason has to be in the
            // message.
            EXPECT_GT(e.description.size(), std::string("Libxml2 refused to parse document: ").size());
        }
    }
}

TEST_F(XmlStream, MalformedUtf8FileFailsWithTheLibrarysMessage)
{
    std::vector<std::string> log;
    XmlRecorder target(log);
    xml::Root root(target, "Settings");
    xml::StreamResource stream(MemoryResource(xmltest::ReadTestData("xml/malformed_utf8.xml")));
    try {
        stream.Parse(root);
        FAIL() << "malformed UTF-8 parsed";
    } catch (const Gluck& e) {
        EXPECT_NE(e.description.find("UTF-8"), std::string::npos) << e.description;
    }
    // The bad value never reached a handler.
    for (const auto& e : log)
        EXPECT_EQ(e.find("Bad"), std::string::npos) << e;
}

TEST_F(XmlStream, TextThatIsNotUtf8CannotReachAWideHandler)
{
    // The reader hands only valid UTF-8 on; an object that receives anything
    // else refuses instead of letting a conversion error escape.
    std::vector<std::string> log;
    XmlRecorder target(log);
    // A stand-alone provider lets the Dispatch methods be called without a stream. Its ParseObject
    // succeeds, so a false result below cannot come from reading a child.
    struct NoProvider : xml::Provider {
        bool ParseObject(xml::Object&) override { return true; }
    } provider;
    // C3 opens a two-byte sequence, but 28 cannot continue one. Elements and attributes go to the
    // wide handler first, and the failed conversion ends the dispatch: the empty log shows that
    // the narrow handler is not tried either.
    EXPECT_FALSE(target.DispatchNode(provider, "A\xc3\x28"));
    EXPECT_FALSE(target.DispatchAttribute(provider, "a", "\xff"));
    EXPECT_TRUE(log.empty());
    // The narrow handler is asked first for text, and may take the bytes.
    EXPECT_TRUE(target.DispatchText(provider, "\xff"));
    EXPECT_EQ(log, std::vector<std::string>{"N:text:\xff"});
}

TEST_F(XmlStream, Utf16FileWithByteOrderMark)
{
    std::vector<std::string> log;
    XmlRecorder target(log);
    xml::Root root(target, "Settings");
    xml::StreamResource stream(MemoryResource(xmltest::ReadTestData("xml/utf16_bom.xml")));
    ASSERT_TRUE(stream.Parse(root));
    EXPECT_EQ(log[0], "W:node:String");
    // Entry 1 is left unchecked; Value is the third event. The UTF-16 text arrives as the same
    // characters a UTF-8 file would give.
    EXPECT_EQ(log[2], "W:attr:Value=Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x93 \xe6\x97\xa5\xe6\x9c\xac");
}

TEST_F(XmlStream, ExternalEntitiesAndDtdsAreNeitherExpandedNorFetched)
{
    const int refusedBefore = xml::GetRefusedExternalLoads();
    std::vector<std::string> log;
    XmlRecorder target(log);
    xml::Root root(target, "Settings");
    xml::StreamResource stream(MemoryResource(xmltest::ReadTestData("xml/external_entity.xml")));
    ASSERT_TRUE(stream.Parse(root));
    for (const auto& e : log)
        EXPECT_EQ(e.find("SECRET-MARKER"), std::string::npos) << e;
    // The String element got no default attribute from the external DTD.
    EXPECT_EQ(log, (std::vector<std::string>{"W:node:String", "W:attr:Name=Leak", "end", "W:node:Bool",
                                             "W:attr:Name=ForceFiltration", "W:attr:Value=true", "end", "end"}));
    // The library never even asked for an external resource.
    EXPECT_EQ(xml::GetRefusedExternalLoads(), refusedBefore);
}

TEST_F(XmlStream, APartlyReadObjectKeepsWhatItReceived)
{
    std::vector<std::string> log;
    // Matches the attribute in both its W: and N: form, so neither handler takes it. The attribute
    // a=1 was delivered before that and is not taken back; c=3 and the end never arrive.
    XmlRecorder target(log, [](const std::string& e) { return e.find("b=2") == std::string::npos; });
    EXPECT_FALSE(Parse("<Root a=\"1\" b=\"2\" c=\"3\"/>", target));
    EXPECT_EQ(log, (std::vector<std::string>{"W:attr:a=1", "W:attr:b=2", "N:attr:b=2"}));
}

TEST(XmlStreamFactory, WithoutTheServiceNoStreamCanBeMade)
{
    // This is a plain TEST without the fixture, so no Creator exists yet. The exception is the one
    // an empty std::function throws when called, and it comes from the constructor, before any
    // parsing.
    EXPECT_THROW(xml::StreamResource stream(MemoryResource("<Root/>")), std::bad_function_call);
    {
        xml::Creator service;
        std::vector<std::string> log;
        XmlRecorder target(log);
        EXPECT_TRUE(Parse("<Root/>", target));
    }
    // The block's Creator is gone, and the ability to make streams went with it.
    EXPECT_THROW(xml::StreamResource stream(MemoryResource("<Root/>")), std::bad_function_call);
}

TEST(XmlStreamFactory, AnInnerServiceGoingAwayLeavesTheOuterOneWorking)
{
    // Creators may nest: the inner one's destructor must not take away what the outer one still
    // provides.
    xml::Creator outer;
    {
        xml::Creator inner;
    }
    std::vector<std::string> log;
    XmlRecorder target(log);
    EXPECT_TRUE(Parse("<Root/>", target));
}

TEST(XmlStreamFactory, AnInstalledFactoryMakesTheStreams)
{
    xml::Creator service;
    struct FixedStream : xml::Stream {
        bool Parse(xml::Object&) override { return true; }
    };
    int made = 0;
    // The factory drops the resource it is given and counts its calls through a reference to the
    // local variable made.
    xml::SetStreamFactory([&](std::unique_ptr<resource::Resource>) -> std::unique_ptr<xml::Stream> {
        ++made;
        return std::make_unique<FixedStream>();
    });
    std::vector<std::string> log;
    XmlRecorder target(log);
    // Success on text that is no XML shows that the installed stream answered and the library's
    // reader was not involved.
    EXPECT_TRUE(Parse("not even XML", target));
    EXPECT_EQ(made, 1);
}

namespace {

// A resource that says it is huge and counts what is read from it.
class HugeResource : public resource::Resource {
public:
    explicit HugeResource(int& reads) : m_reads(reads) {}
    // Counts the call and reports 0 bytes, so a reader that did ask would get no data.
    std::int32_t Read(void*, std::int32_t) override { return ++m_reads, 0; }
    std::int32_t Skip(std::int32_t) override { return 0; }
    bool IsOk() override { return true; }
    // 1 << 30 is 1 GiB, 128 times the 8 MiB limit, so the size alone is enough for a refusal.
    std::int32_t GetSize() override { return std::int32_t(1) << 30; }
    std::int32_t Tell() override { return 0; }
    void Seek(std::int32_t) override {}

private:
    int& m_reads;
};

} // namespace

TEST_F(XmlStream, DocumentsBeyondTheGuardsBoundsFailLikeMalformedOnes)
{
    // An element with hundreds of thousands of attributes would keep the
    // library busy for minutes; it is refused at the first read past the bound.
    std::string many = "<Root><Item";
    // This makes about 2.1 MB of text, well under 8 MiB, so it is the attribute count that trips
    // the guard.
    for (int i = 0; i < 200000; ++i)
        many += " a" + std::to_string(i) + "=\"\"";
    many += "/></Root>";
    // FF FE is the little-endian byte order mark; each ASCII character then becomes itself
    // followed by a zero byte. The first 100000 characters still hold about 11,000 attributes, far
    // more than 256, so the cut-off end of the document is not what gets reported.
    std::string utf16 = "\xFF\xFE"; // the same in UTF-16
    for (char c : many.substr(0, 100000))
        utf16 += std::string{c, '\0'};

    const struct {
        const char* what;
        // A function and not a resource, because a stream takes ownership of the one it is given;
        // the loop makes each when its case runs. The "too large" text is 8,388,608 spaces plus 13
        // bytes of tags, just over the limit.
        std::function<std::unique_ptr<resource::Resource>()> resource;
        const char* why;
    } cases[] = {
        {"many attributes", [&] { return MemoryResource(many); }, "an element has more than 256 attributes"},
        {"many attributes, UTF-16", [&] { return MemoryResource(utf16); }, "an element has more than 256 attributes"},
        {"too large", [&] { return MemoryResource("<Root>" + std::string(8 << 20, ' ') + "</Root>"); },
         "the document is larger than 8 MiB"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> log;
        XmlRecorder target(log);
        xml::Root root(target, "Root");
        try {
            xml::StreamResource stream(c.resource());
            stream.Parse(root);
            ADD_FAILURE() << "no error for " << c.what;
        } catch (const Gluck& e) {
            EXPECT_EQ(e.place, "vexo::xml::StreamXmlReader::ParseObject") << c.what;
            EXPECT_EQ(e.description, std::string("Libxml2 refused to parse document: ") + c.why) << c.what;
        }
        EXPECT_TRUE(log.empty()) << c.what; // the element never reached the loader
    }

    // A resource larger than any document is refused before it is read.
    int reads = 0;
    std::vector<std::string> log;
    XmlRecorder target(log);
    xml::Root root(target, "Root");
    xml::StreamResource huge(std::make_unique<HugeResource>(reads));
    EXPECT_THROW(huge.Parse(root), Gluck);
    EXPECT_EQ(reads, 0);
}
