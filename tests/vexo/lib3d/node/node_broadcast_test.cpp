// Node events: subscription order, recursive broadcasts (pre-order), tables
// made on the way, handlers added or nodes destroyed during a broadcast.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_broadcast.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::Node;

// A(B(D), C), with a log that every handler writes its node's name into.
struct BroadcastTree {
    // Passing a parent to the constructor attaches the node, so creating B, D and then C gives A
    // the children B, C. The raw pointers stay owned by the tree: destroying a frees what is still
    // attached, and a node that a test detaches needs another owner.
    BroadcastTree() : a(new Node(Atom("A"), nullptr))
    {
        b = new Node(Atom("B"), a.get());
        d = new Node(Atom("D"), b);
        c = new Node(Atom("C"), a.get());
    }
    // The handler holds this and node as raw pointers, so the tree object must stay where it is
    // while the handler can run. The name is read when the handler runs, not when it is
    // subscribed.
    void Log(Node* node, const char* event = "Show")
    {
        node->get_broadcast().subscribe(Atom(event), [this, node] { log.push_back(node->Name.Get().GetName()); });
    }
    std::unique_ptr<Node> a;
    Node* b;
    Node* c;
    Node* d;
    std::vector<std::string> log;
};

const Atom kShow("Show");

TEST(NodeBroadcast, HandlersRunInSubscriptionOrderAndOnlyForTheirEvent)
{
    Node node(Atom(), nullptr);
    std::vector<std::string> log;
    auto& table = node.get_broadcast();
    table.subscribe(kShow, [&] { log.push_back("first"); });
    table.subscribe(Atom("Hide"), [&] { log.push_back("hide"); });
    table.subscribe(kShow, [&] { log.push_back("second"); });
    // The same callable is subscribed twice and is expected to run twice: the table does not merge
    // equal handlers.
    const auto twice = [&] { log.push_back("twice"); };
    table.subscribe(kShow, twice);
    table.subscribe(kShow, twice);
    table.broadcast(kShow, false);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "twice", "twice"}));
    EXPECT_TRUE(table.has_handlers(kShow));
    EXPECT_FALSE(table.has_handlers(Atom("Nobody")));
    table.broadcast(Atom("Nobody"), true); // reaches nobody: no error
}

TEST(NodeBroadcast, RecursiveBroadcastIsPreOrderAndMakesTheTables)
{
    BroadcastTree t;
    // Subscribing in the order C, D, A, B differs from the tree order, so the A, B, D, C expected
    // below can come from the walk alone.
    for (Node* node : {t.c, t.d, t.a.get(), t.b})
        t.Log(node);
    t.a->get_broadcast().broadcast(kShow, false);
    EXPECT_EQ(t.log, (std::vector<std::string>{"A"}));
    t.log.clear();
    t.a->get_broadcast().broadcast(kShow, true);
    EXPECT_EQ(t.log, (std::vector<std::string>{"A", "B", "D", "C"}));

    BroadcastTree bare;
    // has_broadcast is asked before the broadcast because get_broadcast would itself make the
    // table. Afterwards B, C and D have tables with no handler for the event.
    EXPECT_FALSE(bare.d->has_broadcast());
    bare.a->get_broadcast().broadcast(kShow, true);
    for (Node* node : {bare.b, bare.c, bare.d}) {
        EXPECT_TRUE(node->has_broadcast());
        EXPECT_FALSE(node->get_broadcast().has_handlers(kShow));
    }
}

TEST(NodeBroadcast, HandlerAddedDuringTheBroadcastRunsInIt)
{
    Node node(Atom(), nullptr);
    std::vector<std::string> log;
    auto& table = node.get_broadcast();
    table.subscribe(kShow, [&] {
        log.push_back("first");
        // The size is 1 just on the first run, so a later broadcast would not subscribe again. The
        // handler added for Show lands behind the running one and is still reached, while those
        // for Other and Zzz stay silent.
        if (log.size() == 1) {
            table.subscribe(kShow, [&] { log.push_back("added"); });
            table.subscribe(Atom("Other"), [&] { log.push_back("other"); });
        }
    });
    table.subscribe(Atom("Zzz"), [&] { log.push_back("zzz"); }); // a later event name
    table.broadcast(kShow, false);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST(NodeBroadcast, EmptyHandlerOrThrowingHandlerStopsTheBroadcast)
{
    BroadcastTree t;
    t.Log(t.a.get());
    // subscribe accepts an empty std::function, and the error comes when it is called. A's logging
    // handler has run by then, so the log holds A, and the exception ends the walk before B.
    t.a->get_broadcast().subscribe(kShow, std::function<void()>());
    t.Log(t.b);
    EXPECT_THROW(t.a->get_broadcast().broadcast(kShow, true), std::bad_function_call);
    EXPECT_EQ(t.log, (std::vector<std::string>{"A"}));

    BroadcastTree u;
    // The exception leaves broadcast from B, the second node of the walk, so C's handler is not
    // reached and the log stays empty.
    u.b->get_broadcast().subscribe(kShow, [] { throw std::runtime_error("handler"); });
    u.Log(u.c);
    EXPECT_THROW(u.a->get_broadcast().broadcast(kShow, true), std::runtime_error);
    EXPECT_TRUE(u.log.empty());
}

TEST(NodeBroadcast, HandlersMayDestroyNodesOfTheWalk)
{
    {
        // B's handler destroys C, which the walk has not reached yet.
        BroadcastTree t;
        t.Log(t.a.get());
        // Deleting C also takes it out of A's children, so A's destructor does not free it a
        // second time. t.c dangles from here on and must not be dereferenced.
        t.b->get_broadcast().subscribe(kShow, [&t] { delete t.c; });
        t.Log(t.c);
        t.Log(t.d);
        t.a->get_broadcast().broadcast(kShow, true);
        EXPECT_EQ(t.log, (std::vector<std::string>{"A", "D"}));
        EXPECT_EQ(t.a->get_children(), (std::vector<Node*>{t.b}));
    }
    {
        // D's handler destroys B, whose table the walk is using: the walk
        // goes on with C.
        BroadcastTree t;
        // B owns D, so this handler destroys the very node it is running for. D's logging handler,
        // subscribed after it, is gone as well, which leaves C as the one entry.
        t.d->get_broadcast().subscribe(kShow, [&t] { delete t.b; });
        t.Log(t.d);
        t.Log(t.c);
        t.a->get_broadcast().broadcast(kShow, true);
        EXPECT_EQ(t.log, (std::vector<std::string>{"C"}));
        EXPECT_EQ(t.a->get_children(), (std::vector<Node*>{t.c}));
    }
    {
        // A handler destroys its own node: its later handlers do not run.
        BroadcastTree t;
        t.Log(t.b);
        t.b->get_broadcast().subscribe(kShow, [&t] { delete t.b; });
        t.Log(t.b);
        t.Log(t.c);
        t.a->get_broadcast().broadcast(kShow, true);
        EXPECT_EQ(t.log, (std::vector<std::string>{"B", "C"}));
    }
    {
        // A handler moves a child elsewhere: it is not visited as A's child.
        BroadcastTree t;
        // This node is declared after t and so is destroyed before it. The handler moves C under
        // it, and remove_child at the end hands C back to the test, which then has to delete it.
        Node elsewhere(Atom(), nullptr);
        t.Log(t.c);
        t.b->get_broadcast().subscribe(kShow, [&] { elsewhere.add_child(t.c, true); });
        t.a->get_broadcast().broadcast(kShow, true);
        EXPECT_TRUE(t.log.empty());
        elsewhere.remove_child(t.c);
        delete t.c;
    }
}

} // namespace
