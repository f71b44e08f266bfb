//===-- tests/editor/EditorFixture.h - an editor served on a free loopback port ----===//
//
// A server on a free loopback port over the bundled demo device (package dq50) and a
// three-bit design; tests talk to it through cpp-httplib's client as the page does.
//
//===------------------------------------------------------------------------------===//
#pragma once

#include "ChipDb.h"
#include "Editor.h"
#include "Server.h"
#include "Toolchain.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace editortest {

namespace fs = std::filesystem;
using json = nlohmann::json;
using VnTest::ReadFile;

inline const char kDesign[] = R"({"creator": "Yosys", "modules": {"top": {
  "attributes": {"top": "00000000000000000000000000000001"},
  "ports": {"clk": {"direction": "input", "bits": [2]},
            "led": {"direction": "output", "bits": [3, 4]}},
  "cells": {"q": {"type": "SB_DFF", "connections": {"C": [2], "D": [4], "Q": [3]}}},
  "netnames": {}}}})";

inline const char kPcf[] = "# keep me\nset_io led[0] 1\n";

class EditorApi : public ::testing::Test {
protected:
    void SetUp() override {
        // A server that refuses a body may close before the client has sent it all.
        std::signal(SIGPIPE, SIG_IGN);
        m_dir = fs::temp_directory_path() /
                ("venlomer-editor-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        std::ofstream(m_dir / "top.json") << kDesign;
        std::ofstream(m_dir / "top.pcf") << kPcf;
        Start();
    }

    void TearDown() override {
        Stop();
        fs::remove_all(m_dir);
    }

    void Start() {
        m_editor = std::make_unique<VnTool::Editor>();
        std::string error;
        ASSERT_TRUE(m_editor->Open(Files(), error)) << error;
        m_server = std::make_unique<VnTool::EditorServer>(*m_editor, m_limits);
        ASSERT_TRUE(m_server->Load(VENLOMER_EDITOR_PAGE, error)) << error;
        ASSERT_TRUE(m_server->Bind(0, error)) << error;
        m_thread = std::thread([this] { m_server->Run(); });
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_server->Port());
    }

    void Stop() {
        if (m_server) {
            m_server->Stop();
            m_thread.join();
        }
        m_client.reset();
        m_server.reset();
        m_editor.reset();
    }

    VnTool::EditorFiles Files() const {
        VnTool::EditorFiles files;
        files.design = (m_dir / "top.json").string();
        files.pcf = (m_dir / m_pcfName).string();
        files.device.chipDb = VENLOMER_DEMO_CHIPDB;
        files.device.package = "dq50";
        return files;
    }

    json Get(const std::string& path, int expected = 200) {
        auto result = m_client->Get(path.c_str());
        EXPECT_TRUE(result) << path;
        if (!result) {
            return {};
        }
        EXPECT_EQ(result->status, expected) << path << ": " << result->body;
        return json::parse(result->body, nullptr, false);
    }

    json Post(const std::string& path, const json& body, int expected = 200) {
        return PostRaw(path, body.dump(), expected);
    }

    json PostRaw(const std::string& path, const std::string& body, int expected,
                 const char* type = "application/json") {
        auto result = m_client->Post(path.c_str(), body, type);
        EXPECT_TRUE(result) << path;
        if (!result) {
            return {};
        }
        EXPECT_EQ(result->status, expected) << path << ": " << result->body;
        return json::parse(result->body, nullptr, false);
    }

    // What must not move when a request is refused.
    std::string Snapshot() {
        json state = Get("/api/state");
        return state.dump() + ReadFile(m_dir / "top.pcf");
    }

    // The port after `answer`: from the answer when it names the port (a whole state or a
    // change that touched it), else from the server's whole state; null when there is none.
    json PortOf(const json& answer, const std::string& port) {
        const json* ports = answer.contains("ports")     ? &answer["ports"]
                            : answer.contains("changed") ? &answer["changed"]["ports"]
                                                         : nullptr;
        for (const json& p : ports != nullptr ? *ports : json::array()) {
            if (p["name"] == port) {
                return p;
            }
        }
        if (answer.contains("ports")) {
            return nullptr;
        }
        return PortOf(Get("/api/state"), port);
    }

    std::string PortPin(const json& answer, const std::string& port) {
        json found = PortOf(answer, port);
        return found.is_null() ? "(no such port)" : found["pin"].get<std::string>();
    }

    // The state the page holds after laying `answer` over `held`, as the page does it: a
    // change's ports replace theirs, its problems come and go; everything else is taken
    // whole. Problems are compared as a sorted list, since the page orders them itself.
    static void LayOver(json& held, json answer) {
        answer.erase("properties");
        if (answer.contains("changed")) {
            const json changed = answer["changed"];
            answer.erase("changed");
            for (const json& port : changed["ports"]) {
                for (json& mine : held["ports"]) {
                    mine = mine["id"] == port["id"] ? port : mine;
                }
            }
            for (const json& gone : changed["problemsRemoved"]) {
                auto& list = held["problems"];
                auto at = std::find_if(list.begin(), list.end(),
                                       [&](const json& p) { return p["message"] == gone; });
                EXPECT_NE(at, list.end()) << "removed but never shown: " << gone;
                if (at != list.end()) {
                    list.erase(at);
                }
            }
            for (const json& added : changed["problemsAdded"]) {
                held["problems"].push_back(added);
            }
            Derive(held);
        }
        held.update(answer);
    }

    // What the page works out from the ports and problems it holds.
    static void Derive(json& state) {
        std::map<std::string, std::string> pinOf;
        for (const json& port : state["ports"]) {
            if (port["pin"] != "") {
                pinOf.emplace(port["name"], port["pin"]);
            }
        }
        json assignments = json::object();
        for (const auto& [port, pin] : pinOf) {
            if (!assignments.contains(pin)) {
                assignments[pin] = port;
            }
        }
        state["assignments"] = assignments;
        std::set<std::string> pins;
        std::set<std::string> ports;
        for (const json& problem : state["problems"]) {
            if (problem["pin"] != "") {
                pins.insert(problem["pin"].get<std::string>());
            }
            if (problem["port"] != "") {
                ports.insert(problem["port"].get<std::string>());
            }
        }
        state["problemPins"] = pins;
        state["problemPorts"] = ports;
        std::sort(state["problems"].begin(), state["problems"].end(),
                  [](const json& a, const json& b) { return a.dump() < b.dump(); });
    }

    fs::path m_dir;
    VnTool::ServerLimits m_limits;
    std::string m_pcfName = "top.pcf";
    std::unique_ptr<VnTool::Editor> m_editor;
    std::unique_ptr<VnTool::EditorServer> m_server;
    std::thread m_thread;
    std::unique_ptr<httplib::Client> m_client;
};

} // namespace editortest
