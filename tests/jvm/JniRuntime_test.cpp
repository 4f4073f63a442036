/*
 * Drives the Java bridge against a real JVM, with a Java class, Probe, as the far side and a C++
 * Listener as the object Java calls back. Calls go out through JavaObject, JavaClass or the
 * runtime, and results return as JavaValue or as a JavaError naming the class, the member and the
 * cause. The JVM is shared by the whole process, so the tests here do not each get a fresh one,
 * and counts such as references, lookups and warnings are compared with a value read earlier in
 * the same test.
 */
#include "bridge/JniRuntime.h"

#include <dlfcn.h>
#include <jni.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bridge/JavaClass.h"
#include "bridge/JavaError.h"
#include "bridge/JavaProxy.h"
#include "bridge/PlayerClass.h"
#include "jvm/JvmFixture.h"

namespace jvm_test {
namespace {

using bridge::JavaError;
using bridge::JavaObject;
using bridge::JavaValue;
using namespace std::chrono_literals;

constexpr const char* kProbe = "com.stuntline.probe.Probe";
constexpr const char* kListener = "com.stuntline.probe.Listener";

// A C++ object that Java sees as an implementation of the kListener interface. It notes each
// callback with the thread it arrived on, which is how the tests tell a call made inside another
// call from one made on a Java thread.
class Listener : public bridge::JavaProxy {
public:
    // bind ties a Java method name to a C++ member function; the parameters of that function
    // decide what the Java arguments are turned into.
    explicit Listener(bool throws = false) : JavaProxy(kListener), throws_(throws) {
        bind("onLoaded", &Listener::onLoaded);
        bind("onLoadFailed", &Listener::onLoadFailed);
    }
    // Throws before recording, so a throwing listener leaves no entry in calls_.
    void onLoaded() {
        if (throws_) throw std::runtime_error("boom");
        record("onLoaded");
    }
    // The message is optional because Java may pass a null String, which is recorded as <null> and
    // so stays distinct from an empty one.
    void onLoadFailed(std::optional<std::string> message) { record("onLoadFailed " + message.value_or("<null>")); }

