//===-- tests/FactoryTest.cpp - components load by name, once, and make objects by id -===//
#include "CitP/Factory.h"
#include "Port/StringBase.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr Port::XUID kTestClassId{0x1111222233334444ull, 0x5555666677778888ull};

int AliveInTestComponent() {
    const std::string path = CitP::Factory::LoadedPath("venlomer_test_component");
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    auto alive = reinterpret_cast<int (*)()>(::dlsym(handle, "TestComponent_Alive"));
    const int n = alive != nullptr ? alive() : -1;
    ::dlclose(handle); // drops only the NOLOAD reference
    return n;
}
} // namespace

TEST(ComponentFactory, LoadsAComponentByNameCreatesByClassIdAndRefusesUnknownOnes) {
    // Loading the same name a second time must also answer true. The test expects that, not a
    // failure for an already loaded name.
    ASSERT_TRUE(CitP::Factory::LoadLibraryFactory("venlomer_test_component"));
    EXPECT_TRUE(CitP::Factory::LoadLibraryFactory("venlomer_test_component")) << "second load";
    // The baseline of live objects is taken after both loads. The checks below then measure only
    // what this test creates and releases, whatever other tests left alive.
    const int before = AliveInTestComponent();

    // CreateInstance returns the object with one reference already held, as the count of 1 below
    // shows. Creating it raises the component's live counter by exactly one.
    CitI::IInterface* raw = CitP::Factory::CreateInstance(kTestClassId);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(AliveInTestComponent(), before + 1);
    auto* counter = static_cast<CommonI::IRefCount*>(raw->GetInterface(CommonI::IID_IRefCount));
    int count = 0;
    counter->GetRefCount(count);
    EXPECT_EQ(count, 1);
    // Dropping that single reference destroys the object, so the live counter falls back to the
    // baseline.
    counter->Release();
    EXPECT_EQ(AliveInTestComponent(), before);

    {
        // The counted pointer adopts the creation reference instead of adding one. Leaving the
        // block releases it exactly once, and the counter returns to the baseline.
        auto held = CitP::Factory::CreateInstanceRef(kTestClassId);
        ASSERT_TRUE(held);
        auto* c = static_cast<CommonI::IRefCount*>(held->GetInterface(CommonI::IID_IRefCount));
        c->GetRefCount(count);
        EXPECT_EQ(count, 1) << "the counted pointer adopts the initial reference";
    }
    EXPECT_EQ(AliveInTestComponent(), before);

    // Unknown names and ids are refused.
    EXPECT_FALSE(CitP::Factory::LoadLibraryFactory("no_such_component_anywhere"));
    EXPECT_FALSE(CitP::Factory::LoadLibraryFactory(""));
    // This name is three characters long with a NUL in the middle. It must be refused like the
    // unknown and empty names.
    EXPECT_FALSE(CitP::Factory::LoadLibraryFactory(Port::StringBase<char>("a\0b", 3)));
    // An id that no loaded component registered gives null from CreateInstance and an empty
    // pointer from CreateInstanceRef.
    EXPECT_EQ(CitP::Factory::CreateInstance(Port::XUID(9, 9)), nullptr);
    EXPECT_FALSE(CitP::Factory::CreateInstanceRef(Port::XUID(9, 9)));
}

TEST(ComponentFactory, FindsComponentsThroughTheSearchPathVariable) {
    // The lambda loads the component first, so LoadedPath has a path to report whatever order the
    // tests run in.
    const std::string path = [] {
        CitP::Factory::LoadLibraryFactory("venlomer_test_component");
        return CitP::Factory::LoadedPath("venlomer_test_component");
    }();
    ASSERT_FALSE(path.empty());
    // This is the directory part of the loaded path, up to its last slash. It becomes the second
    // entry of the search variable below.
    const std::string dir = path.substr(0, path.rfind('/'));
    // A path given with a slash is taken as it is.
    EXPECT_TRUE(CitP::Factory::LoadLibraryFactory(Port::StringBase<char>(path.c_str())));
    ::setenv("VENLOMER_COMPONENT_PATH", ("/nonexistent:" + dir).c_str(), 1);
    // A bare file name, with no slash, is looked up through the colon-separated variable. Here the
    // first entry does not exist, so the file must be found in the second. The variable is unset
    // afterwards so that later loads are not steered by it.
    EXPECT_TRUE(CitP::Factory::LoadLibraryFactory("libvenlomer_test_component.so"));
    ::unsetenv("VENLOMER_COMPONENT_PATH");
}

