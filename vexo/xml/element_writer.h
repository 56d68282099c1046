#pragma once
// An in-memory element that objects save themselves into: ordered
// attributes and child elements, printable as XML text.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vexo/xml/object.h"

namespace vexo::xml {

class ElementWriter : public Writer {
public:
    explicit ElementWriter(std::string name = std::string()) : m_name(std::move(name)) {}

    // Replaces the value of an existing attribute in place, else appends it.
    void SetAttribute(const std::string& name, const std::string& value) override;
    void RemoveAttribute(const std::string& name) override;
    void AddChild(const std::string& name, Object& object) override;

    const std::string& GetName() const { return m_name; }
    const std::vector<std::pair<std::string, std::string>>& GetAttributes() const { return m_attributes; }
    // The attribute's value, or null when it is not set.
    const std::string* FindAttribute(const std::string& name) const;
    const std::vector<std::unique_ptr<ElementWriter>>& GetChildren() const { return m_children; }

    // The element as XML text (UTF-8), attributes in order, children nested.
    std::string ToXml() const;

private:
    void Print(std::string& out) const;

    std::string m_name;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    std::vector<std::unique_ptr<ElementWriter>> m_children;
};

} // namespace vexo::xml
