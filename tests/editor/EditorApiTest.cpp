//===-- tests/editor/EditorApiTest.cpp - the editor's API and its refusals ---------===//
//
// Every test talks to a served editor through cpp-httplib's client as the page does, and
// every refusal is checked to leave the plan and the file as they were.
//
//===------------------------------------------------------------------------------===//
#include "EditorFixture.h"

namespace {

using namespace editortest;

TEST_F(EditorApi, ServesThePageTheDeviceTheStateAndTheTrees) {
    auto page = m_client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("venlomer edit"), std::string::npos);
    EXPECT_EQ(m_client->Get("/js/main.js")->status, 200);
    EXPECT_EQ(m_client->Get("/../top.pcf")->status, 404);
    EXPECT_EQ(m_client->Get("/nothing.html")->status, 404);

    VnTool::ChipDb db;
    std::string error;
    ASSERT_TRUE(VnTool::ReadChipDbFile(VENLOMER_DEMO_CHIPDB, "dq50", db, error)) << error;
    json device = Get("/api/device");
    EXPECT_EQ(device["name"], "demo");
    EXPECT_EQ(device["pins"].size(), db.pins.size());
    EXPECT_EQ(device["tiles"].size(), db.tiles.size());
    EXPECT_EQ(device["selectedPath"].size(), 4u);

    json state = Get("/api/state");
    EXPECT_EQ(state["ports"].size(), 3u);
    EXPECT_EQ(state["assignments"], json({{"1", "led[0]"}}));
    EXPECT_EQ(state["saved"], true);
    EXPECT_EQ(state["canUndo"], false);
    EXPECT_EQ(PortPin(state, "led[0]"), "1");

    json tree = Get("/api/tree");
    ASSERT_EQ(tree["roots"].size(), 2u);
    EXPECT_EQ(tree["roots"][0]["label"], "demo");
    EXPECT_EQ(tree["roots"][0]["children"][0]["id"], "bank:0");
    const json& design = tree["roots"][1];
    EXPECT_EQ(design["label"], "top");
    ASSERT_EQ(design["children"].size(), 2u); // clk, and the led bus as one group
    EXPECT_EQ(design["children"][0]["id"], "port:clk");
    EXPECT_EQ(design["children"][1]["label"], "led");
    EXPECT_EQ(design["children"][1]["children"][1]["id"], "port:led[1]");
}

