//===-- tests/editor/EditorPackageTest.cpp - the package, pull-ups, locks, swaps, buses ---===//
//
// The routes behind the package view and the pin panel, through the served editor: the
// package's geometry, the pull-up and the lock as the constraint file carries them, a swap
// and a bus drop as one undoable step each, and the refusals that leave everything as it
// was.
//
//===------------------------------------------------------------------------------===//
#include "EditorFixture.h"

#include <set>

namespace {

using namespace editortest;

TEST_F(EditorApi, ServesThePackageWithEveryPinOnceAndItsMirror) {
    json layout = Get("/api/package");
    json device = Get("/api/device");
    ASSERT_TRUE(layout.contains("sites")) << layout.dump();
    EXPECT_EQ(layout["package"], "dq50");
    EXPECT_EQ(layout["kind"], "perimeter");
    EXPECT_EQ(layout["sites"].size(), 50u);
    std::multiset<std::string> onPackage;
    for (const json& site : layout["sites"]) {
        if (!site["pin"].is_null()) {
            onPackage.insert(site["pin"].get<std::string>());
        }
        // The bottom view is the top view mirrored left to right.
        EXPECT_DOUBLE_EQ(site["x"].get<double>() + site["bottomX"].get<double>(),
                         layout["width"].get<double>())
            << site.dump();
    }
    std::multiset<std::string> pins;
    for (const json& pin : device["pins"]) {
        pins.insert(pin["name"].get<std::string>());
        // Pin 1's pair is the other block of its tile, 2.
        if (pin["name"] == "1") {
            EXPECT_EQ(pin["partner"], "2");
        }
    }
    EXPECT_EQ(onPackage, pins);
    EXPECT_EQ(layout["ioCount"], pins.size());
    EXPECT_EQ(layout["sites"][0]["number"], 1);
    EXPECT_EQ(layout["sites"][0]["side"], "left");
}

TEST_F(EditorApi, PullupIsWrittenOnTheSetIoLineSavedAndUndone) {
    json state = Post("/api/pullup", {{"port", "led[0]"}, {"pullup", "yes"}});
    EXPECT_EQ(PortOf(state, "led[0]")["pullup"], "yes");
    Post("/api/save", json::object());
    EXPECT_EQ(ReadFile(m_dir / "top.pcf"), "# keep me\nset_io -pullup yes led[0] 1\n");

    // Changed, not added to; the pin can still be moved under it.
    Post("/api/pullup", {{"port", "led[0]"}, {"pullup", "no"}});
    state = Post("/api/assign", {{"port", "led[0]"}, {"pin", "3"}});
    EXPECT_EQ(PortPin(state, "led[0]"), "3");
    Post("/api/save", json::object());
    EXPECT_EQ(ReadFile(m_dir / "top.pcf"), "# keep me\nset_io -pullup no led[0] 3\n");

    Post("/api/pullup", {{"port", "led[0]"}, {"pullup", ""}});
    state = Post("/api/save", json::object());
    EXPECT_EQ(ReadFile(m_dir / "top.pcf"), "# keep me\nset_io led[0] 3\n");
    state = Post("/api/undo", {{"step", state["revision"]}});
    EXPECT_EQ(PortOf(state, "led[0]")["pullup"], "no");

    // A port without a line, a value nextpnr-ice40 would refuse: nothing changes.
    const std::string before = Snapshot();
    json refused = Post("/api/pullup", {{"port", "clk"}, {"pullup", "yes"}}, 409);
    EXPECT_NE(refused["error"].get<std::string>().find("give it a pin first"), std::string::npos);
    Post("/api/pullup", {{"port", "led[0]"}, {"pullup", "maybe"}}, 400);
    Post("/api/pullup", {{"port", "nothing"}, {"pullup", "yes"}}, 404);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EditorApi, LockedPortStaysThroughReplacingAndRefusesToMove) {
    json state = Post("/api/lock", {{"port", "led[0]"}, {"locked", true}});
    EXPECT_EQ(PortOf(state, "led[0]")["locked"], true);
    Post("/api/save", json::object());
    EXPECT_EQ(ReadFile(m_dir / "top.pcf"), "# keep me\nset_io led[0] 1 # locked\n");

    const std::string before = Snapshot();
    json refused = Post("/api/assign", {{"port", "led[0]"}, {"pin", "3"}}, 409);
    EXPECT_NE(refused["error"].get<std::string>().find("locked"), std::string::npos);
    Post("/api/unassign", {{"port", "led[0]"}}, 409);
    Post("/api/swap", {{"port", "clk"}, {"pin", "1"}}, 409);     // nor swapped off its pin
    Post("/api/lock", {{"port", "clk"}, {"locked", true}}, 409); // no pin to lock on
    Post("/api/lock", {{"port", "led[0]"}}, 400);
    EXPECT_EQ(Snapshot(), before);

    // Two rounds of re-placing: the unlocked ports get pins, the locked one keeps its own.
    state = Post("/api/auto", {{"replace", true}});
    EXPECT_EQ(PortPin(state, "led[0]"), "1");
    EXPECT_NE(PortPin(state, "clk"), "");
    EXPECT_NE(PortPin(state, "led[1]"), "");
    state = Post("/api/auto", {{"replace", true}});
    EXPECT_EQ(PortPin(state, "led[0]"), "1");

    state = Post("/api/lock", {{"port", "led[0]"}, {"locked", false}});
    EXPECT_EQ(PortOf(state, "led[0]")["locked"], false);
    const std::string clkPin = PortPin(state, "clk");
    state = Post("/api/swap", {{"port", "led[0]"}, {"pin", clkPin}});
    EXPECT_EQ(PortPin(state, "led[0]"), clkPin);
}

TEST_F(EditorApi, SwapMovesBothPortsInOneStep) {
    Post("/api/assign", {{"port", "clk"}, {"pin", "5"}});
    json state = Post("/api/swap", {{"port", "clk"}, {"pin", "1"}});
    EXPECT_EQ(PortPin(state, "clk"), "1");
    EXPECT_EQ(PortPin(state, "led[0]"), "5");
    state = Post("/api/undo", {{"step", state["revision"]}});
    EXPECT_EQ(PortPin(state, "clk"), "5");
    EXPECT_EQ(PortPin(state, "led[0]"), "1");

    // From no pin: the other port is left without one.
    state = Post("/api/swap", {{"port", "led[1]"}, {"pin", "1"}});
    EXPECT_EQ(PortPin(state, "led[1]"), "1");
    EXPECT_EQ(PortPin(state, "led[0]"), "");
    state = Post("/api/undo", {{"step", state["revision"]}});

    // Onto a free pin a swap is an assignment; onto no pin of the device, nothing.
    state = Post("/api/swap", {{"port", "led[1]"}, {"pin", "7"}});
    EXPECT_EQ(PortPin(state, "led[1]"), "7");
    const std::string before = Snapshot();
    Post("/api/swap", {{"port", "clk"}, {"pin", "99"}}, 404);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EditorApi, ABusDropIsOneStepAndARefusedOneChangesNothing) {
    // Pins 3, 4, 5 ... run left to right along the bottom edge; led[0]'s own pin counts free.
    json state = Post("/api/assign-bus", {{"bus", "led"}, {"pin", "3"}});
    EXPECT_EQ(PortPin(state, "led[0]"), "3");
    EXPECT_EQ(PortPin(state, "led[1]"), "4");
    state = Post("/api/undo", {{"step", state["revision"]}});
    EXPECT_EQ(PortPin(state, "led[0]"), "1");
    EXPECT_EQ(PortPin(state, "led[1]"), "");

    // Where the bits go from a pin near the edge's end, and why a drop is refused, is the
    // planner's own test; here, a refusal reaches the page whole and changes nothing.
    Post("/api/assign", {{"port", "clk"}, {"pin", "5"}});
    const std::string before = Snapshot();
    json refused = Post("/api/assign-bus", {{"bus", "led"}, {"pin", "5"}}, 409);
    EXPECT_NE(refused["error"].get<std::string>().find("holds port 'clk'"), std::string::npos);
    Post("/api/assign-bus", {{"bus", "led"}, {"pin", "Z9"}}, 404);
    EXPECT_EQ(Snapshot(), before);
}

} // namespace
