// Touch areas and the gesture area.
#include "game/src/controls/area.h"

#include "game/src/controls/gestures/gesture_recognizer.h"

namespace game::controls {

Area::Area(const vexo::Atom& name, vexo::lib3d::node::Node* node) : Control(name, node)
{
    // These slots are connected in the constructor, ahead of those that other code adds later. The
    // touch methods below only emit; the control events come from here.
    beginSignal.Connect([this] { m_events.Raise("Down"); });
    endSignal.Connect([this] { m_events.Raise("Up"); });
    moveSignal.Connect([this] { m_events.Raise("Move"); });
    for (const char* event : {"Down", "Up", "Move"})
        AddEvent(event);
}

Area::~Area() = default;

void Area::Accept(ControlVisitor& visitor)
{
    visitor.Visit(*this);
}

void Area::TouchBegin(input::TouchEvent& event)
{
    beginSignal.Emit(this, &event);
}

void Area::TouchMove(input::TouchEvent& event)
{
    moveSignal.Emit(this, &event);
}

void Area::TouchEnd(input::TouchEvent& event)
{
    endSignal.Emit(this, &event);
}

// The loader is a member bound to this area, so the pointer that GetLoader returns is valid only
// as long as the area lives.
GesturesArea::GesturesArea(const vexo::Atom& name, vexo::lib3d::node::Node* node) : Control(name, node), m_loader(*this)
{}

GesturesArea::~GesturesArea() = default;

// A null recognizer is dropped here, which is why the touch loops below dereference each entry
// without a check.
void GesturesArea::AddRecognizer(std::shared_ptr<gestures::GestureRecognizer> recognizer)
{
    if (recognizer)
        m_recognizers.push_back(std::move(recognizer));
}

vexo::xml::ObjectANSI* GesturesArea::GetLoader(SceneRoots roots)
{
    // Each call replaces the roots of the one shared loader, so a later call also changes what an
    // earlier returned pointer works with.
    m_loader.SetRoots(std::move(roots));
    return &m_loader;
}

void GesturesArea::Accept(ControlVisitor& visitor)
{
    // The cast selects the visitor's overload for a plain Control.
    visitor.Visit(static_cast<Control&>(*this));
}

void GesturesArea::TouchBegin(input::TouchEvent& event)
{
    // The loop iterates over the member vector itself, so a recognizer must not add another one to
    // this area while it handles a touch.
    for (const auto& recognizer : m_recognizers)
        recognizer->TouchBegin(event);
}

void GesturesArea::TouchMove(input::TouchEvent& event)
{
    for (const auto& recognizer : m_recognizers)
        recognizer->TouchMove(event);
}

void GesturesArea::TouchEnd(input::TouchEvent& event)
{
    for (const auto& recognizer : m_recognizers)
        recognizer->TouchEnd(event);
}

} // namespace game::controls
