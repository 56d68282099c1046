#pragma once
// The XML library's text reader over a resource. Included only by the
// reader's sources.
#include <libxml/xmlreader.h>

#include "vexo/nocopy.h"

namespace vexo::resource {
class Resource;
}

namespace vexo::xml {

// One text reader fed through a read callback from the resource (not owned).
// No base URL, no forced encoding (the library detects it), recover mode, and
// never any network access; external entities and DTDs are neither loaded
// nor substituted.
class LibxmlResourceReader : private Nocopy {
public:
    static constexpr int kOptions = XML_PARSE_RECOVER | XML_PARSE_NONET;

    explicit LibxmlResourceReader(resource::Resource& resource);
    ~LibxmlResourceReader();

    xmlTextReaderPtr Get() const { return m_reader; }

private:
    static int ReadCallback(void* context, char* buffer, int length);

    resource::Resource& m_resource;
    xmlTextReaderPtr m_reader = nullptr;
};

} // namespace vexo::xml
