/*
 * Tests the garage, where ten cars are browsed in a ring, bought with coins and chosen for play.
 * The arrows move Main.carIndex, and the panel's name, price tag and Buy or Select button follow
 * it. Buying writes "Player" plus the car's number and lowers "Coins"; selecting writes "Player"
 * and opens the level selection over the garage. Each slide must end before the next press, so
 * tests that move several cars go through browse.
 */
#include "app/GameHarness.h"

namespace app::test {
namespace {

class GarageTest : public GameTest {
protected:
    void open_garage(int coins = 0) {
        launch_to_menu([coins](engine::PrefStore& p) { p.write("Coins", coins); });
        ASSERT_TRUE(press(kMainPanel + "/Play"));
    }
    // One press of an arrow and the whole slide.
    void browse(bool next) {
        // The arrows refuse a press while a car slides, so a shorter wait here would make the next
        // browse fail.
        ASSERT_TRUE(press(kCarPanel + (next ? "/NextCar" : "/PrevCar")));
        advance(1);
    }
    std::string name() { return get(kCarPanel + "/CarName.text"); }
    // std::stoi throws if the value is not a number, which fails the test instead of yielding a
    // false index.
    int car() { return std::stoi(get("Main.carIndex")); }
};

TEST_F(GarageTest, EveryCarShowsItsNamePriceAndOwnershipOnAFreshInstallation) {
    open_garage();
    EXPECT_EQ(car(), 9) << "the highest owned car opens the garage";
    EXPECT_TRUE(active(kCarPanel) && !active(kMainPanel));
    struct Car {
        int index;
        const char* name;
        const char* price;  // shown on the tag; empty: no tag
        bool owned;
    };
    // Listed in browsing order: the garage opens on car 9, so the first step wraps to car 0 and
    // step and index agree. Reordering the rows breaks the test.
    const Car cars[] = {{0, "", "", true},         {1, "", "7000", false},  {2, "", "15000", false},
                        {3, "", "22000", false},   {4, "", "29000", false}, {5, "", "36000", false},
                        {6, "", "42000", false},   {7, "Cyber Truck", "", true}, {8, "Ferrar 124", "", true},
                        {9, "Lambo vembo", "", true}};
    for (int step = 0; step < 10; ++step) {
        browse(true);  // 9 -> 0 -> 1 ... -> 9
        const Car& c = cars[step];
        SCOPED_TRACE("car " + std::to_string(c.index));
        EXPECT_EQ(car(), c.index);
        EXPECT_EQ(name(), "\"" + std::string(c.name) + "\"");
        EXPECT_EQ(active(kCarPanel + "/Select"), c.owned);
        EXPECT_EQ(active(kCarPanel + "/Buy"), !c.owned);
        // A price is present when its first character is not the terminating zero, so "" means no
        // tag.
        EXPECT_EQ(active(kCarPanel + "/PriceTag"), *c.price != 0);
        if (*c.price) {
            EXPECT_EQ(get(kCarPanel + "/PriceTag/Price.text"), "\"" + std::string(c.price) + "\"");
        }
        EXPECT_TRUE(active("/Cars/Car" + std::to_string(c.index)));
        // Adding 9 modulo 10 gives the car before without a negative remainder: 0 gives 9, 5 gives
        // 4.
        EXPECT_FALSE(active("/Cars/Car" + std::to_string((c.index + 9) % 10))) << "the outgoing car is switched off";
        EXPECT_EQ(get("/Cars/Car" + std::to_string(c.index) + ".position"), "(1.5, -1, 0)");
        EXPECT_EQ(active(kCarPanel + "/NameBand"), *c.name != 0) << "no empty name pill";
        // The handling bars: the fastest and best-gripping car fills them, every car shows some.
        for (const char* bar : {"TopSpeedTrack", "AccelerationTrack", "GripTrack"}) {
            const float fill = std::stof(get(kCarPanel + "/Handling/" + bar + "/Fill.fill"));
            EXPECT_GT(fill, 0.2f) << bar;
            EXPECT_LE(fill, 1.0f) << bar;
            if (c.index == 9) {
                EXPECT_EQ(fill, 1.0f) << bar;
            }
        }
    }
}

TEST_F(GarageTest, SlidesWrapAroundAndLockTheArrowsUntilTheCarArrives) {
    open_garage();
    ASSERT_TRUE(press(kCarPanel + "/NextCar"));
    // The index changes on the press itself; the slide only brings the picture after it. Both cars
    // are switched on until it ends.
    EXPECT_EQ(car(), 0);
    EXPECT_EQ(get("/Cars/Car0.position"), "(-11, -1, 0)") << "the new car enters from the left";
    EXPECT_FALSE(press(kCarPanel + "/NextCar")) << "arrows are locked during the slide";
    EXPECT_FALSE(press(kCarPanel + "/PrevCar"));
    advance(0.2);
    EXPECT_TRUE(active("/Cars/Car9")) << "the outgoing car is still leaving";
    advance(1);
    EXPECT_EQ(car(), 0);
    EXPECT_FALSE(active("/Cars/Car9"));
    EXPECT_EQ(get(kCarPanel + "/NextCar.interactable"), "true");
    browse(false);
    EXPECT_EQ(car(), 9) << "previous from car 0 is car 9";
    EXPECT_FALSE(active("/Cars/Car0"));
}

TEST_F(GarageTest, BuyingWithExactlyThePriceLeavesNothingAndShowsSelect) {
    open_garage(7000);
    // Two steps, 9 to 0 to 1, reach the cheapest car for sale. Its price is 7000, so a balance
    // equal to the price must be enough.
    browse(true);
    browse(true);
    ASSERT_EQ(car(), 1);
    EXPECT_EQ(get(kCarPanel + "/Buy/Label.text"), "\"BUY\"");
    ASSERT_TRUE(press(kCarPanel + "/Buy"));
    EXPECT_EQ(pref("Player1"), 1);
    EXPECT_EQ(pref("Coins"), 0);
    EXPECT_EQ(get("/Canvas/TopBar/Coins.text"), "\"0\"");
    EXPECT_TRUE(active(kCarPanel + "/Select"));
    EXPECT_FALSE(active(kCarPanel + "/PriceTag"));
}

TEST_F(GarageTest, OneCoinShortWritesNothingAndOpensTheStore) {
    open_garage(6999);
    browse(true);
    browse(true);
    // The label shows the gap, 7000 - 6999 = 1.
    EXPECT_EQ(get(kCarPanel + "/Buy/Label.text"), "\"NEED 1 MORE\"");
    ASSERT_TRUE(press(kCarPanel + "/Buy"));
    EXPECT_EQ(pref("Player1"), 0);
    EXPECT_EQ(pref("Coins"), 6999);
    EXPECT_TRUE(active("/Canvas/StorePanel"));
    EXPECT_EQ(get("/Canvas/TopBar/Coins#Tween.playing"), "true") << "the coin counter pops";
    EXPECT_FALSE(active(kCarPanel + "/CarBack")) << "the garage's back button hides under the store";
    EXPECT_TRUE(active(kStore + "/StoreBack"));
    // Coins earned in the store make the car behind it affordable.
    advance(0.5);
    ASSERT_TRUE(press(kStore + "/Pack100"));
    advance(0.1);
    EXPECT_EQ(pref("Coins"), 7099);
    // 6999 + 100 = 7099 covers the 7000, and the label behind the store is updated without leaving
    // it.
    EXPECT_EQ(get(kCarPanel + "/Buy/Label.text"), "\"BUY\"");
    ASSERT_TRUE(press(kStore + "/StoreBack"));
    advance(0.5);
    browse(true);
    // The next car costs 15000, and 15000 - 7099 = 7901. Nothing was bought, so the whole balance
    // still counts.
    EXPECT_EQ(get(kCarPanel + "/Buy/Label.text"), "\"NEED 7901 MORE\"");
}

TEST_F(GarageTest, SelectingACarChoosesItAndOpensTheLevelSelectionOverTheGarage) {
    open_garage();
    browse(true);  // car 0
    ASSERT_TRUE(press(kCarPanel + "/Select"));
    EXPECT_EQ(pref("Player"), 0);
    EXPECT_TRUE(active("/Canvas/LevelPanel"));
    EXPECT_TRUE(active(kCarPanel)) << "the garage stays visible while the level selection opens";
    EXPECT_EQ(get("/Canvas/TopBar.color"), "(1, 1, 1, 0.28)");
    // Just past the two seconds after which the garage is hidden behind the level selection.
    advance(2.1);
    EXPECT_FALSE(active(kCarPanel));
    // Back within two seconds keeps the garage for good.
    ASSERT_TRUE(press(kLevelFrame + "/LevelBack"));
    ASSERT_TRUE(press(kCarPanel + "/Select"));
    advance(1);
    ASSERT_TRUE(press(kLevelFrame + "/LevelBack"));
    // Four seconds after Select in all, so a hide that was still pending would have struck by now.
    advance(3);
    EXPECT_TRUE(active(kCarPanel));
    EXPECT_EQ(get("/Canvas/TopBar.color"), "(1, 1, 1, 0.7)");
    ASSERT_TRUE(press(kCarPanel + "/CarBack"));
    EXPECT_TRUE(active(kMainPanel));
}

}  // namespace
}  // namespace app::test
