/*
 * Checks timers, display frames, tweens and resting frames on simulated time, which moves only
 * when a test calls advance(), so due moments can be compared exactly. Callbacks run inside
 * advance() and see now() at their own due time, not at the end of the step. Where a tween has to
 * move, a FrameClock on the same loop calls stage.frame(), and the stage passes the frame on to
 * its tweens. Other tests only ask the stage when a frame would next change something, the answer
 * that decides how long a clock may rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "runtime/event_loop.h"
#include "runtime/stage.h"
#include "runtime/tween.h"

using namespace std::chrono_literals;
using namespace rt;

namespace {

TEST(EventLoopTest, EventsDueAtTheSameMomentRunInTheOrderScheduled) {
    EventLoop loop;
    std::vector<std::string> order;
    loop.setTimeout(200ms, [&] { order.push_back("b200"); });
    loop.setTimeout(100ms, [&] { order.push_back("a100"); });
    loop.setTimeout(200ms, [&] { order.push_back("c200"); });
    loop.setTimeout(100ms, [&] {
        order.push_back("d100");
        // Set while the loop stands at 100, so it is due at 200 like b200 and c200, but it was
        // scheduled after them and therefore runs last.
        loop.setTimeout(100ms, [&] { order.push_back("e200-late"); });
        // Due at 100, the moment being run, so it comes before everything due at 200.
        loop.setTimeout(0ms, [&] { order.push_back("f100-now"); });
    });
    loop.advance(150ms);
    EXPECT_EQ(loop.now(), 150);
    loop.advance(100ms);
    EXPECT_EQ(order, (std::vector<std::string>{"a100", "d100", "f100-now", "b200", "c200", "e200-late"}));
}

TEST(EventLoopTest, ATimeoutOfADestroyedOwnerNeverRunsWhileTheOthersDo) {
    EventLoop loop;
    std::vector<std::string> ran;
    auto gone = std::make_unique<OwnerToken>();
    OwnerToken stays;
    // The loop is not asked to cancel anything here: the wrapper made by guard() is what keeps the
    // callback from running once its token is destroyed.
    loop.setTimeout(100ms, gone->guard([&] { ran.push_back("gone"); }));
    loop.setTimeout(100ms, stays.guard([&] { ran.push_back("stays"); }));
    loop.setTimeout(200ms, [&] { ran.push_back("unowned"); });
    loop.advance(50ms);
    gone.reset();
    loop.advance(200ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"stays", "unowned"}));
}

TEST(EventLoopTest, AnOwnerThatCancelsItsPendingWorkKeepsOnlyWhatItSetsAfter) {
    EventLoop loop;
    std::vector<std::string> ran;
    OwnerToken owner;
    loop.setTimeout(100ms, owner.guard([&] { ran.push_back("before"); }));
    // Voids what was guarded up to now but leaves the token usable, so a guard made afterwards
    // works as usual.
    owner.cancelPending();
    loop.setTimeout(100ms, owner.guard([&] { ran.push_back("after"); }));
    loop.advance(200ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"after"}));
}

TEST(EventLoopTest, AWatchSeesItsOwnerGoneOnceTheOwnerCancelsOrIsDestroyed) {
    auto owner = std::make_unique<OwnerToken>();
    const OwnerToken::Watch early = owner->watch();
    EXPECT_TRUE(early.alive());
    owner->cancelPending();
    const OwnerToken::Watch late = owner->watch();
    EXPECT_FALSE(early.alive()) << "a watch from before the cancel";
    EXPECT_TRUE(late.alive()) << "a watch from after it";
    // The watch is asked after its token is destroyed, so its answer must not depend on reading
    // the token itself.
    owner.reset();
    EXPECT_FALSE(late.alive());
}

TEST(EventLoopTest, RepeatingTimerFirstTickOnePeriodAfterStartAndStopKeepsNothing) {
    EventLoop loop;
    RepeatingTimer timer(loop, 1000ms);
    std::vector<double> ticks;
    timer.onTick = [&] { ticks.push_back(loop.now()); };
    loop.advance(300ms);
    timer.start();
    loop.advance(500ms);
    // Called at 800. If it restarted the count, the first tick would come at 1800 instead of 1300.
    timer.start();  // running already: changes nothing
    loop.advance(2000ms);
    EXPECT_EQ(ticks, (std::vector<double>{1300, 2300}));
    timer.stop();
    loop.advance(5000ms);
    EXPECT_EQ(ticks.size(), 2u);
    // The clock stands at 300 + 500 + 2000 + 5000 = 7800, so the tick is due at 8800: nothing at
    // 8799, then one a millisecond later. The beat of the earlier run, 1300 and 2300, plays no
    // part.
    timer.start();
    loop.advance(999ms);
    EXPECT_EQ(ticks.size(), 2u);
    loop.advance(1ms);
    EXPECT_EQ(ticks.back(), 8800);
}

TEST(EventLoopTest, TimerStoppedAndStartedWithinOnePeriodRestartsItsCount) {
    EventLoop loop;
    RepeatingTimer timer(loop, 1000ms);
    int ticks = 0;
    timer.onTick = [&] { ++ticks; };
    timer.start();
    loop.advance(600ms);
    timer.stop();
    // Restarted at 600, so the tick moves from 1000 to 1600. A leftover from the first start would
    // be counted at 1000, before the check at 1200.
    timer.start();
    loop.advance(600ms);
    EXPECT_EQ(ticks, 0);  // the stopped period left nothing behind
    loop.advance(400ms);
    EXPECT_EQ(ticks, 1);
}

TEST(EventLoopTest, DisplayFramesRunAtTheFixedRate) {
    EventLoop loop;
    int frames = 0;
    FrameClock clock(loop, 60, [&] { ++frames; });
    // The 60th frame falls exactly on 1000 ms and must be counted. A period rounded to 17 ms would
    // give only 58.
    loop.advance(1000ms);
    EXPECT_EQ(frames, 60);
    loop.advance(500ms);
    EXPECT_EQ(frames, 90);
}

TEST(EventLoopTest, RestingFramesLeaveNothingDueAndGoOnFromNowWhenWoken) {
    EventLoop loop;
    int frames = 0;
    FrameClock clock(loop, 60, [&] { ++frames; });
    loop.advance(100ms);
    EXPECT_EQ(frames, 6);
    clock.rest();
    // A second rest changes nothing, and one wake below ends both: rests are not counted.
    clock.rest();
    loop.setTimeout(900ms, [] {});
    // Had the armed frame stayed in the loop, the next due time would be about 116.7.
    EXPECT_DOUBLE_EQ(loop.nextDue(), 1000) << "the frame armed before the rest is taken back";
    const std::uint64_t tasks = loop.tasksRun();
    loop.advance(20ms);
    EXPECT_EQ(loop.tasksRun(), tasks) << "nothing ran in its place";
    EXPECT_EQ(frames, 6);
    EXPECT_DOUBLE_EQ(loop.nextDue(), 1000) << "only the timer is due";
    loop.advance(1980ms);
    EXPECT_EQ(frames, 6) << "no frame ran, none is made up later";
    // Now is 100 + 20 + 1980 = 2100, itself a multiple of the frame period, yet the first frame
    // comes one period later. Beats are counted from the clock's start, so by 3100 frames() is 3.1
    // s x 60 = 186: 6 run before the rest, 120 passed over and 60 run since.
    clock.wake();
    clock.wake();
    EXPECT_NEAR(loop.nextDue(), 2100.0 + 100.0 / 6, 1e-6) << "the next frame after now, on the same beat";
    loop.advance(1000ms);
    EXPECT_EQ(frames, 66);
    EXPECT_EQ(clock.frames(), 186u) << "the frames that rested count as passed";
}

TEST(StageTest, AFrameChangesNothingWithoutPlayingTimelinesListenersOrTweens) {
    EventLoop loop;
    Stage stage(loop, 100, 100);
    EXPECT_TRUE(stage.framesChangeNothing());
    ClipPtr c = Clip::createEmpty("c");
    stage.root().addChild(c);
    EXPECT_TRUE(stage.framesChangeNothing());
    c->on(ev::EnterFrame, "watch", [](Event&) {});
    EXPECT_FALSE(stage.framesChangeNothing());
    // Taken off first, so that the tween alone has to account for the next answer.
    c->off(ev::EnterFrame, "watch");
    stage.tweens().to(c, 1s, {{Prop::X, 10}});
    EXPECT_FALSE(stage.framesChangeNothing());
}

// An every-frame handler with a quiet check keeps the frames going only while the check
// says it may change something; detached and attached again, it has no check until given one.
TEST(StageTest, QuietEveryFrameHandlersLetFramesRest) {
    EventLoop loop;
    Stage stage(loop, 100, 100);
    ClipPtr c = Clip::createEmpty("c");
    stage.root().addChild(c);
    bool quiet = true;
    c->on(ev::EnterFrame, "meter", [](Event&) {});
    // The check reads the local variable by reference, so the assignments below change its answer
    // without setting it again.
    c->setFrameQuiet("meter", [&] { return quiet; });
    EXPECT_TRUE(stage.framesChangeNothing());
    quiet = false;
    EXPECT_FALSE(stage.framesChangeNothing()) << "the check is asked each time";
    quiet = true;
    c->on(ev::EnterFrame, "other", [](Event&) {});
    EXPECT_FALSE(stage.framesChangeNothing()) << "a handler without a check keeps frames going";
    c->off(ev::EnterFrame, "other");
    EXPECT_TRUE(stage.framesChangeNothing());
    c->off(ev::EnterFrame, "meter");
    // Attached under the same name, which would pick up the old check if checks were kept by name
    // after off().
    c->on(ev::EnterFrame, "meter", [](Event&) {});
    EXPECT_FALSE(stage.framesChangeNothing()) << "the check went with the handler";
    c->setFrameQuiet("elsewhere", [] { return true; });
    EXPECT_FALSE(stage.framesChangeNothing()) << "a check for no attached handler is not kept";
}

// A handler that tells when it next changes something lets the frames rest until the
// earliest of those moments, among its clip's handlers and all the others on the stage.
TEST(StageTest, EveryFrameHandlersThatForeseeTheirNextChangeRestFramesUntilTheFirst) {
    EventLoop loop;
    Stage stage(loop, 100, 100);
    ClipPtr a = Clip::createEmpty("a"), b = Clip::createEmpty("b");
    stage.root().addChild(a);
    a->addChild(b);
    // No frame clock exists here, so this only moves now to 100, which leaves room for a moment
    // that has already passed.
    loop.advance(100ms);
    // Infinity stands for a handler that foresees no change at all.
    double meter = 250, other = 400, below = std::numeric_limits<double>::infinity();
    a->on(ev::EnterFrame, "meter", [](Event&) {});
    a->setFrameQuietUntil("meter", [&] { return meter; });
    a->on(ev::EnterFrame, "other", [](Event&) {});
    a->setFrameQuietUntil("other", [&] { return other; });
    b->on(ev::EnterFrame, "below", [](Event&) {});
    b->setFrameQuietUntil("below", [&] { return below; });
    // The earliest of 250, 400 and infinity. It lies after now, so framesChangeNothing() holds as
    // well.
    EXPECT_DOUBLE_EQ(stage.framesQuietUntil(1), 250);
    EXPECT_TRUE(stage.framesChangeNothing());
    below = 180;
    EXPECT_DOUBLE_EQ(stage.framesQuietUntil(1), 180) << "a child's handler counts";
    // The earliest moment is now 50, before now, and the answer is raised to 100 so that it never
    // lies in the past.
    meter = 50;
    EXPECT_DOUBLE_EQ(stage.framesQuietUntil(1), 100) << "a moment passed: the next frame";
    EXPECT_FALSE(stage.framesChangeNothing());
    meter = std::numeric_limits<double>::infinity();
    ClipPtr slow = Clip::createEmpty("slow");
    stage.root().addChild(slow);
    // 10 pixels in 80 s started at 100 puts the next pixel at 8100, so the handlers at 180 and
    // then 400 still come first.
    stage.tweens().to(slow, Seconds(80), {{Prop::X, 10}});  // a pixel in 8 s
    EXPECT_DOUBLE_EQ(stage.framesQuietUntil(1), 180) << "the earlier of a handler's moment and a tween's pixel";
    b->off(ev::EnterFrame, "below");
    EXPECT_DOUBLE_EQ(stage.framesQuietUntil(1), 400);
}

// Woken for a moment planned at the rest, the frame due last by then runs as soon as the
// loop gets there (not the one after it); a moment already passed by a frame that ran
// before the rest wakes the frames on the usual beat.
TEST(EventLoopTest, FramesWokenForAPlannedMomentRunTheFrameDueByThen) {
    struct Case {
        const char* what;
        double restAt, wakeFor;  // ms
        double firstFrame;       // when the first frame after the wake is due
    };
    // Frames fall on multiples of 16.67 ms, the 15th at 250. For 260 the last beat not after it is
    // 250. For 110 that beat is 100, which has already run, so the next one at 116.67 is used.
    const Case cases[] = {
        {"between two frames", 100, 260, 250},
        {"on a frame's beat", 100, 250, 250},
        {"a moment before the next frame", 100, 110, 100 + 100.0 / 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EventLoop loop;
        std::vector<double> ran;
        FrameClock clock(loop, 60, [&] { ran.push_back(loop.now()); });
        loop.advance(Duration(k.restAt));
        clock.rest();
        clock.wakeWithFrameDueBy(k.wakeFor);
        EXPECT_FALSE(clock.resting());
        // Drops the frames from before the rest, so that ran[0] is the first one after the wake.
        ran.clear();
        // Goes 40 ms past the planned moment, more than two periods, so the loop below has gaps to
        // compare.
        loop.advance(Duration(k.wakeFor + 40 - loop.now()));
        ASSERT_FALSE(ran.empty());
        EXPECT_NEAR(ran[0], k.firstFrame, 1e-6);
        for (size_t i = 1; i < ran.size(); ++i) EXPECT_NEAR(ran[i] - ran[i - 1], 100.0 / 6, 1e-6) << "on the beat";
    }
}

// What is taken back never runs nor counts, whether it is next due or further on.
TEST(EventLoopTest, ScheduledWorkTakenBackNeverRuns) {
    EventLoop loop;
    std::vector<int> ran;
    const std::uint64_t first = loop.scheduleAt(10, [&] { ran.push_back(1); });
    loop.scheduleAt(20, [&] { ran.push_back(2); });
    const std::uint64_t third = loop.scheduleAt(30, [&] { ran.push_back(3); });
    loop.scheduleAt(40, [&] { ran.push_back(4); });
    // This one is not at the front of the queue, so nextDue() stays 10. Cancelling the front one
    // next has to move it to 20.
    loop.cancel(third);
    EXPECT_DOUBLE_EQ(loop.nextDue(), 10);
    loop.cancel(first);
    EXPECT_DOUBLE_EQ(loop.nextDue(), 20) << "the next due is one that runs";
    loop.advance(25ms);
    EXPECT_DOUBLE_EQ(loop.nextDue(), 40) << "the one taken back further on is passed over";
    loop.advance(100ms);
    EXPECT_EQ(ran, (std::vector<int>{2, 4}));
    EXPECT_EQ(loop.tasksRun(), 2u);
    loop.cancel(first);  // again, or long after: nothing
    loop.cancel(1000);
    EXPECT_EQ(loop.tasksRun(), 2u);
}

// How long frames may rest under a tween: a motion of less than a pixel a frame wakes
// them when its next pixel is due (a pixel in stage units, the clip's container's scale
// counted); anything faster, or a tween of another property, needs the next frame.
TEST(StageTest, ASlowTweenLetsFramesRestUntilItsNextPixel) {
    struct Case {
        const char* what;
        Prop prop;
        // The tween's two ends and its length, the scale of the clip's container, and the pixel
        // size handed to framesQuietUntil() in stage units.
        double from, to, seconds, parentScale, pixel;
        double quietFor;  // ms from now; -1 for "due before the next frame"
    };
    // The wait is pixel / (distance x parentScale / seconds). Ten units in 80 s is 0.125 a second,
    // so a pixel takes 8 s, half a pixel 4 s, and a pixel at scale 2 also 4 s. The fast row needs
    // 10 ms, less than a frame. The landing row never covers a pixel, so its end at 2 s is what
    // counts.
    const Case cases[] = {
        {"a pixel in 8 s", Prop::X, 0, 10, 80, 1, 1, 8000},
        {"upwards, half a pixel", Prop::Y, 20, 10, 80, 1, 0.5, 4000},
        {"inside a container scaled 2x", Prop::X, 0, 10, 80, 2, 1, 4000},
        {"fast", Prop::X, 0, 100, 1, 1, 1, -1},
        {"landing on the target before the next pixel", Prop::X, 0, 0.5, 2, 1, 1, 2000},
        {"another property", Prop::Alpha, 1, 0.99, 100, 1, 1, -1},
        {"no pixel size known", Prop::X, 0, 10, 80, 1, 0, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EventLoop loop;
        Stage stage(loop, 100, 100);
        FrameClock frames(loop, 60, [&] { stage.frame(); });
        ClipPtr holder = Clip::createEmpty("holder");
        holder->setScale(k.parentScale);
        ClipPtr c = Clip::createEmpty("c");
        holder->addChild(c);
        stage.root().addChild(holder);
        EXPECT_EQ(stage.framesQuietUntil(k.pixel), std::numeric_limits<double>::infinity()) << "nothing runs";
        // Must come before the tween is made: to() is given only the target and starts from the
        // value the clip has then.
        setProp(*c, k.prop, k.from);
        stage.tweens().to(c, Seconds(k.seconds), {{k.prop, k.to}});
        const double start = loop.now();
        const double until = stage.framesQuietUntil(k.pixel);
        if (k.quietFor < 0) {
            // The rows marked -1 only have to ask for a frame within one period, so the exact
            // moment is left open.
            EXPECT_LT(until - start, 1000.0 / 60);
            continue;
        }
        // The tolerance covers rounding in the division only.
        EXPECT_NEAR(until - start, k.quietFor, 1e-6);
        // Frames left out until then would have moved nothing by a pixel; at that time, a frame does.
        loop.advance(Duration(until - start - 1));
        EXPECT_GT(stage.framesQuietUntil(k.pixel), loop.now()) << "frames ran and moved less than a pixel";
        // Covers the 1 ms left and then a full period, so at least one frame falls at or after the
        // foreseen moment.
        loop.advance(Duration(1000.0 / 60 + 1));  // the first frame after it
        // Distance moved in stage units. The min() is for a tween shorter than a pixel: in the
        // landing row only 0.5 can be covered. The 1e-9 absorbs rounding.
        EXPECT_GE(std::abs(propValue(*c, k.prop) - k.from) * k.parentScale + 1e-9,
                  std::min(k.pixel, std::abs(k.to - k.from) * k.parentScale));
    }
}

TEST(TweenTest, TweenMovesOverItsDurationAndEndsExactlyOnTarget) {
    EventLoop loop;
    Stage stage(loop, 100, 100);
    FrameClock frames(loop, 60, [&] { stage.frame(); });
    ClipPtr c = Clip::createEmpty("c");
    stage.root().addChild(c);
    Tweens::set(*c, {{Prop::X, 1224.55}, {Prop::Y, 75.45}});
    stage.tweens().to(c, 2.5s, {{Prop::X, 741.1}});
    loop.advance(1250ms);
    // The midpoint is 982.825. The clip moves about 3.2 units a frame, so a tolerance of 5 allows
    // for being one frame off.
    EXPECT_NEAR(c->x(), (1224.55 + 741.1) / 2, 5);
    // Now is 2550, past the end at 2500, so a frame has run that finishes the tween. The target
    // must then be met exactly, with no remainder from the steps.
    loop.advance(1300ms);
    EXPECT_DOUBLE_EQ(c->x(), 741.1);
    EXPECT_DOUBLE_EQ(c->y(), 75.45);
    EXPECT_EQ(stage.tweens().active(), 0u);
}

TEST(TweenTest, NewTweenOfAPropertyReplacesTheRunningOne) {
    EventLoop loop;
    Stage stage(loop, 100, 100);
    FrameClock frames(loop, 60, [&] { stage.frame(); });
    ClipPtr c = Clip::createEmpty("c");
    stage.root().addChild(c);
    c->setScaleX(0);
    stage.tweens().to(c, 1s, {{Prop::ScaleX, 1}});
    loop.advance(500ms);
    c->setScaleX(0);
    stage.tweens().to(c, 1s, {{Prop::ScaleX, 1}});
    loop.advance(600ms);
    // At 1100 the first tween would have finished at 1, while the second, begun at 500, is about
    // 0.6 of the way.
    EXPECT_LT(c->scaleX(), 0.7);
    loop.advance(500ms);
    EXPECT_DOUBLE_EQ(c->scaleX(), 1);
}

}  // namespace
