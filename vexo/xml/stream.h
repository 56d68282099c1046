#pragma once
// Parsing one resource into a loader.
//
// The usual sequence of every loader:
//     MyLoader target;
//     vexo::xml::Root root(target, "Expected");
//     vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(name));
//     if (!stream.Parse(root))
//         throw vexo::GluckBadResource(place, message, name);
// A resource that did not open (null) makes Parse return false. A document
// that the XML library cannot read, or that exceeds the bounds of
// DocumentGuard (size, attributes per element), raises vexo::Gluck with the
// place "vexo::xml::StreamXmlReader::ParseObject".
#include <functional>
#include <memory>
#include <string>

#include "vexo/creator.h"
#include "vexo/nocopy.h"
#include "vexo/xml/object.h"

namespace vexo {
class Gluck;
}

namespace vexo::resource {
class Resource;
}

namespace vexo::xml {

// True for the reader's own error (the place above): the document itself
// could not be read. A loader that parses a document inside another's parse
// turns it into its own error, so that the outer loader does not take it
// for a fault of its document.
bool IsReaderError(const Gluck& error);

// What a parse refused first: the line and what it was (an attribute or
// an element its loader did not take, or a loader's own reason), and the
// file it lies in once a reader of files has claimed it. A loader's false
// answer unwinds the whole parse, so the first refusal recorded is the one
// at fault; one per thread, cleared when a parse of a document starts.
struct Refusal {
    int line = 0;
    std::string what;
    std::string file; // "" until claimed
};
const Refusal& LastRefusal();
// Records why the loader refuses what the provider hands it now, at the
// provider's line, unless a refusal is recorded already (a deeper one).
void Refuse(Provider& provider, const std::string& what);
// The file a reader of files is parsing now on this thread ("" when none
// said): loaders that keep what they read for later (an animation's values,
// checked when it is made for a node) name their file and line with it.
// DocumentName sets it for its lifetime, the outer one back at its end.
const std::string& CurrentDocument();
class DocumentName : private Nocopy {
public:
    explicit DocumentName(std::string name);
    ~DocumentName();

private:
    std::string m_outer;
};
// "FILE:LINE" of the element the provider hands out in the current
// document, "" when neither is known.
std::string WhereNow(Provider& provider);

// The same at a line given (what the loader refuses was read earlier: a
// name checked once the whole element is read).
void RefuseAt(int line, const std::string& what);
// Names the file of an unclaimed refusal (the caller parsed that file and
// it was refused).
void ClaimRefusal(const std::string& file);
// "FILE:LINE: WHAT" for a refusal of that file, else the fallback text, with
// a refusal of another file (one it reads) named after it.
std::string RefusalText(const std::string& file, const std::string& fallback);

class Stream {
public:
    virtual bool Parse(Object& root) = 0;
    virtual ~Stream() = default;
};

class LibxmlResourceReader;

// The pull reader: walks the resource with the XML library's text reader and
// hands every event to the current object.
class StreamXmlReader : public Provider, public Stream, private Nocopy {
public:
    explicit StreamXmlReader(std::unique_ptr<resource::Resource> resource);
    ~StreamXmlReader() override;

    // False when there is no resource; otherwise a fresh reader continues from
    // the resource's current position and parses the document into root.
    bool Parse(Object& root) override;
    bool ParseObject(Object& object) override;
    // The line of the element at the reader's position (the element whose
    // attributes or child elements are being handed out), 0 when not known.
    int GetLine() const;

private:
    std::unique_ptr<resource::Resource> m_resource;
    std::unique_ptr<LibxmlResourceReader> m_reader;
};

// Process-wide stream factory. The XML service installs the default, which
// makes a StreamXmlReader over the resource.
using StreamFactory = std::function<std::unique_ptr<Stream>(std::unique_ptr<resource::Resource>)>;
void SetStreamFactory(StreamFactory factory);
// Calls the installed factory; std::bad_function_call when none is installed.
std::unique_ptr<Stream> CreateStream(std::unique_ptr<resource::Resource> resource);

// One stream made by the factory for one resource; owns both.
class StreamResource : private Nocopy {
public:
    explicit StreamResource(std::unique_ptr<resource::Resource> resource);
    ~StreamResource();

    bool Parse(Object& root);

private:
    std::unique_ptr<Stream> m_stream;
};

// The document level: accepts only the expected document element and reads
// the target from it. Made from a narrow name, only the narrow comparison can
// match; made from a wide name, only the wide one.
class Root : public ObjectANSI, public ObjectUnicode {
public:
    Root(Object& target, const std::string& name);
    Root(Object& target, const std::wstring& name);

    using ObjectANSI::OnNode;
    using ObjectUnicode::OnNode;
    bool OnNode(Provider& provider, const std::string& name) override;
    bool OnNode(Provider& provider, const std::wstring& name) override;
    void save_attributes(Writer& writer) override;

    Object& GetTarget() const { return *m_target; }
    const std::string& GetName() const { return m_name; }
    const std::wstring& GetWideName() const { return m_wideName; }

private:
    Object* m_target;
    std::string m_name;
    std::wstring m_wideName;
};

// The XML service: installs the default stream factory and initialises the
// XML library; the destructor removes the factory and cleans the library up.
class Creator : public virtual ::vexo::Creator {
public:
    Creator();
    ~Creator() override;
};

} // namespace vexo::xml
