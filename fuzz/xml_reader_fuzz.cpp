// Arbitrary bytes through the pull reader into a loader that accepts every
// element, attribute and CDATA section. A document the XML library refuses
// ends in vexo::Gluck; nothing else may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "vexo/gluck.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/stream.h"

namespace {

class AcceptAll : public vexo::xml::ObjectANSI, public vexo::xml::ObjectUnicode {
public:
    explicit AcceptAll(std::size_t& events) : m_events(events) {}

    using vexo::xml::ObjectANSI::OnAttribute;
    using vexo::xml::ObjectANSI::OnNode;
    using vexo::xml::ObjectUnicode::OnText;

    bool OnNode(vexo::xml::Provider& provider, const std::wstring& name) override
    {
        m_events += name.size() + 1;
        AcceptAll child(m_events);
        return provider.ParseObject(child);
    }
    bool OnText(vexo::xml::Provider&, const std::string& text) override
    {
        m_events += text.size() + 1;
        return true;
    }
    bool OnAttribute(vexo::xml::Provider&, const std::wstring& name, const std::wstring& value) override
    {
        m_events += name.size() + value.size() + 1;
        return true;
    }

private:
    std::size_t& m_events;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static vexo::xml::Creator service;
    std::size_t events = 0;
    AcceptAll target(events);
    try {
        // Any document element is accepted: the root is the loader itself.
        vexo::xml::StreamResource stream(std::make_unique<vexo::resource::Memory>(data, size));
        stream.Parse(target);
    } catch (const vexo::Gluck&) {
    }
    return 0;
}
