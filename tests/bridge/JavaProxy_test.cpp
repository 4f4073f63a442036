/*
 * Tests proxies, C++ objects whose methods the Java side calls by name. A proxy binds names to
 * handlers in its constructor; invoke then looks up the name, converts the arguments to the
 * handler's parameter types and converts the result back. The tests cover that path, its failures,
 * calls from several threads at once, and shared ownership once a Java-side object holds the
 * proxy.
 */
#include "bridge/JavaProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/InProcessRuntime.h"
#include "bridge/JavaError.h"

namespace bridge {
namespace {

class Counter final : public JavaProxy {
public:
    Counter() : JavaProxy("com.example.Counter") {
        bind("tick", &Counter::tick);
        bind("add", &Counter::add);
        bind("note", &Counter::note);
        bind("total", &Counter::total);
        // Takes the value unconverted, so any single argument fits. The string it writes has no
        // lock, unlike the notes, so this handler must not run on two threads at once.
        bind("raw", [this](const JavaValue& v) { last_raw = to_string(v); });
    }
    // Relaxed order is enough because only the final totals matter, and joining the threads makes
    // them visible to the reader.
    void tick() { ticks.fetch_add(1, std::memory_order_relaxed); }
    void add(std::int64_t n) { sum.fetch_add(n, std::memory_order_relaxed); }
    void note(std::optional<std::string> message) {
        // A vector can't be appended to from several threads at once, so every append takes the
        // lock.
        std::lock_guard lock(mutex);
        notes.push_back(message ? *message : "<null>");
    }
    [[nodiscard]] std::int64_t total() const { return sum.load(); }

    std::atomic<int> ticks{0};
    std::atomic<std::int64_t> sum{0};
    std::mutex mutex;
    std::vector<std::string> notes;
    std::string last_raw;
};

TEST(JavaProxy, DispatchesByNameWithTypedArgumentsAndResults) {
    Counter c;
    c.invoke("tick");
    c.invoke("add", 5);
    c.invoke("note", "hello");
    c.invoke("note", nullptr);  // a null message is representable
    c.invoke("raw", 2.5f);
    EXPECT_EQ(c.ticks, 1);
    // The handler returns a 64-bit integer, so the expected value must be a Java long and not an
    // int.
    EXPECT_EQ(c.invoke("total"), JavaValue(std::int64_t{5}));
    EXPECT_EQ(c.notes, (std::vector<std::string>{"hello", "<null>"}));
    // The text form of a float carries an "f", which shows that 2.5f wasn't turned into a double
    // on the way.
    EXPECT_EQ(c.last_raw, "2.5f");
    EXPECT_TRUE(c.implements("note"));
    EXPECT_FALSE(c.implements("onReward"));
}

TEST(JavaProxy, UnimplementedMethodsWrongArgumentsAndThrowingHandlersAreJavaErrors) {
    class Thrower final : public JavaProxy {
    public:
        Thrower() : JavaProxy("com.example.Thrower") {
            bind("boom", [] { throw std::runtime_error("handler broke"); });
        }
    } thrower;
    Counter c;
    // Here the cause is compared in full, unlike a search for a part, so each row holds the
    // complete message.
    struct Case {
        JavaProxy* proxy;
        std::function<void(JavaProxy&)> op;
        std::string member;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {&c, [](JavaProxy& p) { p.invoke("onReward"); }, "onReward", "the proxy does not implement this method"},
        {&c, [](JavaProxy& p) { p.invoke("add", "five"); }, "add", "wrong arguments: takes (long), given (String)"},
        {&c, [](JavaProxy& p) { p.invoke("tick", 1); }, "tick", "wrong arguments: takes (), given (int)"},
        {&thrower, [](JavaProxy& p) { p.invoke("boom"); }, "boom", "exception in the proxy: handler broke"},
    };
    for (const auto& k : cases) {
        try {
            k.op(*k.proxy);
            ADD_FAILURE() << k.member << ": no error";
        } catch (const JavaError& e) {
            // The class reported in the error is the proxy's interface name, not the C++ type.
            EXPECT_EQ(e.class_name(), k.proxy->interface_name());
            EXPECT_EQ(e.member(), k.member);
            EXPECT_EQ(e.cause(), k.cause);
        }
    }
}

// Any lost update would make a total fall short. The counts are fixed by the loops, so the
// expected values are exact however the threads interleave.
TEST(JavaProxy, CalledFromManyThreadsAtOnce) {
    auto counter = std::make_shared<Counter>();
    constexpr int threads = 8;
    constexpr int calls = 2000;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        // Each thread holds its own share, as the Java side does while it keeps a listener.
        pool.emplace_back([proxy = std::shared_ptr<JavaProxy>(counter), t] {
            for (int i = 0; i < calls; ++i) {
                proxy->invoke("tick");
                proxy->invoke("add", t);
                if (i % 500 == 0) proxy->invoke("note", std::to_string(t));
            }
        });
    }
    // All threads must finish first: the reads below take no lock on the notes.
    for (auto& th : pool) th.join();
    EXPECT_EQ(counter->ticks, threads * calls);
    // Thread t adds t on each of 2000 calls, and 0 to 7 sum to 28, so the total is 56000.
    EXPECT_EQ(counter->total(), std::int64_t{calls} * (threads * (threads - 1) / 2));
    // A note is sent when i is 0, 500, 1000 and 1500, so four for each of 8 threads, 32 in all.
    EXPECT_EQ(counter->notes.size(), static_cast<std::size_t>(threads * 4));
}

TEST(JavaProxy, TheJavaSideKeepsAProxyAliveAfterTheGameDropsIt) {
    InProcessRuntime runtime;
    runtime.define_interface("com.example.Counter", {"tick"});
    // Plays the Java object that stores a listener. Its keep method must be given a proxy before
    // fire is called, since fire uses the stored pointer directly.
    struct Keeper {
        std::shared_ptr<JavaProxy> held;
    };
    InProcessClass<Keeper> keeper("com.example.Keeper");
    keeper.constructor([] { return std::make_shared<Keeper>(); })
        .method("keep", [](Keeper& k, std::shared_ptr<JavaProxy> p) { k.held = std::move(p); })
        .method("fire", [](Keeper& k) { k.held->invoke("tick"); });
    runtime.define_class(std::move(keeper));

    JavaObject k = runtime.new_object("com.example.Keeper");
    // Observes the proxy without owning it, so only the keeper's share can hold it alive once the
    // inner block ends.
    std::weak_ptr<Counter> watch;
    {
        auto counter = std::make_shared<Counter>();
        watch = counter;
        k.call("keep", counter);
    }
    ASSERT_FALSE(watch.expired());
    k.call("fire");
    EXPECT_EQ(watch.lock()->ticks, 1);
    // Storing null releases the keeper's share. It was the last one, so the proxy must be gone
    // right away, which also proves that the runtime kept no hidden share from the earlier calls.
    k.call("keep", nullptr);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace bridge
