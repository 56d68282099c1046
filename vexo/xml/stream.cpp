/*
 * Reads an XML document from a resource with libxml2's pull reader and feeds it to loader objects.
 * A parse starts at the document level with a Root, which matches the document element and passes
 * its target back to ParseObject; loaders recurse the same way for their children, all sharing one
 * reader position. A false answer from a loader unwinds the recursion, and the reason is kept per
 * thread for the caller to turn into text. Input the library cannot read raises Gluck instead. The
 * stream factory and the library's setup last as long as some Creator lives.
 */
#include "vexo/xml/stream.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include "vexo/gluck.h"
#include "vexo/resource/resource.h"
#include "vexo/service_trace.h"
#include "vexo/xml/entity_guard.h"
#include "vexo/xml/libxml_reader.h"

namespace vexo::xml {

namespace {

// IsReaderError compares against this, so an error thrown with this place counts as a fault of the
// document.
constexpr const char* kParsePlace = "vexo::xml::StreamXmlReader::ParseObject";
constexpr const char* kRefused = "Libxml2 refused to parse document: ";

// Node types of the text reader that the walk handles.
constexpr int kElement = 1;
constexpr int kCData = 4;
constexpr int kEndElement = 15;

// A local static is built on first use, so setting the factory does not depend on the
// initialisation order of other globals.
StreamFactory& Factory()
{
    static StreamFactory factory;
    return factory;
}

// The library's own messages go to the caller through the exception text,
// not to the standard error stream.
void QuietErrors(void*, xmlErrorPtr) {}

// Copies because the reader owns its strings and may drop them when it moves on; null becomes an
// empty string.
std::string Text(const xmlChar* text)
{
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

} // namespace

bool IsReaderError(const Gluck& error)
{
    return error.place == kParsePlace;
}

// ---- LibxmlResourceReader ----

LibxmlResourceReader::LibxmlResourceReader(resource::Resource& resource) : m_resource(resource)
{
    // Refused before a byte is read when what is left is more than a document may be.
    m_guard.Announce(std::int64_t(resource.GetSize()) - resource.Tell());
    InstallEntityGuard();
    // ParseObject reads the last error after a failed read, which must not be one left by an
    // earlier document.
    xmlResetLastError();
    // The reader keeps this as its callback context, so the object must stay at its address. The
    // null close callback leaves the resource open for its owner.
    m_reader = xmlReaderForIO(&LibxmlResourceReader::ReadCallback, nullptr, this, nullptr, nullptr, kOptions);
    // The guard is asked first so that its refusal is reported as a document error; other creation
    // failures carry a different place.
    if (!m_reader && m_guard.IsRefused())
        throw Gluck(kParsePlace, std::string(kRefused) + m_guard.Reason());
    if (!m_reader)
        throw Gluck("vexo::xml::LibxmlResourceReader::LibxmlResourceReader", "Failed to create libxml reader");
    xmlTextReaderSetStructuredErrorHandler(m_reader, &QuietErrors, nullptr);
}

LibxmlResourceReader::~LibxmlResourceReader()
{
    xmlFreeTextReader(m_reader);
}

int LibxmlResourceReader::ReadCallback(void* context, char* buffer, int length)
{
    // Nothing may unwind through the library's frames: a failing source is a
    // read error of the document.
    try {
        auto* self = static_cast<LibxmlResourceReader*>(context);
        if (self->m_guard.IsRefused())
            return -1;
        int count = self->m_resource.Read(buffer, length);
        // Clamped so that Feed stays inside the buffer: with length 4000, a count of 4100 becomes
        // 4000 and -7 becomes -1. Zero passes through as end of input.
        count = count < 0 ? -1 : (count > length ? length : count);
        if (count > 0 && !self->m_guard.Feed(buffer, static_cast<std::size_t>(count)))
            return -1; // the library never sees the bytes that broke a bound
        return count;
    } catch (...) {
        return -1;
    }
}

// ---- Refusals ----

namespace {

thread_local Refusal t_refusal;

// An empty text means that nothing is recorded yet. If B inside A refuses an attribute, that
// reason is stored first, and A's later "element <B> is not taken here" is dropped as the calls
// return.
void Record(int line, const std::string& what)
{
    if (!t_refusal.what.empty())
        return;
    t_refusal.line = line;
    t_refusal.what = what;
    t_refusal.file.clear();
}

} // namespace

const Refusal& LastRefusal()
{
    return t_refusal;
}

void Refuse(Provider& provider, const std::string& what)
{
    const auto* reader = dynamic_cast<const StreamXmlReader*>(&provider);
    Record(reader ? reader->GetLine() : 0, what);
}

namespace {

thread_local std::string t_document;

} // namespace

const std::string& CurrentDocument()
{
    return t_document;
}

// Nested names behave as a stack: the outer name is moved out before the new one replaces it, so
// instances must end in reverse order.
DocumentName::DocumentName(std::string name) : m_outer(std::move(t_document))
{
    t_document = std::move(name);
}

DocumentName::~DocumentName()
{
    t_document = std::move(m_outer);
}

std::string WhereNow(Provider& provider)
{
    const auto* reader = dynamic_cast<const StreamXmlReader*>(&provider);
    const int line = reader ? reader->GetLine() : 0;
    if (t_document.empty())
        return line > 0 ? "line " + std::to_string(line) : std::string();
    return line > 0 ? t_document + ":" + std::to_string(line) : t_document;
}

void RefuseAt(int line, const std::string& what)
{
    Record(line, what);
}

// The innermost file reader claims first; outer readers then find the file set and leave it alone.
void ClaimRefusal(const std::string& file)
{
    if (!t_refusal.what.empty() && t_refusal.file.empty())
        t_refusal.file = file;
}

std::string RefusalText(const std::string& file, const std::string& fallback)
{
    if (t_refusal.what.empty())
        return fallback;
    const std::string at = t_refusal.file + ":" + std::to_string(t_refusal.line) + ": " + t_refusal.what;
    if (t_refusal.file == file)
        return at;
    if (t_refusal.file.empty())
        return file + ":" + std::to_string(t_refusal.line) + ": " + t_refusal.what;
    return fallback + " (" + at + ")";
}

// ---- StreamXmlReader ----

StreamXmlReader::StreamXmlReader(std::unique_ptr<resource::Resource> resource) : m_resource(std::move(resource)) {}

StreamXmlReader::~StreamXmlReader() = default;

bool StreamXmlReader::Parse(Object& root)
{
    // Whatever an earlier document was refused for is not this one's cause,
    // even when this one is missing.
    t_refusal = Refusal();
    if (!m_resource)
        return false;
    // Dropped first so that the old reader is gone before the new one starts on the same resource,
    // and none remains if construction throws.
    m_reader.reset();
    m_reader = std::make_unique<LibxmlResourceReader>(*m_resource);
    return ParseObject(root);
}

// Expects the reader on the object's start tag, or before the first node for the document level,
// and consumes up to the matching end tag. A loader that accepts a non-empty child must read it
// through ParseObject; otherwise the child's content arrives here and its end tag ends this
// object.
bool StreamXmlReader::ParseObject(Object& object)
{
    VEXO_ASSERT(m_reader);
    xmlTextReaderPtr reader = m_reader->Get();

    if (xmlTextReaderHasAttributes(reader) == 1) {
        while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
            const std::string name = Text(xmlTextReaderConstName(reader));
            const std::string value = Text(xmlTextReaderConstValue(reader));
            if (!object.DispatchAttribute(*this, name, value)) {
                // Back to the element, or the message would name the attribute as the element.
                xmlTextReaderMoveToElement(reader);
                Record(GetLine(), "<" + Text(xmlTextReaderConstName(reader)) + ">: attribute " + name + "=\"" +
                                      value + "\" is not taken (no such attribute, or a value of another kind)");
                return false;
            }
        }
        // On an attribute the node type is not kElement, so the empty-element test below would
        // fail and the loop would read on into the siblings.
        xmlTextReaderMoveToElement(reader);
    }

