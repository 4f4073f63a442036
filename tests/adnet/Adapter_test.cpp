/*
 * Drives single adapters directly, without a service in between, and checks the listener calls
 * they answer with. Each test sets its faults or fill rates in config first, because start()
 * builds the library from config as it stands, then sends requests and waits on the recording
 * listeners before reading them.
 */
#include "adnet/Adapter.h"

#include <gtest/gtest.h>

#include "adnet/AdnetFixture.h"
#include "bridge/JavaError.h"

namespace adnet::testing {
namespace {

using bridge::InProcessRuntime;
using bridge::JavaObject;

TEST_F(AdnetTest, AnAdapterLoadsAndShowsDirectlyWithItsOwnCache) {
    start();
    JavaObject is = runtime.new_object(java::ironsource_adapter);
    is.call("init", activity(), "8f3a1c2e", "");  // no ad unit for IronSource
    auto native = InProcessRuntime::instance_of<Adapter>(is);
    EXPECT_EQ(native->credential(), "8f3a1c2e");

    auto loaded = request(is, "load");
    ASSERT_TRUE(loaded->wait_for(1));
    EXPECT_EQ(loaded->methods(), std::vector<std::string>{"onLoaded"});
    auto again = request(is, "load");
    ASSERT_TRUE(again->wait_for(1));
    // Both loads were answered but only one request went out, so the second was served by the
    // advert already cached.
    EXPECT_EQ(native->requests(), 1u);

    auto shown = request(is, "show");
    // Two calls are expected because the presenter closes an advert at once unless hold is set.
    ASSERT_TRUE(shown->wait_for(2));
    EXPECT_EQ(shown->methods(), (std::vector<std::string>{"onDisplayed", "onClosed"}));
    ASSERT_EQ(presenter.adverts().size(), 1u);
    EXPECT_EQ(presenter.adverts()[0].network, Network::IronSource);
    EXPECT_EQ(presenter.adverts()[0].kind, AdKind::Interstitial);

    // The first show used up the cached advert, so this one has nothing to display.
    auto empty = request(is, "show");
    ASSERT_TRUE(empty->wait_for(1));
    EXPECT_EQ(empty->methods(), std::vector<std::string>{"onDisplayFailed"});
}

TEST_F(AdnetTest, AdapterFaultsAreTheirOwn) {
    // The load fault arrives through the listener, while the show fault is thrown out of the call
    // itself.
    config.adapter = {Fault::Fail, Fault::Throw};
    start();
    JavaObject s = service(java::interstitial_service, {adapter(java::applovin_adapter)}, "Queue");
    load_and_show(s);  // the service is not affected
    JavaObject al = adapter(java::applovin_adapter);
    auto failed = request(al, "load");
    ASSERT_TRUE(failed->wait_for(1));
    // Has to be an ASSERT: events()[0] below needs at least one event.
    ASSERT_EQ(failed->methods(), std::vector<std::string>{"onLoadFailed"});
    EXPECT_EQ(failed->events()[0].message, "simulated failure");
    EXPECT_THROW(request(al, "show"), bridge::JavaError);
}

TEST_F(AdnetTest, AnUnfilledDirectLoadNamesTheNetwork) {
    // Overrides the fixture's fill rate of 1.0, so that the load is certain to go unfilled.
    config.network(Network::StartApp).fill_rate = 0.0;
    start();
    auto l = request(adapter(java::startapp_adapter), "load");
    ASSERT_TRUE(l->wait_for(1));
    ASSERT_EQ(l->methods(), std::vector<std::string>{"onLoadFailed"});
    EXPECT_EQ(l->events()[0].message, "no fill from StartApp");
}

}  // namespace
}  // namespace adnet::testing
