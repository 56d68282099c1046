#pragma once
// The XML library's text reader over a resource. Included only by the
// reader's sources.
#include <libxml/xmlreader.h>

#include <string>

#include "vexo/nocopy.h"
#include "vexo/xml/document_guard.h"

namespace vexo::resource {
class Resource;
}

namespace vexo::xml {

// One text reader fed through a read callback from the resource (not owned).
// No base URL, no forced encoding (the library detects it), recover mode, and
// never any network access; external entities and DTDs are neither loaded
// nor substituted. Every byte passes the document guard on its way: a
// document beyond its bounds (or a resource larger than a document may be)
// becomes a read error of the library, and Refusal says why.
class LibxmlResourceReader : private Nocopy {
public:
    static constexpr int kOptions = XML_PARSE_RECOVER | XML_PARSE_NONET;

    explicit LibxmlResourceReader(resource::Resource& resource);
    ~LibxmlResourceReader();

    xmlTextReaderPtr Get() const { return m_reader; }
    // The guard's reason when it refused the document, else empty.
    std::string Refusal() const { return m_guard.Reason(); }

private:
    static int ReadCallback(void* context, char* buffer, int length);

    resource::Resource& m_resource;
    DocumentGuard m_guard;
    xmlTextReaderPtr m_reader = nullptr;
};

} // namespace vexo::xml