    // Returns a copy made under the lock, so the caller can read it while another thread is still
    // recording.
    std::vector<std::pair<std::string, std::thread::id>> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    // Runs on whichever thread Java called from, so get_id gives the thread of the callback and
    // not that of the test.
    void record(std::string what) {
        std::lock_guard lock(mutex_);
        calls_.emplace_back(std::move(what), std::this_thread::get_id());
    }
    bool throws_;
    // Guards calls_, which a Java thread may append to while the test thread reads.
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::thread::id>> calls_;
};

class JniRuntimeTest : public ::testing::Test {
protected:
    // Declared before java so that it is constructed first and destroyed last, and thus spans the
    // whole life of the runtime.
    JniWarningsCheck warnings;
    bridge::JniRuntime java{checked_settings(), {jar("stuntline-probe")}};
};

TEST_F(JniRuntimeTest, TheJvmStartsOncePerProcess) {
    // A second runtime beside the fixture's joins the JVM already running: created stays at 1, and
    // both runtimes can make and call objects.
    bridge::JniRuntime second(checked_settings(), {jar("stuntline-probe")});
    JavaObject a = java.new_object(kProbe, "a");
    JavaObject b = second.new_object(kProbe, "b");
    EXPECT_EQ(a.call("label"), JavaValue("a"));
    EXPECT_EQ(b.call("label"), JavaValue("b"));
    const auto status = bridge::JniRuntime::jvm_status();
    EXPECT_EQ(status.created, 1);
    EXPECT_GT(status.start_seconds, 0.0);
    // The player class of the bridge's own jar, seen through every runtime.
    EXPECT_EQ(java.get_static(bridge::player_class_name, bridge::current_activity_field).get<JavaObject>().class_name(),
              bridge::activity_class_name);
}

TEST_F(JniRuntimeTest, OverloadsAreChosenByTheKindsOfTheArguments) {
    JavaObject probe = java.new_object(kProbe);
    auto listener = std::make_shared<Listener>();
    // The C++ type of the argument picks the overload, and the returned text names the one that
    // ran. 1 << 40 is 1099511627776, too large for an int, so a wrong choice or a cut value would
    // show.
    const std::vector<std::pair<JavaValue, std::string>> cases = {
        {JavaValue(5), "int 5"},
        {JavaValue(std::int64_t{1} << 40), "long 1099511627776"},
        {JavaValue(2.5), "double 2.5"},
        {JavaValue(1.5f), "double 1.5"},  // float widens to double
        {JavaValue("text"), "String text"},
        {JavaValue(true), "boolean true"},
        {JavaValue(listener), "Listener"},
    };
    for (const auto& [arg, expected] : cases) {
        EXPECT_EQ(probe.call("which", arg), JavaValue(expected)) << bridge::to_string(arg);
    }
    // Only the start of the text is compared, because what follows the @ differs from object to
    // object.
    EXPECT_EQ(probe.call("which", probe).get<std::string>().rfind("Object com.stuntline.probe.Probe@", 0), 0u);
    EXPECT_EQ(probe.call("widen", 7), JavaValue(std::int64_t{7})) << "int widens to long";
    EXPECT_EQ(probe.call("widenToDouble", 3), JavaValue(3.0));
    EXPECT_EQ(probe.call("half", 3.0f), JavaValue(1.5f));
    EXPECT_EQ(probe.call("not", false), JavaValue(true));
    EXPECT_EQ(probe.call("concat", "a", nullptr), JavaValue()) << "a null String comes back as null";
    EXPECT_EQ(probe.call("echo", 42), JavaValue(42)) << "boxed on the way in, unboxed on the way out";
    EXPECT_EQ(probe.call("twice", 21), JavaValue(42)) << "a static method through an object";
    JavaObject self = probe.call("self").get<JavaObject>();
    EXPECT_EQ(self.class_name(), kProbe);
    EXPECT_EQ(self.call("label"), JavaValue("plain"));
}

TEST_F(JniRuntimeTest, EveryPrimitiveKindIsReadFromFieldsResultsAndBoxes) {
    bridge::JavaClass probe_class(java, kProbe);
    JavaObject probe = java.new_object(kProbe);
    // small, letter and middle are made from int literals: the narrow Java kinds are expected back
    // as plain ints.
    const JavaValue flag(true), small(-3), letter(0xe9), middle(-300), ratio(0.5f), quarter(0.25);
    EXPECT_EQ(probe_class.get_static("FLAG"), flag);
    EXPECT_EQ(probe_class.get_static("SMALL"), small);
    EXPECT_EQ(probe_class.get_static("LETTER"), letter);
    EXPECT_EQ(probe_class.get_static("MIDDLE"), middle);
    EXPECT_EQ(probe_class.get_static("RATIO"), ratio);
    EXPECT_EQ(probe_class.get_static("HALF"), quarter);
    // The argument does not fit a signed byte and wraps: 253 - 256 = -3. Likewise 65236 - 65536 =
    // -300 for the short below.
    EXPECT_EQ(probe.call("asByte", 253), small);
    EXPECT_EQ(probe.call("asChar", 0xe9), letter);
    EXPECT_EQ(probe.call("asShort", 65236), middle);
    EXPECT_EQ(probe.call("isOdd", 3), flag) << "a static boolean method through an object";
    EXPECT_EQ(probe.call("quarter", 1.0), quarter) << "a static double method through an object";
    // The position in this list is the number passed to boxed, so the order must stay in step with
    // the Java method.
    const std::vector<JavaValue> boxes = {flag, small, letter, middle, JavaValue(7), JavaValue(std::int64_t{1} << 40),
                                          ratio, quarter};
    for (std::size_t kind = 0; kind < boxes.size(); ++kind) {
        EXPECT_EQ(probe.call("boxed", static_cast<int>(kind)), boxes[kind]) << "box " << kind;
    }
}

TEST_F(JniRuntimeTest, StaticFieldsOfEveryKind) {
    bridge::JavaClass probe(java, kProbe);
    EXPECT_EQ(probe.get_static("LIMIT"), JavaValue(7));
    EXPECT_EQ(probe.get_static("BIG"), JavaValue(std::int64_t{1} << 40));
    EXPECT_EQ(probe.get_static("NAME"), JavaValue("probe \u00e9\u20ac\U0001F697")) << "text crosses as UTF-16";
    EXPECT_EQ(probe.get_static("NOTHING"), JavaValue());
    EXPECT_EQ(probe.get_static_object("SHARED").call("label"), JavaValue("shared"));
    // A field that exists but belongs to instances gets its own cause, different from the one for
    // a name that is not there at all.
    try {
        (void)probe.get_static("instanceField");
        FAIL();
    } catch (const JavaError& e) {
        EXPECT_EQ(e.cause(), "the field is not static");
    }
}

TEST_F(JniRuntimeTest, AListenerIsCalledInsideTheCallAndFromAJavaThread) {
    JavaObject probe = java.new_object(kProbe);
    auto listener = std::make_shared<Listener>();
    probe.call("answerNow", listener, true);
    probe.call("answerOnThread", listener, false);
    // Read with no wait, so answerOnThread must return only after its thread has delivered the
    // callback.
    auto calls = listener->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "onLoaded");
    EXPECT_EQ(calls[0].second, std::this_thread::get_id()) << "inside the call: on the calling thread";
    EXPECT_EQ(calls[1].first, "onLoadFailed no fill");
    EXPECT_NE(calls[1].second, std::this_thread::get_id()) << "on the Java thread";
    EXPECT_EQ(probe.call("describe", listener), JavaValue("proxy")) << "Object's methods answered by the proxy itself";
}

TEST_F(JniRuntimeTest, AListenerKeptByJavaLivesUntilJavaDropsIt) {
    JavaObject probe = java.new_object(kProbe);
    // A weak pointer watches the listener without keeping it alive, so once the block below ends
    // only the bridge, on Java's behalf, can still own it.
    std::weak_ptr<Listener> seen;
    {
        auto listener = std::make_shared<Listener>();
        seen = listener;
        probe.call("keep", listener);
        // Handing over the same listener again must reuse its Java object. Both keeps are still
        // answered, which is why answerKept leaves two calls.
        probe.call("keep", listener);
        EXPECT_EQ(probe.call("keptDistinct"), JavaValue(1)) << "one C++ proxy is one Java object";
    }
    ASSERT_FALSE(seen.expired()) << "Java holds it";
    probe.call("answerKept");
    EXPECT_EQ(seen.lock()->calls().size(), 2u);
    // Collection happens in the JVM's own time, so this asks again up to 100 times with 20 ms
    // between, about 2 seconds of waiting at most, and stops as soon as the listener is gone.
    for (int i = 0; i < 100 && !seen.expired(); ++i) {
        java.new_object(kProbe).call("collect");
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(seen.expired()) << "released once the Java proxy was collected";
}

TEST_F(JniRuntimeTest, JavaExceptionsBecomeJavaErrorsAndLeaveNothingPending) {
    JavaObject probe = java.new_object(kProbe);
    const std::vector<std::tuple<std::string, std::string>> cases = {
        {"fail", "java.lang.IllegalStateException: not ready"},
        {"failWithoutMessage", "java.lang.UnsupportedOperationException"},
    };
    // The cause is the exception's class followed by its message, or the class alone when there is
    // no message. The class and member are those of the call that failed, not those of the
    // exception.
    for (const auto& [method, cause] : cases) {
        try {
            probe.call(method);
            FAIL() << method;
        } catch (const JavaError& e) {
            EXPECT_EQ(e.class_name(), kProbe);
            EXPECT_EQ(e.member(), method);
            EXPECT_EQ(e.cause(), cause);
        }
        // An exception left pending in the JVM would spoil the following call, so a plain one is
        // made to show that it was cleared.
        EXPECT_EQ(probe.call("label"), JavaValue("plain")) << "the next call works";
    }
    // A C++ proxy that throws: Java sees a RuntimeException with the bridge's text.
    auto throwing = std::make_shared<Listener>(true);
    // The error crosses twice: the C++ exception reaches Java as a RuntimeException, and the Java
    // method catches it and returns its text.
    EXPECT_EQ(probe.call("answerAndCatch", throwing),
              JavaValue("java.lang.RuntimeException: Java bridge: com.stuntline.probe.Listener.onLoaded: "
                        "exception in the proxy: boom"));
}

TEST_F(JniRuntimeTest, MissingClassesMethodsFieldsAndInterfaces) {
    JavaObject probe = java.new_object(kProbe);
    struct Case {
        std::function<void()> call;
        std::string class_name, member, cause;
    };
    // Names an interface the JVM does not have. The error is reported against the method it was
    // passed to, which, and not against this proxy.
    class Unknown : public bridge::JavaProxy {
    public:
        Unknown() : JavaProxy("com.example.Missing") {}
    };
    // A failed construction is reported under the member <init>. Wrong arguments list both the
    // accepted and the given kinds, and an empty handle has no class, so its class name is empty.
    const std::vector<Case> cases = {
        {[&] { (void)java.new_object("com.example.Nowhere"); }, "com.example.Nowhere", "<init>", "no such class"},
        {[&] { (void)java.get_static("com.example.Nowhere", "X"); }, "com.example.Nowhere", "X", "no such class"},
        {[&] { (void)java.get_static(kProbe, "Y"); }, kProbe, "Y", "no such static field"},
        {[&] { probe.call("vanish"); }, kProbe, "vanish", "no such method"},
        {[&] { probe.call("label", 1); }, kProbe, "label", "wrong arguments: takes (), given (int)"},
        {[&] { probe.call("not", "yes"); }, kProbe, "not", "wrong arguments: takes (boolean), given (String)"},
        {[&] { probe.call("which", std::make_shared<Unknown>()); }, kProbe, "which",
         "no such interface: com.example.Missing"},
        {[&] { JavaObject().call("x"); }, "", "x", "call on an empty handle"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.member;
        } catch (const JavaError& e) {
            EXPECT_EQ(e.class_name(), c.class_name);
            EXPECT_EQ(e.member(), c.member);
            EXPECT_EQ(e.cause(), c.cause);
        }
    }
}

TEST_F(JniRuntimeTest, AHundredThousandCallsHoldNoReferences) {
    JavaObject probe = java.new_object(kProbe);
    auto listener = std::make_shared<Listener>();
    // Warm up: every class and overload looked up once.
    (void)probe.call("self");
    (void)probe.call("which", 1);
    (void)probe.call("concat", "a", "b");
    // The one callback in this test. The loop passes the listener only to describe, which does not
    // call onLoaded, so the count at the end is still 1.
    probe.call("answerNow", listener, true);
    (void)probe.call("describe", listener);
    (void)java.get_static(kProbe, "LIMIT");
    // Taken after the warm-up, since first use adds cached classes and lookups that are meant to
    // stay. From here on neither number may grow.
    const auto references = java.global_references();
    const auto lookups = java.lookups();
    // Four bridge calls a round, 25,000 × 4 = 100,000. Odd rounds pass an int and even ones the
    // listener, so plain values and proxies are both covered.
    for (int i = 0; i < 25'000; ++i) {
        JavaObject self = probe.call("self").get<JavaObject>();
        ASSERT_FALSE(self.empty());
        (void)probe.call(i % 2 ? "which" : "describe", i % 2 ? JavaValue(i) : JavaValue(listener));
        (void)probe.call("concat", "a", "b");
        (void)java.get_static(kProbe, "LIMIT");
    }
    EXPECT_EQ(java.global_references(), references) << "every handle released with its last copy";
    EXPECT_EQ(java.lookups(), lookups) << "overloads and fields are looked up once";
    EXPECT_EQ(listener->calls().size(), 1u);
}

TEST_F(JniRuntimeTest, AnyThreadMayCallAndIsDetachedWhenItEnds) {
    JavaObject probe = java.new_object(kProbe);
    // The threads only count correct answers, and the test thread does the checking once they have
    // ended. It is atomic because all eight add to it.
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Each thread sends its own numbers, 0 to 199 for the first and 7000 to 7199 for
                // the last, so an answer delivered to the wrong thread would not match.
                if (probe.call("which", t * 1000 + i) == JavaValue("int " + std::to_string(t * 1000 + i))) ++right;
            }
        });
    }
    // Joining must come before nativeThreads is asked: a thread still running would still be
    // attached and counted.
    for (auto& t : threads) t.join();
    EXPECT_EQ(right.load(), 8 * 200);
    EXPECT_EQ(probe.call("nativeThreads"), JavaValue(0)) << "the threads were detached";
}

}  // namespace
}  // namespace jvm_test

