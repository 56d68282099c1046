// Keyboard and mouse devices and the input event buses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/user.h"
#include "vexo/gluck.h"
#include "vexo/input/event_bus.h"
#include "vexo/input/hard/windows/devices.h"

namespace {

using vexo::input::EventBus;
using vexo::input::GenericEvent;
using vexo::input::TouchEvent;
namespace input_hard = vexo::input::hard;
namespace devices = vexo::input::hard::windows;

// Listens to both buses from an empty start, and stops listening when it goes.
struct InputListener {
    // Both buses are singletons shared by the tests of this process, so events left queued by an
    // earlier test are dropped before this object connects.
    InputListener()
    {
        EventBus<TouchEvent>::Instance().Clear();
        EventBus<GenericEvent>::Instance().Clear();
        EventBus<TouchEvent>::Instance().Connect(this, &InputListener::OnTouch);
        EventBus<GenericEvent>::Instance().Connect(this, &InputListener::OnKey);
    }
    // The buses outlive this object and were given its address, so both connections have to end
    // here.
    ~InputListener()
    {
        EventBus<TouchEvent>::Instance().DisconnectObject(this);
        EventBus<GenericEvent>::Instance().DisconnectObject(this);
    }
    std::vector<TouchEvent> touches;
    std::vector<GenericEvent> keys;
    // The event is copied, so the checks can still read it once the delivery is over.
    void OnTouch(TouchEvent& e) { touches.push_back(e); }
    void OnKey(GenericEvent& e) { keys.push_back(e); }
};

// Each case is looked up in both directions, which shows that name and code belong to each other.
// Codes without a name of their own get "Key#" and the number, such as 124 and "Key#124". Codes
// from 256 on give "KeyNone", which is not a key itself.
TEST(Keyboard, KeyTableNamesEveryCodeOnce)
{
    devices::Keyboard keyboard;
    struct Case {
        unsigned code;
        const char* name;
    };
    const Case cases[] = {{27, "Esc"},  {13, "Enter"},  {37, "Left"},  {32, "Space"},     {8, "BackSpace"},
                          {18, "Alt"},  {107, "Plus"},  {109, "Minus"}, {9, "Tab"},       {112, "F1"},
                          {123, "F12"}, {48, "0"},      {57, "9"},      {65, "A"},        {90, "Z"},
                          {0, "Key#0"}, {124, "Key#124"}, {255, "Key#255"}};
    for (const auto& c : cases) {
        EXPECT_EQ(keyboard.GetKeyName(c.code), c.name);
        EXPECT_EQ(keyboard.GetKeyCode(c.name), c.code);
        EXPECT_TRUE(keyboard.HasKey(c.name));
    }
    EXPECT_EQ(keyboard.GetKeyName(256), "KeyNone");
    EXPECT_FALSE(keyboard.HasKey("KeyNone"));
    EXPECT_FALSE(keyboard.HasKey("Key#65")); // 65 is named "A"
    EXPECT_FALSE(keyboard.HasKey("esc"));    // names are case-sensitive
    // An unknown name gives code 0, which is also the code of "Key#0". Only HasKey tells the two
    // apart.
    EXPECT_EQ(keyboard.GetKeyCode("nothing"), 0u);
    EXPECT_EQ(keyboard.GetState("nothing"), 0.0f);
    EXPECT_EQ(keyboard.GetName(), "Keyboard");
    EXPECT_EQ(keyboard.GetKind().GetName(), "Keyboard");
    EXPECT_EQ(keyboard.GetExtra(5), 0);
}

TEST(InputDevices, MessagesBecomeEventsDeliveredInOrder)
{
    // The creator brings the devices into being and has to live through the whole test. Without it
    // the calls below would queue nothing.
    devices::Creator creator;
    InputListener listener;

    // Before any size is known positions stay valid (the near edge).
    devices::OnButtonDown(0);
    // The height comes first: the window is 512 wide and 384 high.
    devices::Mouse::SetWindowSize(384, 512);
    struct Case {
        int x, y;
        float nx, ny;
    };
    // Pixels map to -1..1 on both axes, with y growing downwards: 128 of 512 gives 128 * 2 / 512 -
    // 1 = -0.5, and 288 of 384 gives 288 * 2 / 384 - 1 = 0.5.
    const Case moves[] = {{256, 192, 0.0f, 0.0f}, {0, 0, -1.0f, -1.0f}, {512, 384, 1.0f, 1.0f}, {128, 288, -0.5f, 0.5f}};
    for (const auto& m : moves)
        devices::OnMouseMove(m.x, m.y);
    devices::OnMouseMove(128, 288); // no change: nothing queued
    devices::OnButtonDown(1);       // the right button gives the same events
    devices::OnButtonUp(1);
    devices::OnKeyDown('A');
    devices::OnChar('a');
    devices::OnKeyUp('A');
    devices::OnChar(0x1F36C);
    EXPECT_TRUE(listener.touches.empty()); // nothing until dispatch
    vexo::input::Manager::Dispatch();

    // Seven touches: the press before the size was known, four moves, and the right button's press
    // and release. The repeated move adds none.
    ASSERT_EQ(listener.touches.size(), 7u);
    EXPECT_EQ(listener.touches[0].phase, TouchEvent::Began);
    EXPECT_EQ(listener.touches[0].x, -1.0f);
    EXPECT_EQ(listener.touches[0].y, -1.0f);
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        EXPECT_EQ(listener.touches[1 + i].phase, TouchEvent::Moved);
        // The moves start at index 1, behind the early press.
        EXPECT_FLOAT_EQ(listener.touches[1 + i].x, moves[i].nx) << i;
        EXPECT_FLOAT_EQ(listener.touches[1 + i].y, moves[i].ny) << i;
        EXPECT_EQ(listener.touches[1 + i].id, 0);
    }
    EXPECT_EQ(listener.touches[5].phase, TouchEvent::Began);
    EXPECT_EQ(listener.touches[6].phase, TouchEvent::Ended);
    // A button message brings no position, so its event carries that of the last move, 128 pixels
    // or -0.5.
    EXPECT_FLOAT_EQ(listener.touches[6].x, -0.5f);

