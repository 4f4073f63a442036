#include "bridge/InProcessRuntime.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/JavaClass.h"
#include "bridge/JavaError.h"
#include "bridge/JavaException.h"
#include "bridge/JavaProxy.h"
#include "bridge/PlayerClass.h"

namespace bridge {
namespace {

constexpr const char* kProbe = "com.example.Probe";
constexpr const char* kListener = "com.example.Listener";

// A class whose methods exercise the typed parameters and the ways a call can fail.
struct Probe {
    std::string label;
    // Stays empty under the normal definition; the fake definition's catch-all handler appends to
    // it.
    std::vector<std::string> seen;

    JavaValue echo(const JavaValue& v) { return v; }
    // Joins every received argument into one string, so a single comparison checks all nine
    // conversions. Booleans print as 0 or 1 and floating values with six decimals, as
    // std::to_string does. The nullable parameters get a marker in angle brackets for their null
    // or empty form.
    std::string typed(bool b, std::int32_t i, std::int64_t l, float f, double d, const std::string& s,
                      std::optional<std::string> maybe, JavaObject o, std::shared_ptr<JavaProxy> p) {
        return std::to_string(b) + "|" + std::to_string(i) + "|" + std::to_string(l) + "|" + std::to_string(f) + "|" +
               std::to_string(d) + "|" + s + "|" + maybe.value_or("<null>") + "|" +
               (o ? std::string(o.class_name()) : "<empty>") + "|" + (p ? p->interface_name() : "<none>");
    }
    // The exception's class and message must both reach the caller: the failure table looks for
    // "java.lang.IllegalStateException: not ready" in the cause.
    void fail_java() { throw JavaException("java.lang.IllegalStateException", "not ready"); }
    void fail_cpp() { throw std::runtime_error("disk on fire"); }
};

// Implements exactly the two methods the fixture declares for this interface. The optional
// parameter lets onLoadFailed accept a null message.
class Listener : public JavaProxy {
public:
    Listener() : JavaProxy(kListener) {
        bind("onLoaded", &Listener::onLoaded);
        bind("onLoadFailed", &Listener::onLoadFailed);
    }
    void onLoaded() { ++loaded; }
    void onLoadFailed(std::optional<std::string> message) { messages.push_back(message); }

    int loaded = 0;
    std::vector<std::optional<std::string>> messages;
};

class RuntimeTest : public ::testing::Test {
protected:
    // Runs before each test, so a test may replace or remove the class without affecting the
    // others.
    void SetUp() override {
        InProcessClass<Probe> probe(kProbe);
        // The two constructors differ in their parameters, and the runtime picks one by the
        // arguments given: none leaves the label at its default, one string sets it.
        probe.constructor([] { return std::make_shared<Probe>(); })
            .constructor([](const std::string& label) {
                auto p = std::make_shared<Probe>();
                p->label = label;
                return p;
            })
            .method("echo", &Probe::echo)
            .method("typed", &Probe::typed)
            .method("label", [](Probe& p) { return p.label; })
            .method("failJava", &Probe::fail_java)
            .method("failCpp", &Probe::fail_cpp)
            .static_field("LIMIT", 7);
        runtime.define_class(std::move(probe));
        // A proxy can be passed into a call only if its interface is declared here; otherwise the
        // call fails with "no such interface".
        runtime.define_interface(kListener, {"onLoaded", "onLoadFailed"});
    }