    // The library reports no end event for <A/>, so the object is ended here; <A></A> does produce
    // one and ends in the loop.
    if (xmlTextReaderNodeType(reader) == kElement && xmlTextReaderIsEmptyElement(reader) == 1) {
        if (!object.OnEndNode(*this)) {
            Record(GetLine(), "<" + Text(xmlTextReaderConstName(reader)) + "> is incomplete");
            return false;
        }
        return true;
    }

    for (;;) {
        const int result = xmlTextReaderRead(reader);
        // End of input is the normal finish of the document level, which has no end tag; OnEndNode
        // is not called for it.
        if (result == 0)
            return true;
        if (result < 0) {
            // The guard's reason comes first, since the library itself only saw a failed read.
            std::string why = m_reader->Refusal();
            if (why.empty()) {
                const xmlError* error = xmlGetLastError();
                why = error && error->message ? error->message : "";
            }
            throw Gluck(kParsePlace, std::string(kRefused) + why);
        }
        switch (xmlTextReaderNodeType(reader)) {
        case kElement: {
            // Name and line are taken before the dispatch, which moves the reader through the
            // child.
            const std::string name = Text(xmlTextReaderConstName(reader));
            const int line = GetLine();
            if (!object.DispatchNode(*this, name)) {
                Record(line, "element <" + name + "> is not taken here");
                return false;
            }
            break;
        }
        case kCData:
            if (!object.DispatchText(*this, Text(xmlTextReaderConstValue(reader))))
                return false;
            break;
        case kEndElement:
            if (!object.OnEndNode(*this)) {
                Record(GetLine(), "<" + Text(xmlTextReaderConstName(reader)) + "> is incomplete");
                return false;
            }
            return true;
        default:
            // Character text, white space, comments, processing instructions,
            // document types and entity references never reach a loader.
            break;
        }
    }
}

int StreamXmlReader::GetLine() const
{
    if (!m_reader)
        return 0;
    xmlNodePtr node = xmlTextReaderCurrentNode(m_reader->Get());
    // An attribute's line is its element's.
    if (node && node->type == XML_ATTRIBUTE_NODE)
        node = node->parent;
    // The library gives -1 for an unknown line; anything not positive becomes 0.
    const long line = node ? xmlGetLineNo(node) : -1;
    return line > 0 ? static_cast<int>(line) : 0;
}

// ---- Stream factory and StreamResource ----

void SetStreamFactory(StreamFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<Stream> CreateStream(std::unique_ptr<resource::Resource> resource)
{
    return Factory()(std::move(resource));
}

StreamResource::StreamResource(std::unique_ptr<resource::Resource> resource)
    : m_stream(CreateStream(std::move(resource)))
{
}

StreamResource::~StreamResource() = default;

bool StreamResource::Parse(Object& root)
{
    return m_stream ? m_stream->Parse(root) : false;
}

// ---- Root ----

Root::Root(Object& target, const std::string& name) : m_target(&target), m_name(name) {}

Root::Root(Object& target, const std::wstring& name) : m_target(&target), m_wideName(name) {}

// With the expected name "Expected", a document starting with <Other> is refused here before the
// target sees anything.
bool Root::OnNode(Provider& provider, const std::string& name)
{
    if (m_name.empty() || name != m_name)
        return false;
    return provider.ParseObject(*m_target);
}

bool Root::OnNode(Provider& provider, const std::wstring& name)
{
    if (m_wideName.empty() || name != m_wideName)
        return false;
    return provider.ParseObject(*m_target);
}

void Root::save_attributes(Writer& writer)
{
    writer.AddChild(m_name, *m_target);
}

// ---- Creator ----

namespace {
// Several XML services may live at once (a second application does not refuse
// one): the first one sets the library up and the last one tears it down, so
// an inner service going away leaves the outer one working.
int g_liveCreators = 0;
} // namespace

Creator::Creator()
{
    TraceService("vexo::xml::Creator", true);
    // The first creator sees 0 and goes on to the setup; a second sees 1 and leaves the installed
    // factory as it is.
    if (g_liveCreators++ > 0)
        return;
    SetStreamFactory([](std::unique_ptr<resource::Resource> resource) -> std::unique_ptr<Stream> {
        return std::make_unique<StreamXmlReader>(std::move(resource));
    });
    xmlInitGlobals();
    xmlInitParser();
    InstallEntityGuard();
}

Creator::~Creator()
{
    TraceService("vexo::xml::Creator", false);
    if (--g_liveCreators > 0)
        return;
    // From here CreateStream throws until a factory is set again. Readers must be gone by now,
    // because the cleanup frees library state they rely on.
    SetStreamFactory(nullptr);
    xmlCleanupParser();
    xmlCleanupGlobals();
}

} // namespace vexo::xml
