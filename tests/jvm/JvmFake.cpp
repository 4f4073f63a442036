// The fake library of the advert tables as Java classes in a JVM: the game's proxies are called back
// through JNI, from the calling thread or from a Java thread of the fake's own.

#include "bridge/JniRuntime.h"
#include "game/ads/AdFixture.h"
#include "jvm/JvmFixture.h"

namespace ads_test {

namespace {

class JvmFake final : public FakeLibrary {
public:
    JvmFake() : control_(java_.new_object("com.stuntline.fake.FakeControl")) {}

    bridge::JavaRuntime& java() override { return java_; }

    void answer_inside(const std::string& target, std::optional<bool> answer) override {
        control_.call("answerInside", target, answer ? (*answer ? 1 : 0) : -1);
    }
    void throw_on(const std::string& target) override { control_.call("throwOn", target); }
    std::size_t pending() override { return static_cast<std::size_t>(control_.call("pending").get<std::int32_t>()); }
    Request take() override {
        bridge::JavaValue r = control_.call("take");
        EXPECT_FALSE(r.is_null()) << "no request to answer";
        if (r.is_null()) return {};
        auto request = std::make_shared<bridge::JavaObject>(r.get<bridge::JavaObject>());
        return {request->call("target").get<std::string>(), request->call("listenerId").get<std::int64_t>(), request};
    }
    void answer(const Request& r, bool ok) override { control_.call("answer", handle(r), ok); }
    void answer_from_thread(const Request& r, bool ok) override { control_.call("answerFromThread", handle(r), ok); }

private:
    static const bridge::JavaObject& handle(const Request& r) { return *std::static_pointer_cast<bridge::JavaObject>(r.handle); }

    jvm_test::JniWarningsCheck warnings_;
    bridge::JniRuntime java_{jvm_test::checked_settings(),
                             {jvm_test::jar("stuntline-adnet-fake"), jvm_test::jar("stuntline-adnet")}};
    bridge::JavaObject control_;
};

}  // namespace

std::unique_ptr<FakeLibrary> make_fake_library() { return std::make_unique<JvmFake>(); }

}  // namespace ads_test