    InProcessRuntime runtime;
};

TEST_F(RuntimeTest, EveryArgumentKindRoundTripsUnchanged) {
    JavaObject probe = runtime.new_object(kProbe);
    auto listener = std::make_shared<Listener>();
    // One value for each kind the bridge carries. The shifted number is 1099511627776, which
    // doesn't fit in 32 bits, so it would be damaged if it passed through an int.
    const std::vector<JavaValue> values = {
        JavaValue(),        JavaValue(true),  JavaValue(-5),     JavaValue(std::int64_t{1} << 40),
        JavaValue(1.25f),   JavaValue(2.5),   JavaValue("text"), JavaValue(std::string()),
        JavaValue(probe),   JavaValue(listener),
    };
    for (const auto& value : values) {
        JavaValue back = probe.call("echo", value);
        EXPECT_EQ(back, value) << to_string(value);
        // The type name is compared as well, so that the check doesn't depend on how equality
        // treats values of different numeric types.
        EXPECT_EQ(back.type_name(), value.type_name());
    }
    // An object comes back as a handle equal to the one sent, so identity survives the trip and
    // not just the contents.
    EXPECT_EQ(probe.call("echo", probe).get<JavaObject>(), probe);
}

TEST_F(RuntimeTest, TypedParametersReceiveConvertedValuesWithJavaWidening) {
    JavaObject probe = runtime.new_object(kProbe);
    auto listener = std::make_shared<Listener>();
    // int widens to long, float to double; a null String and an empty handle are allowed where nullable.
    JavaValue result = probe.call("typed", true, 3, 4, 0.5f, 0.25f, "s", nullptr, JavaObject(), listener);
    EXPECT_EQ(result.get<std::string>(), "1|3|4|0.500000|0.250000|s|<null>|<empty>|" + std::string(kListener));
    // The mirror case: long and double are given exactly, the string and object are present, and
    // this time the proxy is null, which the method sees as an empty pointer.
    result = probe.call("typed", false, 1, std::int64_t{9}, 1.0f, 2.0, "s", "m", probe, nullptr);
    EXPECT_EQ(result.get<std::string>(), "0|1|9|1.000000|2.000000|s|m|" + std::string(kProbe) + "|<none>");
}

TEST_F(RuntimeTest, ConstructorsAreChosenByTheirArguments) {
    EXPECT_EQ(runtime.new_object(kProbe).call("label").get<std::string>(), "");
    EXPECT_EQ(runtime.new_object(kProbe, "named").call("label").get<std::string>(), "named");
}

TEST_F(RuntimeTest, EveryFailureIsAJavaErrorNamingClassMemberAndCause) {
    JavaObject probe = runtime.new_object(kProbe);
    // Its interface is deliberately left undeclared, which makes even a call to echo fail.
    auto stranger = std::make_shared<JavaProxy>("com.example.Unknown");
    // The class and member must match exactly, while the cause need only contain the given text,
    // so its wording around that part may change.
    struct Case {
        const char* what;
        std::function<void()> op;
        std::string class_name;
        std::string member;
        std::string cause;  // a part of the cause
    };
    // The lambdas capture the handles by reference and run later in the loop, so those locals must
    // stay in scope until it ends. In the wrong type row, the first argument is an int where a
    // bool is declared: ints widen to long but don't turn into booleans, and the cause lists the
    // types actually given. A long is likewise refused for an int parameter, since narrowing could
    // lose digits.
    const std::vector<Case> cases = {
        {"missing class", [&] { runtime.new_object("com.example.Missing"); }, "com.example.Missing", "<init>",
         "no such class"},
        {"no fitting constructor", [&] { runtime.new_object(kProbe, 1, 2); }, kProbe, "<init>",
         "no constructor takes (int, int)"},
        {"missing method", [&] { probe.call("nothing"); }, kProbe, "nothing", "no such method"},
        {"too few arguments", [&] { probe.call("echo"); }, kProbe, "echo", "wrong arguments: takes (Object), given ()"},
        {"wrong type", [&] { probe.call("typed", 1, 1, 1, 1.0f, 1.0, "s", "m", probe, nullptr); }, kProbe, "typed",
         "given (int, int, int, float, double, String, String, com.example.Probe, null)"},
        {"null where String is not nullable",
         [&] { probe.call("typed", true, 1, 1, 1.0f, 1.0, nullptr, "m", probe, nullptr); }, kProbe, "typed",
         "wrong arguments"},
        {"long where int is expected", [&] { probe.call("typed", true, 1L << 40, 1, 1.0f, 1.0, "s", "m", probe, nullptr); },
         kProbe, "typed", "wrong arguments"},
        {"Java exception", [&] { probe.call("failJava"); }, kProbe, "failJava",
         "java.lang.IllegalStateException: not ready"},
        {"C++ exception", [&] { probe.call("failCpp"); }, kProbe, "failCpp", "disk on fire"},
        {"missing static class", [&] { runtime.get_static("com.example.Missing", "X"); }, "com.example.Missing", "X",
         "no such class"},
        {"missing static field", [&] { runtime.get_static(kProbe, "NOPE"); }, kProbe, "NOPE", "no such static field"},
        {"empty handle", [&] { JavaObject().call("load", 1); }, "", "load", "call on an empty handle"},
        {"proxy of an undeclared interface", [&] { probe.call("echo", stranger); }, kProbe, "echo",
         "no such interface: com.example.Unknown"},
        {"enum-like class without constructor", [&] { runtime.new_object(player_class_name); },
         std::string(player_class_name), "<init>", "no public constructor"},
    };
    for (const auto& c : cases) {
        try {
            c.op();
            // Reached only when the operation didn't throw. It records the failure without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const JavaError& e) {
            EXPECT_EQ(e.class_name(), c.class_name) << c.what;
            EXPECT_EQ(e.member(), c.member) << c.what;
            EXPECT_NE(e.cause().find(c.cause), std::string::npos) << c.what << ": " << e.cause();
            const std::string text = e.what();
            EXPECT_NE(text.find(c.member), std::string::npos) << text;
            EXPECT_NE(text.find(e.cause()), std::string::npos) << text;
            // A call on an empty handle has no class to name, so the joined "class.member" text is
            // checked only for the other cases.
            if (!c.class_name.empty()) {
                EXPECT_NE(text.find(c.class_name + "." + c.member), std::string::npos) << text;
            }
        }
    }
}

TEST_F(RuntimeTest, StaticFieldsAndThePlayersCurrentActivity) {
    // Starts from the 7 set by the fixture, then writes 8 through the runtime and reads it through
    // JavaClass, which shows that both reach the same field.
    EXPECT_EQ(runtime.get_static(kProbe, "LIMIT"), JavaValue(7));
    runtime.set_static(kProbe, "LIMIT", 8);
    EXPECT_EQ(JavaClass(runtime, kProbe).get_static("LIMIT"), JavaValue(8));

    JavaClass player(runtime, std::string(player_class_name));
    JavaObject activity = player.get_static_object(current_activity_field);
    // Stops the test here if there is no activity, because the checks below use the handle.
    ASSERT_FALSE(activity.empty());
    EXPECT_EQ(activity.class_name(), activity_class_name);
    EXPECT_EQ(player.get_static_object(current_activity_field), activity);  // the same object every time
    // LIMIT holds an int, so asking for it as an object is an error and not an empty handle.
    EXPECT_THROW((void)JavaClass(runtime, kProbe).get_static_object("LIMIT"), JavaError);
}

TEST_F(RuntimeTest, AFakeDefinitionReplacesTheClassButNotExistingObjects) {
    JavaObject before = runtime.new_object(kProbe);
    InProcessClass<Probe> fake(kProbe);
    // The fake has only the constructor without arguments and one catch-all handler, which
    // receives the name and arguments of a call that no named method takes.
    fake.constructor([] { return std::make_shared<Probe>(); })
        .any_method([](Probe& self, std::string_view method, std::span<const JavaValue> args) -> JavaValue {
            // Logs the name with the argument count, then returns the length of the log: the first
            // call gives 1 and "whatever/2", the second gives 2 and "echo/1".
            self.seen.push_back(std::string(method) + "/" + std::to_string(args.size()));
            return static_cast<std::int32_t>(self.seen.size());
        });
    runtime.define_class(std::move(fake));

    JavaObject after = runtime.new_object(kProbe);
    EXPECT_EQ(after.call("whatever", 1, "two"), JavaValue(1));
    EXPECT_EQ(after.call("echo", 5), JavaValue(2));  // the fake has no "echo" of its own
    // Reaches the C++ object behind the handle to read what the handler stored there.
    EXPECT_EQ(RuntimeTest::runtime.instance_of<Probe>(after)->seen,
              (std::vector<std::string>{"whatever/2", "echo/1"}));
    // The older object still answers through the real echo and returns its argument 5; through the
    // fake it would have returned 1, the length of its own log.
    EXPECT_EQ(before.call("echo", 5), JavaValue(5));
    EXPECT_THROW(runtime.get_static(kProbe, "LIMIT"), JavaError);  // statics went with the old definition

    // Removing the class also ends construction under that name, so a new object fails just as it
    // does for a class that was never defined.
    EXPECT_TRUE(runtime.remove_class(kProbe));
    EXPECT_FALSE(runtime.has_class(kProbe));
    EXPECT_THROW(runtime.new_object(kProbe), JavaError);
}

TEST_F(RuntimeTest, InstanceOfChecksTheCppType) {
    JavaObject probe = runtime.new_object(kProbe);
    EXPECT_NE(InProcessRuntime::instance_of<Probe>(probe), nullptr);
    // A mismatched type or an empty handle gives null, so callers can test the result without
    // catching anything.
    EXPECT_EQ(InProcessRuntime::instance_of<std::string>(probe), nullptr);
    EXPECT_EQ(InProcessRuntime::instance_of<Probe>(JavaObject()), nullptr);
    // Wrapping is stricter: an object whose C++ type isn't the one the class was defined with is
    // refused at once.
    EXPECT_THROW(runtime.wrap(kProbe, std::make_shared<int>(1)), JavaError);
}

TEST_F(RuntimeTest, TheObserverSeesEveryOperationInOrder) {
    std::vector<std::string> seen;
    // Turns each operation into one line of class, member and arguments, with constructors
    // appearing as "<init>".
    runtime.set_observer([&](const BridgeCall& call) {
        std::string line = call.class_name + "." + call.member;
        for (const auto& a : call.args) line += " " + to_string(a);
        seen.push_back(line);
    });
    JavaObject probe = runtime.new_object(kProbe, "x");
    probe.call("echo", 1.5);
    (void)runtime.get_static(player_class_name, current_activity_field);
    EXPECT_THROW(probe.call("nothing"), JavaError);  // failed calls are seen too
    // From here on calls go unrecorded, which is why the echo of 2 is missing from the expected
    // list. It also drops the lambda's reference to the local list, which is destroyed before the
    // fixture's runtime.
    runtime.set_observer(nullptr);
    probe.call("echo", 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"com.example.Probe.<init> \"x\"", "com.example.Probe.echo 1.5",
                                              std::string(player_class_name) + ".currentActivity",
                                              "com.example.Probe.nothing"}));
}

TEST(RuntimeLifetime, ObjectsThatOutliveTheRuntimeFailCleanly) {
    // Declared outside the inner block so that the handle survives the runtime it came from.
    JavaObject orphan;
    {
        InProcessRuntime runtime;
        orphan = runtime.get_static(player_class_name, current_activity_field).get<JavaObject>();
    }
    try {
        // The handle must still know its class name after the runtime is destroyed, because the
        // error reports it.
        orphan.call("finish");
        FAIL() << "no error";
    } catch (const JavaError& e) {
        EXPECT_EQ(e.class_name(), activity_class_name);
        EXPECT_EQ(e.cause(), "the Java runtime is gone");
    }
}

}  // namespace
}  // namespace bridge