    ASSERT_EQ(listener.keys.size(), 4u);
    EXPECT_EQ(listener.keys[0].device, "Keyboard");
    EXPECT_EQ(listener.keys[0].kind, GenericEvent::Pressed);
    EXPECT_EQ(listener.keys[0].key, "A");
    EXPECT_EQ(listener.keys[1].kind, GenericEvent::Character);
    EXPECT_EQ(listener.keys[1].key, "");
    // A character event carries what was typed in its text, while the press before it names the
    // key, "A".
    EXPECT_EQ(listener.keys[1].text, L"a");
    EXPECT_EQ(listener.keys[2].kind, GenericEvent::Released);
    // The expected text goes through the same cast, so the check holds whether wchar_t has 16
    // bits, where the value is cut to 0xF36C, or 32.
    EXPECT_EQ(listener.keys[3].text, std::wstring(1, static_cast<wchar_t>(0x1F36C)));
    EXPECT_EQ(listener.keys[3].time, 0.0);

    // Zero size (minimised) never divides by zero.
    devices::Mouse::SetWindowSize(0, 0);
    devices::OnMouseMove(5, 5);
    vexo::input::Manager::Dispatch();
    // The last event before this move had x at -0.5, so -1 shows that the move was queued and fell
    // back to the near edge.
    EXPECT_EQ(listener.touches.back().x, -1.0f);
}

