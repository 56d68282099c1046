#pragma once
// The object-loading protocol that every loader implements.
//
// A loader derives from ObjectANSI (narrow handler: UTF-8 text exactly as the
// XML library reports it), from ObjectUnicode (wide handler) or from both;
// both share one virtual base Object, which knows its two handlers. The
// reader walks a document in order and hands each event to the current
// object: child elements and attributes go to the wide handler first, CDATA
// sections to the narrow handler first. An accepted child element must be
// read by the handler itself, normally with provider.ParseObject(childLoader).
// The first refusal anywhere ends the whole parse with false. Plain character
// text, comments and processing instructions never reach a loader.
#include <string>

namespace vexo::xml {

class Object;
class ObjectANSI;
class ObjectUnicode;

// What a handler receives; reads the element at the reader's position into
// the given object (its attributes, children, CDATA and end tag).
class Provider {
public:
    virtual bool ParseObject(Object& object) = 0;

protected:
    ~Provider() = default;
};

// The save side: what an object writes itself into.
class Writer {
public:
    virtual ~Writer() = default;
    virtual void SetAttribute(const std::string& name, const std::string& value) = 0;
    virtual void RemoveAttribute(const std::string& name) = 0;
    // Adds a child element with that name and lets the object write into it.
    virtual void AddChild(const std::string& name, Object& object) = 0;
};

class Object {
public:
    Object() = default;
    // A copy is a new loader: its handlers are the ones its own parts register.
    Object(const Object&) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // The end tag of the object's element was reached (at once for an empty element).
    virtual bool OnEndNode(Provider& provider);
    // Hook for loaders composed of sub-loaders; the reader never calls it.
    virtual bool OnNamedNode(Provider& provider, const std::string& name, const std::wstring& wideName);
    // Writes the object's attributes; does nothing by default.
    virtual void save_attributes(Writer& writer);
    void Save(Writer& writer) { save_attributes(writer); }

    // Event dispatch in the protocol's order. A name or text that is not
    // valid UTF-8 cannot be handed to a wide handler and refuses the event.
    bool DispatchNode(Provider& provider, const std::string& name);
    bool DispatchText(Provider& provider, const std::string& text);
    bool DispatchAttribute(Provider& provider, const std::string& name, const std::string& value);

    ObjectANSI* GetNarrowHandler() const { return m_narrow; }
    ObjectUnicode* GetWideHandler() const { return m_wide; }

private:
    friend class ObjectANSI;
    friend class ObjectUnicode;
    ObjectANSI* m_narrow = nullptr;
    ObjectUnicode* m_wide = nullptr;
};

// Narrow handler: names, values and texts as UTF-8 std::string. Every
// handler refuses by default.
class ObjectANSI : public virtual Object {
public:
    ObjectANSI() { m_narrow = this; }
    ObjectANSI(const ObjectANSI&) : Object() { m_narrow = this; }
    ObjectANSI& operator=(const ObjectANSI&) { return *this; }
    ~ObjectANSI() override;

    virtual bool OnNode(Provider& provider, const std::string& name);
    virtual bool OnText(Provider& provider, const std::string& text);
    virtual bool OnAttribute(Provider& provider, const std::string& name, const std::string& value);
};

// Wide handler: names, values and texts converted from UTF-8.
class ObjectUnicode : public virtual Object {
public:
    ObjectUnicode() { m_wide = this; }
    ObjectUnicode(const ObjectUnicode&) : Object() { m_wide = this; }
    ObjectUnicode& operator=(const ObjectUnicode&) { return *this; }
    ~ObjectUnicode() override;

    virtual bool OnNode(Provider& provider, const std::wstring& name);
    virtual bool OnText(Provider& provider, const std::wstring& text);
    virtual bool OnAttribute(Provider& provider, const std::wstring& name, const std::wstring& value);
};

} // namespace vexo::xml