namespace {
constexpr Port::XUID kSlowClassId{0x5105105105105105ull, 0x0123456789abcdefull};
constexpr Port::XUID kFlakyClassId{0xf1a4f1a4f1a4f1a4ull, 0x0123456789abcdefull};

// This reads the init counter of an already loaded component, through the same RTLD_NOLOAD lookup
// as AliveInTestComponent. Both the slow and the flaky component are read through the
// SlowComponent_Inits symbol, and -1 means the symbol is missing.
int InitsOf(const char* component) {
    const std::string path = CitP::Factory::LoadedPath(component);
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << component;
    auto inits = reinterpret_cast<int (*)()>(::dlsym(handle, "SlowComponent_Inits"));
    const int n = inits != nullptr ? inits() : -1;
    ::dlclose(handle);
    return n;
}
} // namespace

TEST(ComponentFactory, ConcurrentLoadsOfOneNameWaitForItsInit) {
    // The init takes a while: every thread asks while it runs, and none may be told
    // "loaded" before the component's classes are there to create.
    constexpr int kThreads = 8;
    // ready is a start barrier. Each thread counts itself in and then yields until all eight have
    // arrived, so their loads overlap the slow init as much as possible.
    std::atomic<int> ready{0};
    std::atomic<int> loaded{0};
    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            ++ready;
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            if (CitP::Factory::LoadLibraryFactory("venlomer_test_slow_component")) {
                ++loaded;
                // Creating the class straight after a true answer is what catches a load that
                // reported success before the init had registered the class.
                if (CitP::Factory::CreateInstanceRef(kSlowClassId)) {
                    ++created;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(loaded.load(), kThreads);
    EXPECT_EQ(created.load(), kThreads) << "a load answered true before the init registered";
    // Eight threads asked, yet the component's init ran only once.
    EXPECT_EQ(InitsOf("venlomer_test_slow_component"), 1) << "the init runs once";
}

TEST(ComponentFactory, AFailedInitLeavesTheNameUnloadedAndALaterLoadRetries) {
    constexpr const char* kName = "venlomer_test_flaky_component";
    // The flaky component's first init throws. The load then answers false, records no path, and
    // registers no class that could be created.
    EXPECT_FALSE(CitP::Factory::LoadLibraryFactory(kName)) << "the first init throws";
    EXPECT_TRUE(CitP::Factory::LoadedPath(kName).empty());
    EXPECT_EQ(CitP::Factory::CreateInstance(kFlakyClassId), nullptr);

    // Two threads ask again: one runs the second init, the other waits for it; both
    // find the class registered.
    std::atomic<int> created{0};
    // A thread counts as successful only when both its load and its create succeed.
    auto load = [&] {
        if (CitP::Factory::LoadLibraryFactory(kName) &&
            CitP::Factory::CreateInstanceRef(kFlakyClassId)) {
            ++created;
        }
    };
    // The spawned thread and the test thread race on the retry.
    std::thread other(load);
    load();
    other.join();
    EXPECT_EQ(created.load(), 2);
    EXPECT_FALSE(CitP::Factory::LoadedPath(kName).empty());
    // The count of two is the failed first init plus the single retry. The thread that lost the
    // race waited for the retry instead of running the init again.
    EXPECT_EQ(InitsOf(kName), 2) << "a loaded component is not initialised again";
}