TEST(InputDevices, CreatorRefusesASecondAndDevicesGoAway)
{
    {
        // The devices live exactly as long as this creator, so the end of the block takes them
        // away.
        devices::Creator creator;
        EXPECT_NE(devices::Keyboard::Get(), nullptr);
        EXPECT_NE(devices::Mouse::Get(), nullptr);
        // The keyboard is an input hardware; the mouse is not.
        const auto& hardwares = vexo::HardwareManager<input_hard::Hardware>::get_hardwares();
        ASSERT_EQ(hardwares.size(), 1u);
        EXPECT_EQ(hardwares[0], devices::Keyboard::Get());
        // The first service of the chain that exists already refuses.
        try {
            // The constructor throws, so the destructor of this second creator never runs. The
            // devices of the first must survive the attempt, which is checked after the catch.
            devices::Creator again;
            FAIL() << "no throw";
        } catch (const vexo::Gluck& gluck) {
            EXPECT_EQ(gluck.place, "vexo::HardwareManager<class vexo::input::hard::Hardware>::Creator::Creator");
            EXPECT_EQ(gluck.description, "hardwares already exist");
        }
        EXPECT_NE(devices::Keyboard::Get(), nullptr);
    }
    EXPECT_FALSE(vexo::HardwareManager<input_hard::Hardware>::exists());
    EXPECT_EQ(devices::Keyboard::Get(), nullptr);
    EXPECT_EQ(devices::Mouse::Get(), nullptr);
    // Without devices the messages are ignored.
    EventBus<GenericEvent>::Instance().Clear();
    devices::OnKeyDown('A');
    devices::OnMouseMove(3, 4);
    EXPECT_EQ(EventBus<GenericEvent>::Instance().GetQueuedCount(), 0u);

    // The two flags choose the keyboard and the mouse. Making a creator here also shows that a new
    // one is accepted once the old one is gone.
    devices::Creator keyboardOnly(true, false);
    EXPECT_NE(devices::Keyboard::Get(), nullptr);
    EXPECT_EQ(devices::Mouse::Get(), nullptr);
}

// Three listeners in one object that write to one list, so the list shows the order across
// listeners as well as across events.
class Chain {
public:
    std::vector<std::string> seen;
    void First(GenericEvent& e)
    {
        seen.push_back("1:" + e.key);
        // The new event has another key, so it does not queue a further one and the delivery comes
        // to an end.
        if (e.key == "requeue") {
            GenericEvent again;
            again.key = "queued by a listener";
            EventBus<GenericEvent>::Instance().Push(again);
        }
        // This clears the queue while e is still being delivered. Second and Third read e.key
        // after it, so the event has to outlast the call.
        if (e.key == "clear")
            EventBus<GenericEvent>::Instance().Clear();
    }
    void Second(GenericEvent& e) { seen.push_back("2:" + e.key); }
    void Third(GenericEvent& e) { seen.push_back("3:" + e.key); }
};

TEST(EventBus, ListenersInConnectionOrderAndEventsQueuedMeanwhileInTheSameDelivery)
{
    auto& bus = EventBus<GenericEvent>::Instance();
    bus.Clear();
    Chain chain;
    // Declared after chain and so destroyed before it: the bus never keeps the address of a dead
    // object, however the test is left.
    struct Disconnect {
        Chain* chain;
        ~Disconnect() { EventBus<GenericEvent>::Instance().DisconnectObject(chain); }
    } disconnect{&chain};
    bus.Connect(&chain, &Chain::First);
    bus.Connect(&chain, &Chain::Second);
    bus.Connect(&chain, &Chain::Third); // beyond the two inline slots

    vexo::input::Manager::Dispatch(); // nothing queued: no listener called
    EXPECT_TRUE(chain.seen.empty());

    for (const char* key : {"requeue", "B"}) {
        GenericEvent e;
        e.key = key;
        bus.Push(e);
    }
    vexo::input::Manager::Dispatch();
    // An event reaches all three listeners before the next one starts. The event queued by First
    // goes behind "B", which was already waiting, but is still delivered by this one Dispatch.
    const std::vector<std::string> expected = {"1:requeue", "2:requeue", "3:requeue", "1:B", "2:B", "3:B",
                                               "1:queued by a listener", "2:queued by a listener",
                                               "3:queued by a listener"};
    EXPECT_EQ(chain.seen, expected);

    // A listener that clears the bus drops the rest without harm.
    chain.seen.clear();
    for (const char* key : {"clear", "dropped"}) {
        GenericEvent e;
        e.key = key;
        bus.Push(e);
    }
    vexo::input::Manager::Dispatch();
    // The event in delivery still reaches the listeners after First, and only "dropped", which was
    // waiting behind it, is lost.
    EXPECT_EQ(chain.seen, (std::vector<std::string>{"1:clear", "2:clear", "3:clear"}));
    EXPECT_EQ(bus.GetQueuedCount(), 0u);
}

} // namespace