namespace jvm_test {
namespace {

// The check the other tests lean on: a JNI call made the wrong way is seen and counted.
TEST(JniChecksTest, AWarningOfTheJvmsChecksIsCounted) {
    // Comes first because the steps below need a running JVM with this thread attached to it;
    // GetEnv fails on a thread that is not attached.
    bridge::JniRuntime java(checked_settings(), {});
    // Looked up at run time among the libraries already loaded, so the test need not be linked
    // against the JVM library.
    auto created = reinterpret_cast<jint (*)(JavaVM**, jsize, jsize*)>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
    ASSERT_NE(created, nullptr);
    JavaVM* vm = nullptr;
    jsize count = 0;
    ASSERT_EQ(created(&vm, 1, &count), JNI_OK);
    ASSERT_EQ(count, 1);
    JNIEnv* env = nullptr;
    ASSERT_EQ(vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_OK);
    const auto before = bridge::JniRuntime::jvm_status().jni_warnings;
    // Leaves an exception pending on purpose. JNI permits only a few functions in that state, and
    // NewStringUTF is not one of them, so the next line must raise the count.
    env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), "pending");
    env->DeleteLocalRef(env->NewStringUTF("x"));  // a call with an exception pending
    // Clears the exception so that it does not stay pending on this thread for later JNI calls.
    env->ExceptionClear();
    EXPECT_GT(bridge::JniRuntime::jvm_status().jni_warnings, before);
}

}  // namespace
}  // namespace jvm_test
