/*
 * PilotInput is driven on the fixture's fake clock, scripted joystick and recording sender, with
 * RecordedDisplay catching what the windows would show. Tests feed stick positions, keys through
 * the device's KeyDown and KeyUp, and pad calls such as DirectionDown and ActionDown. They advance
 * time with Pass, one millisecond per step, or Polls, whole poll periods. They then compare the AT
 * lines taken from the sender, the display state, the modes and the screen-saver counts. The cases
 * cover sending only on change, control switched off, log lines, edge-triggered momentary and
 * toggle actions including taps shorter than a poll, lamp timing, pad repeat with release delay,
 * keep-awake, and the tick schedule Service reports, including sleeping while no joystick is
 * present.
 */
#include "input/pilot_input.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "pilot_fixture.h"

namespace ornix {
namespace {

using testing::PilotFixture;
using Strings = std::vector<std::string>;

// These are the AT*REF lines compared against sender.Take(). The emergency action is expected to
// send kLand and then kEmergencyWord.
constexpr const char* kLand = "AT*REF=#,290717696";
constexpr const char* kTakeOff = "AT*REF=#,290718208";
constexpr const char* kEmergencyWord = "AT*REF=#,290717952";

// Records what the windows would show.
struct RecordedDisplay final : PilotInputDisplay {
  void ShowControlBar(int axis, int position) override { bars[axis] = position; }
  void ShowDirectionLamp(int k, bool active) override { directions[k] = active; }
  void ShowActionLamps(const ActionLamps& lit) override { lamps = lit; }
  void ShowCombinedYaw(bool on) override { combinedYaw = on; }
  // Appended rather than overwritten, so a test can count how many presence checks reached the
  // display.
  void ShowJoystickPresence(bool present) override { presence.push_back(present); }
  std::array<int, 4> bars{};
  std::vector<bool> presence;
  std::array<bool, 8> directions{};
  ActionLamps lamps{};
  bool combinedYaw = false;
};

class PilotInputTest : public PilotFixture {
 protected:
  // The display is registered before any tick runs, so it sees every update from the first poll
  // on.
  PilotInputTest() { input.AddDisplay(display); }
  // Goes through the device as a keyboard event. The device acts on it at the next poll, not at
  // once.
  void Press(int32_t code) { input.device.KeyDown(code); }
  void Release(int32_t code) { input.device.KeyUp(code); }
  RecordedDisplay display;
};

// 49151 is half of the range from the centre, 32767, to 65535. Full deflection shows as -20 on the
// bar elsewhere, so half shows -10. Over ten polls the changed vector is sent only once.
TEST_F(PilotInputTest, StickSendsTheVectorOnlyWhenItChanges) {
  BindAxisToChannel(2, 1);        // pitch from CH2
  joystick.positions[1] = 49151;  // 0.5
  Polls(10);
  EXPECT_EQ(sender.Take(), Strings{"AT*PCMD_MAG=#,1,0,-1090519040,0,0,0,0"});
  EXPECT_EQ(display.bars[2], -10);
  EXPECT_TRUE(display.directions[5]);
  EXPECT_FALSE(display.directions[4]);
  joystick.Center();
  Polls(10);
  EXPECT_EQ(sender.Take(), Strings{"AT*PCMD_MAG=#,0,0,0,0,0,0,0"});
}

// With control off, the bar and direction lamp still follow the stick, but nothing goes on the
// wire.
TEST_F(PilotInputTest, ControlOffMovesTheDisplaysAndSendsNothing) {
  status.controlEnabled = false;
  BindAxisToChannel(0, 0);
  joystick.positions[0] = 65535;
  Polls(2);
  EXPECT_TRUE(sender.sent.empty());
  EXPECT_EQ(display.bars[0], -20);
  EXPECT_TRUE(display.directions[1]);
}

// After Restart with kLogJoystick, one poll with axis 0 at maximum and button 1 down writes two
// CRLF lines. JoyMOVE carries the raw info and the four element positions. JoyBTN carries the same
// raw info, a 0/1 value for each of the eleven actions, and the index of the action pressed.
TEST_F(PilotInputTest, MoveAndActionAreWrittenToTheJoystickChannelOfTheLog) {
  const std::string path = ::testing::TempDir() + "/pilot_input_log.txt";
  ASSERT_TRUE(log.Restart(path, kLogJoystick));
  BindAxisToChannel(3, 0);
  joystick.positions[0] = 65535;
  joystick.buttons = 1;
  input.device.settings.BtnKeys[kFlatTrim] = -1;
  Polls(1);
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("JoyMOVE: JoyInfo=52 255 65535 32767 32767 32767 32767 32767 1 0 65535 0 0 "
                            "Pos=0.000 0.000 0.000 1.000 \r\n"),
            std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("JoyBTN:  JoyInfo=52 255 65535 32767 32767 32767 32767 32767 1 0 65535 0 0 "
                            "OrnBtnValues=0 0 1 0 0 0 0 0 0 0 0 OrnBtn=2\r\n"),
            std::string::npos)
      << text.str();
}

// C switches combined yaw on and H switches no-hover on, each in its own poll. Both stick channels
// then go to maximum. Bar 0 is preset to 7 so the test can prove the poll never writes it.
TEST_F(PilotInputTest, CombinedYawAndNoHoverShapeTheCommand) {
  input.device.settings.BtnKeys[kNoHover] = 'H';
  input.device.settings.BtnKeys[kCombinedYaw] = 'C';
  input.device.settings.CombinedYaw = 100;
  Press('C');
  Polls(1);
  EXPECT_TRUE(display.combinedYaw);
  Press('H');
  Polls(1);
  EXPECT_TRUE(input.modes.NoHover);
  BindAxisToChannel(2, 0);
  BindAxisToChannel(3, 1);
  joystick.positions[0] = 65535;
  joystick.positions[1] = 65535;
  display.bars[0] = 7;
  Polls(1);
  EXPECT_EQ(sender.Take(), Strings{"AT*PCMD_MAG=#,1,1065353216,-1082130432,0,1065353216,0,0"});
  EXPECT_EQ(display.bars[0], 7) << "the gaz bar is left alone in combined-yaw mode";
  EXPECT_EQ(display.bars[1], -20);

  joystick.Center();
  Polls(1);
  // With no-hover on, the flag stays 1 even at rest, while every value drops to zero.
  EXPECT_EQ(sender.Take(), Strings{"AT*PCMD_MAG=#,1,0,0,0,0,0,0"}) << "no hover: flag 1 at rest";
}

// A second KeyDown with no KeyUp between is not a new press, so the pair goes out once over ten
// polls. Only a release followed by a fresh press sends it again.
TEST_F(PilotInputTest, EmergencyHeldSendsItsTwoCommandsOnce) {
  input.device.settings.BtnKeys[kEmergency] = 'E';
  Press('E');
  Polls(5);
  Press('E');  // held: a repeated press changes no state
  Polls(5);
  EXPECT_EQ(sender.Take(), (Strings{kLand, kEmergencyWord}));
  Release('E');
  Polls(1);
  Press('E');
  Polls(1);
  EXPECT_EQ(sender.Take(), (Strings{kLand, kEmergencyWord}));
}

// The same button takes off while status.flying is false and lands once it is true. A release
// between the two presses makes the second one a new press.
TEST_F(PilotInputTest, TakeOffOrLandFollowsTheDronesState) {
  input.device.settings.BtnKeys[kTakeOffLand] = -1;
  joystick.buttons = 1;
  Polls(1);
  joystick.buttons = 0;
  Polls(1);
  status.flying = true;
  joystick.buttons = 1;
  Polls(1);
  EXPECT_EQ(sender.Take(), (Strings{kTakeOff, kLand}));
}

// Flat trim is the lower action, so only FTRIM goes out and the flip pressed in the same poll is
// dropped.
TEST_F(PilotInputTest, TwoMomentaryActionsInOnePollRunOnlyTheLower) {
  input.device.settings.BtnKeys[kFlatTrim] = 'T';
  input.device.settings.BtnKeys[kFlipRight] = 'R';
  Press('R');
  Press('T');
  Polls(2);
  EXPECT_EQ(sender.Take(), Strings{"AT*FTRIM=#"});
}

// A press and release that both fall between two polls (a fast typist, a key macro, a touchpad's
// tap-to-click on the pad) is a press all the same.
TEST_F(PilotInputTest, TapsShorterThanAPollFireOncePerTap) {
  // Press and release both land before the poll, yet the press still counts. The three polls after
  // it send nothing, so one tap never fires twice.
  input.device.settings.BtnKeys[kEmergency] = 'E';
  input.device.settings.BtnKeys[kNoHover] = 'H';
  Press('E');
  Release('E');
  Polls(1);
  EXPECT_EQ(sender.Take(), (Strings{kLand, kEmergencyWord}));
  Polls(3);
  EXPECT_TRUE(sender.Take().empty()) << "one pair per tap";

  // ActionDown and ActionUp with no clock time between them act the same as the key tap above.
  input.ActionDown(kEmergency);  // a click with no time between press and release
  input.ActionUp(kEmergency);
  Polls(1);
  EXPECT_EQ(sender.Take(), (Strings{kLand, kEmergencyWord}));

  // Four taps, each in its own poll, give four pairs and never merge.
  for (int tap = 0; tap < 4; ++tap) {
    Press('E');
    Release('E');
    Polls(1);
  }
  EXPECT_EQ(sender.Take(), (Strings{kLand, kEmergencyWord, kLand, kEmergencyWord, kLand, kEmergencyWord,
                                    kLand, kEmergencyWord}));

  Press('H');
  Release('H');
  Polls(2);
  EXPECT_TRUE(input.modes.NoHover) << "a toggle tapped quickly flips once";
}

// Letting go of one action never hides the press of another in the same poll.
TEST_F(PilotInputTest, AReleaseInTheSamePollDoesNotHideAPress) {
  // The release of T and the press of E fall in the same poll, and E must still fire.
  input.device.settings.BtnKeys[kTakeOffLand] = 'T';
  input.device.settings.BtnKeys[kEmergency] = 'E';
  Press('T');
  Polls(1);
  EXPECT_EQ(sender.Take(), Strings{kTakeOff});
  Release('T');
  Press('E');
  Polls(1);
  EXPECT_EQ(sender.Take(), (Strings{kLand, kEmergencyWord}));
}

// Control is off. The flip, being momentary, sends nothing, while the camera switch and record
// toggles still send their CONFIG lines.
TEST_F(PilotInputTest, MomentaryActionsNeedControlButToggleSwitchesAlwaysSend) {
  status.controlEnabled = false;
  input.device.settings.BtnKeys[kFlipForward] = 'F';
  input.device.settings.BtnKeys[kCameraSwitch] = 'V';
  input.device.settings.BtnKeys[kRecord] = 'R';
  for (int32_t key : {'F', 'V', 'R'}) {
    Press(key);
    Polls(1);
  }
  EXPECT_EQ(sender.Take(),
            (Strings{"CONFIG: AT*CONFIG=#,\"video:video_channel\",\"0\"",
                     "CONFIG: AT*CONFIG=#,\"video:video_codec\",\"128\"", "CONFIG: AT*CTRL=#,5,0"}));
  status.controlEnabled = true;
  Release('F');
  Polls(1);
  for (int32_t key : {'F', 'V', 'R'}) {
    Press(key);
    Polls(1);
  }
  // The two toggles were on; this press switches them off again.
  EXPECT_EQ(sender.Take(),
            (Strings{"CONFIG: AT*CONFIG=#,\"control:flight_anim\",\"16,15\"",
                     "CONFIG: AT*CONFIG=#,\"video:video_channel\",\"0\"",
                     "CONFIG: AT*CONFIG=#,\"video:video_codec\",\"128\"", "CONFIG: AT*CTRL=#,5,0"}));
  Press('V');
  Polls(1);
  EXPECT_EQ(sender.Take(), Strings{"CONFIG: AT*CONFIG=#,\"video:video_channel\",\"1\""});
}

TEST_F(PilotInputTest, ToggleReleaseChangesNothingAndNextPressTurnsItOff) {
  input.device.settings.BtnKeys[kNoHover] = 'N';
  Press('N');
  Polls(1);
  Release('N');
  Polls(1);
  EXPECT_TRUE(input.modes.NoHover);
  EXPECT_TRUE(display.lamps[kNoHover]);
  Press('N');
  Polls(1);
  EXPECT_FALSE(input.modes.NoHover);
  EXPECT_FALSE(display.lamps[kNoHover]);
}

// The lamp is still lit 95 ms after the flat-trim poll and out by 105 ms. The camera-switch toggle
// lamp stays lit throughout.
TEST_F(PilotInputTest, MomentaryLampsGoOutAfterAboutATenthOfASecond) {
  input.device.settings.BtnKeys[kFlatTrim] = 'T';
  input.device.settings.BtnKeys[kCameraSwitch] = 'V';
  Press('V');
  Polls(1);
  Press('T');
  Polls(1);
  EXPECT_TRUE(display.lamps[kFlatTrim]);
  Pass(95);
  EXPECT_TRUE(display.lamps[kFlatTrim]);
  Pass(10);
  EXPECT_FALSE(display.lamps[kFlatTrim]);
  EXPECT_TRUE(display.lamps[kCameraSwitch]) << "toggles stay lit";
}

class PadTest : public PilotInputTest {
 protected:
  // Binds gaz down, gaz up and pitch forward to keys, so the pad directions can be checked by
  // their effect on LastVector.
  PadTest() {
    input.device.settings.AxisKeys[0] = 'A';  // BJ0: gaz down
    input.device.settings.AxisKeys[1] = 'Q';  // BJ1: gaz up
    input.device.settings.AxisKeys[5] = 'W';  // BJ5: pitch forward
  }
};

// The lamp lights at once, but the first 1/40 step waits one 20 ms repeat, and full deflection
// comes after 40 steps. The default ReleaseTime of 20 means 20 × 30 = 600 ms: gaz still reads full
// 540 ms after the release and zero by 630 ms.
TEST_F(PadTest, HoldingADirectionStepsEvery20MsAndReleaseDelayReturnsToZero) {
  input.DirectionDown(1);
  EXPECT_TRUE(display.directions[1]);
  Pass(19);
  EXPECT_EQ(input.device.LastVector().Gaz, 0.0f) << "the first step comes one repeat tick after the press";
  Pass(1000);
  EXPECT_EQ(input.device.LastVector().Gaz, 1.0f);
  EXPECT_TRUE(display.directions[1]);
  input.DirectionUp(1);
  EXPECT_FALSE(display.directions[1]);
  Pass(20 * 30 - 60);
  EXPECT_EQ(input.device.LastVector().Gaz, 1.0f);
  Pass(90);
  EXPECT_EQ(input.device.LastVector().Gaz, 0.0f);
}

// 400 ms at one step per 20 ms gives 20 steps, and 20 × 1/40 = 0.5. Direction 0 lowers gaz, so the
// result is -0.5.
TEST_F(PadTest, HalfASecondOfHoldIsAboutHalfDeflection) {
  input.DirectionDown(0);
  Pass(400);
  input.DirectionUp(0);
  Polls(1);
  EXPECT_EQ(input.device.LastVector().Gaz, -0.5f);  // 20 steps of 1/40
}

// While direction 1 is held, direction 5 neither lights nor moves pitch. Its release still stops
// the repeat, so gaz freezes at the value of the next poll.
TEST_F(PadTest, SecondDirectionIsIgnoredButItsReleaseEndsTheHold) {
  input.DirectionDown(1);
  Pass(100);
  input.DirectionDown(5);
  EXPECT_FALSE(display.directions[5]);
  input.DirectionUp(5);
  const float gaz = (Polls(1), input.device.LastVector().Gaz);
  Pass(200);
  EXPECT_EQ(input.device.LastVector().Gaz, gaz) << "the repeat stopped";
  EXPECT_EQ(input.device.LastVector().Pitch, 0.0f);
  EXPECT_TRUE(display.directions[1]) << "BJ1 stays lit until its own release";
}

// The keyboard went elsewhere while a direction and an action were held: both are let go, the
// element returns to zero through the release delay and the wire says so; the next press acts.
TEST_F(PadTest, ReleasingEverythingHeldLetsTheElementReturnToZero) {
  // Flat trim is bound so the test can show the held action was let go as well.
  input.device.settings.BtnKeys[kFlatTrim] = 'T';
  input.DirectionDown(1);
  input.ActionDown(kFlatTrim);
  Pass(500);
  ASSERT_GT(input.device.LastVector().Gaz, 0.5f);
  input.ReleaseHeld();
  EXPECT_FALSE(display.directions[1]);
  // The value after this poll is the last one before the release delay begins.
  Polls(1);  // the last step before the release
  const float held = input.device.LastVector().Gaz;
  sender.Take();
  // The release delay is counted from ReleaseHeld. Gaz stays at its held value until shortly
  // before 600 ms and is zero after, with one zero vector sent.
  Pass(20 * 30 - 90);
  EXPECT_EQ(input.device.LastVector().Gaz, held) << "no step since the release";
  Pass(90);
  EXPECT_EQ(input.device.LastVector().Gaz, 0.0f);
  EXPECT_EQ(sender.Take(), Strings{"AT*PCMD_MAG=#,0,0,0,0,0,0,0"});
  input.ActionDown(kFlatTrim);
  Polls(1);
  EXPECT_EQ(sender.Take(), Strings{"AT*FTRIM=#"}) << "the action was not left stuck down";
}

TEST_F(PadTest, UnboundPadButtonsDoNothing) {
  // Direction 2 and kTakeOffLand are both unbound, so 300 ms of holding and two polls send
  // nothing.
  input.DirectionDown(2);  // yaw left: no key bound
  Pass(300);
  input.ActionDown(kTakeOffLand);  // no binding either
  Polls(2);
  EXPECT_TRUE(sender.sent.empty());
}

TEST_F(PadTest, KeyHookFindsTheLowestBoundButtons) {
  // Q is bound to direction 1 and to two actions. The lookup reports the lowest of each, and key 0
  // matches nothing.
  input.device.settings.BtnKeys[kEmergency] = 'Q';
  input.device.settings.BtnKeys[kFlipRight] = 'Q';
  const PilotInput::PadButtons q = input.PadButtonsForKey('Q');
  EXPECT_EQ(q.direction, 1);
  EXPECT_EQ(q.action, kEmergency);
  const PilotInput::PadButtons none = input.PadButtonsForKey(0);
  EXPECT_FALSE(none.direction || none.action);
}

TEST_F(PilotInputTest, ScreenStaysAwakeWhileInputComesAndSleepsAfterAQuietPeriod) {
  // One change of stick position inhibits the screen saver once. The clock then jumps to just
  // short of KeepAwake::kQuietMs after the centering poll, so one more poll leaves the saver alone
  // and five more pass the quiet time.
  BindAxisToChannel(0, 0);
  joystick.positions[0] = 65535;
  Polls(1);
  joystick.Center();
  Polls(1);
  EXPECT_EQ(screenSaver.inhibits, 1);
  clock.Advance(KeepAwake::kQuietMs - 100);
  Polls(1);
  EXPECT_EQ(screenSaver.unInhibits, 0);
  Polls(5);
  EXPECT_EQ(screenSaver.unInhibits, 1);
  // A new deflection after the quiet period inhibits the saver again.
  joystick.positions[0] = 0;
  Polls(1);
  EXPECT_EQ(screenSaver.inhibits, 2);
}

TEST_F(PilotInputTest, ServiceSaysWhenTheNextTickIsDue) {
  // Right after the fixture's first Service, the next poll is 30 ms away.
  EXPECT_EQ(input.Service(), 30u);
  clock.Advance(12);
  EXPECT_EQ(input.Service(), 18u);
  input.DirectionDown(0);
  // The repeat for a direction pressed now falls 20 ms later, after the poll 18 ms away, so the
  // earlier tick is still reported.
  EXPECT_EQ(input.Service(), 18u);
  clock.Advance(18);
  // At the poll, the repeat is 20 - 18 = 2 ms away.
  EXPECT_EQ(input.Service(), 2u);  // the repeat, 20 ms after the press
}

// Without a joystick nothing needs a poll until the presence check, so the program sleeps
// between checks; the checks keep their pace and still find a joystick plugged in.
TEST_F(PilotInputTest, WithoutAJoystickThePollSleepsUntilThePresenceCheck) {
  // With no joystick, only the presence check needs a tick. After 51 polls, the next tick is more
  // than the presence period minus two polls away.
  joystick.plugged = false;
  Polls(51);
  const uint32_t presencePeriod = TKVLJoystick::kPollsPerPresence * TKVLJoystick::kPollMs;
  EXPECT_GT(input.MsUntilNextTick(), presencePeriod - 2 * TKVLJoystick::kPollMs);
  const int detections = joystick.detections;
  const size_t checks = display.presence.size();
  // Sleeping must not slow the checks: ten periods give exactly ten detections and ten presence
  // reports.
  Pass(10 * presencePeriod);
  EXPECT_EQ(joystick.detections - detections, 10);
  EXPECT_EQ(display.presence.size() - checks, 10u);

  joystick.plugged = true;
  Pass(presencePeriod + TKVLJoystick::kPollMs);  // found by the check, read from the next poll on
  EXPECT_TRUE(input.device.Present());
  EXPECT_EQ(input.MsUntilNextTick(), TKVLJoystick::kPollMs) << "a joystick present is polled";
}

// A key pressed while the poll sleeps wakes it on the beat it would have had, so the pilot's keys
// give the same commands at the same moments with or without a joystick.
TEST_F(PadTest, KeysActTheSameWhetherThePollSleptOrNot) {
  // The same timed script runs twice, once with a joystick, which keeps the poll awake, and once
  // without. scheduleChanged counts each time the input asks for an earlier tick.
  input.device.settings.BtnKeys[kEmergency] = 'E';
  int wakes = 0;
  input.scheduleChanged = [&] { ++wakes; };
  using Step = std::function<void()>;
  const std::pair<uint32_t, Step> flight[] = {
      {0, [&] { input.ActionDown(kEmergency); }},  // a tap inside one poll
      {3, [&] { input.ActionUp(kEmergency); }},     {200, [&] { input.DirectionDown(1); }},
      {211, [&] { input.ActionDown(kEmergency); }}, {480, [&] { input.DirectionUp(1); }},
      {495, [&] { input.ActionUp(kEmergency); }},   {1700, [&] { input.DirectionDown(0); }},
      {1757, [&] { input.ReleaseHeld(); }},  // the keyboard went to another window
  };
  struct Flight {
    std::vector<std::pair<uint32_t, std::string>> wire;  // when after the start, what
    int stepsWhileAsleep = 0;
  };
  // Each run returns the wire with send times relative to its start, plus how many steps found the
  // poll asleep.
  const auto fly = [&] {
    // Each flight starts on a poll and after a long quiet time.
    constexpr uint32_t kQuiet = 300 * TKVLJoystick::kPollMs;
    // Brings the clock to the next multiple of kQuiet after the fixture's start at 1000, moving a
    // full kQuiet when already on one. Both flights then start on the same poll phase after the
    // same quiet time.
    Pass(kQuiet - (clock.TickCount() - 1000) % kQuiet);
    sender.Take();
    const uint32_t start = clock.TickCount();
    Flight result;
    for (const auto& [at, step] : flight) {
      Pass(start + at - clock.TickCount());
      // The poll counts as asleep when the next tick is more than one poll period away.
      const bool asleep = input.MsUntilNextTick() > TKVLJoystick::kPollMs;
      const int wakesBefore = wakes;
      step();
      if (!asleep) continue;
      ++result.stepsWhileAsleep;
      // A step that finds the poll asleep must ask for an earlier tick and bring the next one
      // within a poll.
      EXPECT_GT(wakes, wakesBefore) << "step at " << at << " wakes the timer";
      EXPECT_LE(input.MsUntilNextTick(), TKVLJoystick::kPollMs) << "step at " << at;
    }
    Pass(3000);
    // The ticks and sent lists run in step, so each line is paired with the time it left.
    for (size_t i = 0; i < sender.sent.size(); ++i)
      result.wire.emplace_back(sender.ticks[i] - start, sender.sent[i]);
    return result;
  };
  const Flight polled = fly();
  EXPECT_EQ(polled.stepsWhileAsleep, 0) << "a joystick present is polled all the time";
  joystick.plugged = false;
  const Flight slept = fly();
  // The steps at 0, 200 and 1700 each start a burst after quiet time. The steps that follow
  // closely, such as the one 11 ms after the press at 200, find the poll already awake.
  EXPECT_EQ(slept.stepsWhileAsleep, 3) << "the first press of each burst found the poll asleep";
  // The lines and their times must match exactly, so sleeping changes neither what is sent nor
  // when.
  EXPECT_EQ(slept.wire, polled.wire);
  EXPECT_GE(polled.wire.size(), 8u);
}
}  // namespace
}  // namespace ornix
