// The multimedia joystick over scripted sticks of the headless host.
#include <gtest/gtest.h>

#include "platform/input/Joystick.h"
#include "platform/tests/WindowTestSupport.h"

namespace plat {
namespace {

// The axis map set by a test outlives the fixture, so the default one goes back before the base
// class tears down; without it a reordered map would reach the next test.
class JoystickTest : public testing::WindowTest {
 protected:
  void TearDown() override {
    SetJoystickAxisMap(JoyAxisMap{});
    WindowTest::TearDown();
  }
};

TEST_F(JoystickTest, CapsAndReadingsOfAScriptedStick) {
  EXPECT_EQ(JoyGetNumDevs(), 0u);
  JoyCaps caps;
  EXPECT_EQ(JoyGetDevCaps(0, &caps), kJoyErrInvalidId);
  ASSERT_EQ(headless::PlugJoystick("Test Stick", 4, 8, true), 0);
  ASSERT_EQ(JoyGetNumDevs(), 1u);
  ASSERT_EQ(JoyGetDevCaps(0, &caps), kJoyErrNoError);
  EXPECT_STREQ(caps.name, "Test Stick");
  EXPECT_EQ(caps.xMin, 0u);
  EXPECT_EQ(caps.xMax, 65535u);
  EXPECT_EQ(caps.numButtons, 8u);
  EXPECT_EQ(caps.caps, kJoyCapsHasZ | kJoyCapsHasR | kJoyCapsHasPov);

  // Raw values are signed and reported with 32768 added: 32767 gives 65535, -32768 gives 0, and
  // 100 on raw axis 3 gives zPos 32868. The untouched raw axis 2 rests at 32768. Buttons count
  // from 1, so button 3 is bit 2, value 4.
  headless::SetJoystickAxis(0, 0, 32767);
  headless::SetJoystickAxis(0, 1, -32768);
  headless::SetJoystickAxis(0, 3, 100);
  headless::SetJoystickButton(0, 3, true);
  headless::SetJoystickHat(0, 9000);
  JoyInfoEx info;
  ASSERT_EQ(JoyGetPosEx(0, &info), kJoyErrNoError);
  EXPECT_EQ(info.xPos, 65535u);
  EXPECT_EQ(info.yPos, 0u);
  EXPECT_EQ(info.rPos, 32768u);
  EXPECT_EQ(info.zPos, 32868u);
  EXPECT_EQ(info.buttons, 4u);
  EXPECT_EQ(info.pov, 9000u);
  headless::SetJoystickHat(0, -1);
  JoyGetPosEx(0, &info);
  EXPECT_EQ(info.pov, kJoyPovCentred);
  EXPECT_EQ(JoyGetPosEx(1, &info), kJoyErrInvalidId);
}

TEST_F(JoystickTest, ARemovedStickKeepsItsSlotAndAnswersUnplugged) {
  ASSERT_EQ(headless::PlugJoystick("A", 2, 2, false), 0);
  ASSERT_EQ(headless::PlugJoystick("B", 2, 2, false), 1);
  ASSERT_TRUE(headless::UnplugJoystick(0));
  EXPECT_EQ(JoyGetNumDevs(), 2u);
  JoyInfoEx info;
  JoyCaps caps;
  EXPECT_EQ(JoyGetPosEx(0, &info), kJoyErrUnplugged);
  EXPECT_EQ(JoyGetDevCaps(0, &caps), kJoyErrUnplugged);
  EXPECT_EQ(JoyGetPosEx(1, &info), kJoyErrNoError);
  // Two axes only: no throttle, no rudder, no hat.
  ASSERT_EQ(JoyGetDevCaps(1, &caps), kJoyErrNoError);
  EXPECT_EQ(caps.caps, 0u);
  // A new stick takes the freed slot instead of adding a third.
  EXPECT_EQ(headless::PlugJoystick("A", 2, 2, false), 0);
  EXPECT_EQ(JoyGetPosEx(0, &info), kJoyErrNoError);
}

TEST_F(JoystickTest, TheAxisMapReordersAndInvertsRawAxes) {
  JoyAxisMap map;
  // A comma may separate entries. Since -0 equals 0 as an integer, the sign has to be kept in its
  // own flag.
  ASSERT_TRUE(ParseJoystickAxisMap("1, -0 3 2", &map));
  EXPECT_EQ(map.axis[0], 1);
  EXPECT_EQ(map.axis[1], 0);
  EXPECT_TRUE(map.inverted[1]);
  for (const char* bad : {"", "0 1 2", "0 1 2 3 4", "0 1 2 8", "0 1 2 x", "0 1 2 12"})
    EXPECT_FALSE(ParseJoystickAxisMap(bad, &map)) << bad;
  // The refused strings were parsed into the same map, so it is filled again before use.
  ASSERT_TRUE(ParseJoystickAxisMap("1 -0 3 2", &map));
  SetJoystickAxisMap(map);
  headless::PlugJoystick("S", 4, 4, false);
  headless::SetJoystickAxis(0, 0, 32767);
  headless::SetJoystickAxis(0, 1, 1000);
  headless::SetJoystickAxis(0, 2, 5);
  JoyInfoEx info;
  ASSERT_EQ(JoyGetPosEx(0, &info), kJoyErrNoError);
  // Entries go to x, y, r and z in that order. Here x reads raw axis 1, 1000 + 32768, and z reads
  // raw axis 2, 5 + 32768.
  EXPECT_EQ(info.xPos, 33768u);
  EXPECT_EQ(info.yPos, 0u);  // axis 0 inverted
  EXPECT_EQ(info.zPos, 32773u);
  EXPECT_EQ(info.rPos, 32768u);
}

}  // namespace
}  // namespace plat