TEST_F(EditorApi, AnswersOnlyLoopbackHostsWithItsOwnPortWhichIsItsAlone) {
    std::string port = std::to_string(m_server->Port());
    std::string other = std::to_string(m_server->Port() + 1);
    for (const std::string& host :
         std::vector<std::string>{"evil.example:" + port, "evil.example", "127.0.0.1:" + other,
                                  "localhost", "127.0.0.1.evil.example:" + port, "[::1]:" + port}) {
        auto result = m_client->Get("/api/state", {{"Host", host}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 421) << host;
    }
    for (const std::string& host : {"localhost:" + port, "127.0.0.1:" + port}) {
        auto result = m_client->Get("/api/state", {{"Host", host}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << host;
    }
    // Nor can a second server take the port from it.
    VnTool::EditorServer second(*m_editor);
    std::string error;
    EXPECT_FALSE(second.Bind(m_server->Port(), error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

// Every refusal leaves the plan and the file as they were.
TEST_F(EditorApi, RefusesBadRequestsAndChangesNothing) {
    std::string before = Snapshot();
    PostRaw("/api/assign", std::string(VnTool::kMaxRequestBody + 1, ' '), 413);
    PostRaw("/api/assign", "{\"port\": \"led[1]\", ", 400);
    PostRaw("/api/assign", "[\"led[1]\", \"10\"]", 400);
    PostRaw("/api/assign", R"({"port": "led[1]", "pin": "10"})", 415, "text/plain");
    {
        auto result = m_client->Post("/api/assign", {{"Origin", "http://evil.example"}},
                                     R"({"port": "led[1]", "pin": "10"})", "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 403);
    }
    struct Refusal {
        const char* path;
        json body;
        int status;
        std::string says; // in the error, where a user could have made the mistake
    };
    const Refusal refusals[] = {
        {"/api/assign", {{"port", "nope"}, {"pin", "10"}}, 404, "nope"},
        {"/api/assign", {{"port", "led[1]"}, {"pin", "Z99"}}, 404, "Z99"},
        {"/api/assign", {{"port", "led[1]"}, {"pin", 10}}, 400, ""},
        // An assignment that would add an error: the port holding the pin is named.
        {"/api/assign", {{"port", "led[1]"}, {"pin", "1"}}, 409, "led[0]"},
        {"/api/unassign", {{"port", "clk"}}, 409, ""}, // it has no pin
        {"/api/select", {{"id", "pin:Z99"}}, 404, ""},
        {"/api/select", {{"id", "bank:9"}}, 404, ""},
        {"/api/select", {{"id", "pin:1"}, {"mode", "sideways"}}, 400, ""},
        {"/api/search", {{"property", "Bank"}, {"value", "zero"}}, 400, ""},
        {"/api/search", {{"property", "Colour"}, {"value", "red"}}, 400, ""},
        {"/api/search", {{"property", "Bank"}, {"value", "0"}, {"flags", {"sideways"}}}, 400, ""},
        {"/api/search", {{"property", "Bank"}}, 400, ""},
        {"/api/state", json::object(), 405, ""}};
    for (const Refusal& refusal : refusals) {
        json answer = Post(refusal.path, refusal.body, refusal.status);
        EXPECT_NE(answer.value("error", "").find(refusal.says), std::string::npos) << answer.dump();
    }
    Get("/api/nothing", 404);
    Get("/api/save", 405);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EditorApi, SearchHighlightsMatchedPinsAndFindsPortsThroughTheLibrary) {
    // The bank of pin 1, where led[0] sits (the device model's test holds banks to the file).
    json device = Get("/api/device");
    int bank = -1;
    for (const json& pin : device["pins"]) {
        bank = pin["name"] == "1" ? pin["bank"].get<int>() : bank;
    }
    int inBank = 0;
    for (const json& pin : device["pins"]) {
        inBank += pin["bank"] == bank ? 1 : 0;
    }
    ASSERT_GT(inBank, 1);

    json state =
        Post("/api/search",
             {{"property", "Bank"}, {"value", std::to_string(bank)}, {"flags", {"exact"}}});
    EXPECT_EQ(state["highlighted"].size(), static_cast<std::size_t>(inBank));
    for (const auto& [pin, colour] : state["highlighted"].items()) {
        EXPECT_EQ(colour, device["selectedPath"][0]) << pin;
    }
    // led[0] sits on pin 1 in that bank, so the port matches too.
    EXPECT_NE(std::find(state["matches"].begin(), state["matches"].end(), "port:led[0]"),
              state["matches"].end());

    state = Post("/api/search",
                 {{"property", "Name"}, {"value", "LED"}, {"flags", {"substring", "ignore-case"}}});
    EXPECT_EQ(state["matches"], json({"port:led[0]", "port:led[1]"}));
    // A port found lights the pin it is on; led[1] has none.
    EXPECT_EQ(state["highlighted"].size(), 1u);
    EXPECT_TRUE(state["highlighted"].contains("1"));
    state = Post("/api/search", {{"property", "Clock"}, {"value", "no"}});
    EXPECT_EQ(state["matches"], json({"port:led[0]", "port:led[1]"}));
    state = Post("/api/search", {{"property", "Direction"}, {"value", "output"}});
    EXPECT_EQ(state["matches"], json({"port:led[0]", "port:led[1]"}));

    state = Post("/api/search", {{"clear", true}});
    EXPECT_TRUE(state["highlighted"].empty());
    EXPECT_TRUE(state["matches"].empty());
}

TEST_F(EditorApi, SelectionFollowsClicksShiftClicksAndBankNodes) {
    json device = Get("/api/device");
    std::vector<std::string> bankZero;
    for (const json& pin : device["pins"]) {
        if (pin["bank"] == 0) {
            bankZero.push_back(pin["id"]);
        }
    }
    json state = Post("/api/select", {{"id", "bank:0"}, {"descend", true}});
    std::vector<std::string> selected = state["selected"];
    ASSERT_EQ(selected.size(), bankZero.size() + 1);
    EXPECT_EQ(selected[0], "bank:0");
    EXPECT_EQ(std::vector<std::string>(selected.begin() + 1, selected.end()), bankZero);

    state = Post("/api/select", {{"id", bankZero[0]}, {"mode", "toggle"}});
    EXPECT_EQ(state["selected"].size(), bankZero.size());
    state = Post("/api/select", {{"id", "port:led[0]"}, {"mode", "toggle"}});
    EXPECT_EQ(state["selected"].back(), "port:led[0]");

    // The click's answer carries the properties: one request per click.
    EXPECT_EQ(state["properties"], Get("/api/properties"));
    json properties = Get("/api/properties");
    EXPECT_EQ(properties["id"], "port:led[0]");
    EXPECT_EQ(properties["kind"], "port");
    std::map<std::string, json> byName;
    for (const json& p : properties["properties"]) {
        byName[p["name"]] = p["value"];
    }
    EXPECT_EQ(byName["Name"], "led[0]");
    EXPECT_EQ(byName["Direction"], "output");
    EXPECT_EQ(byName["Pin"], "1");
    EXPECT_EQ(byName["Bank"], 2); // pin 1 lies on the bottom edge

    // Every node of the trees can be selected by the id the tree gives it.
    json tree = Get("/api/tree");
    std::vector<const json*> work{&tree["roots"][0], &tree["roots"][1]};
    int ids = 0;
    while (!work.empty()) {
        const json* node = work.back();
        work.pop_back();
        if (node->contains("id")) {
            json selectedNow = Post("/api/select", {{"id", (*node)["id"]}})["selected"];
            EXPECT_EQ(selectedNow, json({(*node)["id"]}));
            ++ids;
        }
        for (const json& child : (*node)["children"]) {
            work.push_back(&child);
        }
    }
    EXPECT_GT(ids, static_cast<int>(device["tiles"].size()));

    state = Post("/api/select", {{"id", "pin:1"}});
    EXPECT_EQ(state["selected"], json({"pin:1"}));
    EXPECT_EQ(Get("/api/properties")["kind"], "pin");
    state = Post("/api/select", {{"clear", true}});
    EXPECT_TRUE(state["selected"].empty());
    EXPECT_TRUE(Get("/api/properties")["id"].is_null());
}

TEST_F(EditorApi, EveryAnswerLaidOverTheStateBeforeGivesTheStateAfter) {
    // The page keeps the state it was given and lays each answer over it; an answer that
    // left out a field its request changed would leave the page showing the old one.
    json held = Get("/api/state");
    Derive(held);
    auto step = [&](const std::string& path, const json& body) {
        json answer = Post(path, body);
        EXPECT_TRUE(answer.is_object()) << path;
        if (answer.is_object()) {
            LayOver(held, answer);
        }
        json now = Get("/api/state");
        Derive(now);
        EXPECT_EQ(held, now) << path << " " << body.dump();
        return answer;
    };
    json marks =
        step("/api/search", {{"property", "Name"}, {"value", "led"}, {"flags", {"substring"}}});
    // A search touches neither the plan nor its checks, so it does not carry them.
    EXPECT_FALSE(marks.contains("ports"));
    EXPECT_FALSE(marks.contains("problems"));
    step("/api/select", {{"id", "port:led[1]"}});
    step("/api/select", {{"id", "bank:0"}, {"descend", true}, {"mode", "add"}});
    json plan = step("/api/assign", {{"port", "led[1]"}, {"pin", "10"}});
    EXPECT_FALSE(plan.contains("selected"));
    // A change carries what it changed, not the plan: one port here, not three.
    EXPECT_FALSE(plan.contains("ports"));
    EXPECT_EQ(plan["changed"]["ports"].size(), 1u);
    // Matches found before the assignment stay what the search found.
    step("/api/search", {{"property", "Pin"}, {"value", "10"}});
    step("/api/unassign", {{"port", "led[0]"}});
    step("/api/undo", {{"step", held["revision"]}});
    step("/api/redo", {{"step", held["revision"]}});
    step("/api/auto", json::object());
    step("/api/save", json::object());
    step("/api/search", {{"clear", true}});
    step("/api/select", {{"clear", true}});
}

TEST_F(EditorApi, AutoGivesEveryPortAPinOnce) {
    Post("/api/auto", json::object());
    json state = Get("/api/state");
    for (const json& port : state["ports"]) {
        EXPECT_NE(port["pin"], "") << port["name"];
    }
    EXPECT_EQ(PortPin(state, "led[0]"), "1"); // kept
    std::string before = Snapshot();
    Post("/api/auto", json::object(), 409);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EditorApi, ARecoveryFileThatIsNoConstraintFileIsRefusedWhole) {
    std::ofstream(m_dir / "top.pcf.recovery") << "set_io\n";
    std::string error;
    std::string before = Snapshot();
    EXPECT_FALSE(m_editor->LoadRecovery(error));
    EXPECT_NE(error.find("recovery"), std::string::npos) << error;
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EditorApi, ConcurrentClientsAreServedOneAtATime) {
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    // Fifty at once, as many as the load benchmark runs: more than the library's default
    // listen queue and worker count would take.
    for (int c = 0; c < 50; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", m_server->Port());
            for (int i = 0; i < 6; ++i) {
                std::string body = i % 2 == 0
                                       ? R"({"property": "Bank", "value": "0"})"
                                       : R"({"id": "bank:0", "descend": true, "mode": "toggle"})";
                auto result = client.Post(i % 2 == 0 ? "/api/search" : "/api/select", body,
                                          "application/json");
                if (!result || result->status != 200) {
                    ++failures;
                }
                if (c == 0) {
                    auto state = client.Get("/api/state");
                    failures += !state || state->status != 200 ? 1 : 0;
                }
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(EditorApi, ServesTheCompareFlagsItTakesAndThePlanAsATable) {
    // The page offers what the server lists; every word listed must be one the search takes.
    json flags = Get("/api/flags")["flags"];
    ASSERT_TRUE(flags.is_array());
    EXPECT_NE(std::find(flags.begin(), flags.end(), "any"), flags.end());
    for (const json& flag : flags) {
        Post("/api/search", {{"property", "Name"}, {"value", "1"}, {"flags", {flag}}});
    }

    // The same table as `pins export --csv`, with led[0] on the pin the fixture gave it.
    auto table = m_client->Get("/api/export.csv");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->status, 200);
    EXPECT_EQ(table->get_header_value("Content-Type").rfind("text/csv", 0), 0u);
    EXPECT_EQ(table->body.rfind("port,direction,pin,bank,", 0), 0u) << table->body;
    EXPECT_NE(table->body.find("\nled[0],output,1,"), std::string::npos) << table->body;
}

TEST_F(EditorApi, ARefusedPinNamesItsHolderFromTheAskersSide) {
    // led[0]'s line comes first; when it asks for led[1]'s pin, the check alone would say
    // the pin "already holds port 'led[0]'", the one asking.
    Post("/api/assign", {{"port", "led[1]"}, {"pin", "10"}});
    std::string before = Snapshot();
    std::string why = Post("/api/assign", {{"port", "led[0]"}, {"pin", "10"}}, 409)["error"];
    EXPECT_NE(why.find("pin 10 already holds port 'led[1]'"), std::string::npos) << why;
    EXPECT_EQ(why.find("holds port 'led[0]'"), std::string::npos) << why;
    EXPECT_EQ(Snapshot(), before);

    // clk's line is not in the file yet: it has no number to give.
    Post("/api/assign", {{"port", "clk"}, {"pin", "11"}});
    why = Post("/api/assign", {{"port", "led[0]"}, {"pin", "11"}}, 409)["error"];
    EXPECT_NE(why.find("'clk' (a new line)"), std::string::npos) << why;
    EXPECT_EQ(why.find("line 0"), std::string::npos) << why;
}

TEST_F(EditorApi, ProblemsNameTheFilesShortAndASaveWithErrorsIsAskedFirst) {
    const std::string broken = "set_io led[0] 1\nset_io led[1] 99\n";
    Stop();
    std::ofstream(m_dir / "top.pcf") << broken;
    Start();
    json state = Get("/api/state");
    ASSERT_EQ(state["errors"], 1);
    for (const json& problem : state["problems"]) {
        std::string message = problem["message"];
        EXPECT_EQ(message.find(m_dir.string()), std::string::npos) << message;
    }
    EXPECT_EQ(state["problems"][0]["message"].get<std::string>().rfind("top.pcf:2: error:", 0), 0u)
        << state["problems"][0];

    // Make it unsaved, then save: refused with the count, nothing written.
    Post("/api/assign", {{"port", "clk"}, {"pin", "11"}});
    json refused = Post("/api/save", json::object(), 409);
    EXPECT_EQ(refused["errors"], 1);
    EXPECT_EQ(ReadFile(m_dir / "top.pcf"), broken);
    Post("/api/save", {{"force", "yes"}}, 400);
    EXPECT_EQ(Post("/api/save", {{"force", true}})["saved"], true);
    EXPECT_EQ(ReadFile(m_dir / "top.pcf"), broken + "set_io clk 11\n");
}

TEST_F(EditorApi, APortsChoicesPutFreePinsFirstInCountingOrderAndSayWhatFits) {
    Post("/api/assign", {{"port", "led[1]"}, {"pin", "10"}});
    json properties = Post("/api/select", {{"id", "port:clk"}})["properties"];
    const json& choices = properties["choices"];
    ASSERT_EQ(choices.size(), Get("/api/device")["pins"].size());
    std::vector<std::string> free;
    std::vector<std::string> preferred;
    bool takenSeen = false;
    for (const json& choice : choices) {
        if (choice.contains("holder")) {
            takenSeen = true;
            continue;
        }
        EXPECT_FALSE(takenSeen) << "free pin " << choice["pin"] << " after a taken one";
        free.push_back(choice["pin"]);
        if (choice["preferred"] == true) {
            preferred.push_back(choice["pin"]);
        }
    }
    EXPECT_EQ(free.size() + 2, choices.size()); // pins 1 and 10 are held
    EXPECT_EQ(choices[choices.size() - 2]["holder"], "led[0]");
    EXPECT_EQ(choices.back()["holder"], "led[1]");
    // 2 before 10, 9 before 11: the order people count in, not the text's.
    auto at = [&](const std::string& pin) {
        return std::find(free.begin(), free.end(), pin) - free.begin();
    };
    EXPECT_LT(at("2"), at("11"));
    EXPECT_LT(at("9"), at("11"));
    // clk is a clock: the pins that drive a global buffer suit it, the others do not.
    std::set<std::string> gbuf;
    const json device = Get("/api/device"); // held: a loop over a temporary's member would dangle
    for (const json& pin : device["pins"]) {
        if (pin["gbuf"] == true) {
            gbuf.insert(pin["name"].get<std::string>());
        }
    }
    // (The demo package bonds no global-buffer pin; the browser test sees ct256's.)
    EXPECT_EQ(std::set<std::string>(preferred.begin(), preferred.end()), gbuf);
    // A port that is no clock may take any free pin.
    properties = Post("/api/select", {{"id", "port:led[1]"}})["properties"];
    EXPECT_EQ(properties["choices"][0]["pin"], "2");
    EXPECT_EQ(properties["choices"][0]["preferred"], true);
}

} // namespace
