// The tank view's stages on a fake clock: the first paint, the fades, the no-frame rule,
// fades that turn round, pending switches, and the live-off banner's reasons.

#include "TankViewFixture.h"
#include "verdell/view/Fades.h"
#include "verdell/view/StillPictures.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using namespace verdell;
using namespace verdell::test;
using Stage = view::TankView::Stage;

// Exact comparison on a grid of every third pixel in both directions, about a ninth of the
// picture. That is enough to tell one still from another, but a change that falls only between the
// sampled pixels goes unnoticed. Two pictures without pixels count as the same.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); y += 3)
        for (int x = 0; x < a.getWidth(); x += 3)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** Runs the rig until its view is live with GL drawing model 0, look 0. */
void bringLive (TankRig& rig)
{
    rig.gl.drawing (0, 0);
    // The paint has to come before the run, because ticks alone leave the view unpainted.
    rig.paint();
    // 1.5 s covers the splash's hold of 0.5 s and its fade of 0.8 s, with 0.2 s to spare.
    rig.run (1.5);
    // A failed ASSERT returns from this helper only, so the calling test still runs on.
    ASSERT_EQ (rig.view->getStage(), Stage::live);
}

TEST (TankFades, SmoothstepAndItsInverseMeetAtEveryAlpha)
{
    EXPECT_DOUBLE_EQ (view::smoothstep (-1.0), 0.0);
    EXPECT_DOUBLE_EQ (view::smoothstep (2.0), 1.0);
    EXPECT_DOUBLE_EQ (view::smoothstep (0.5), 0.5);
    for (double y = 0.0; y <= 1.0; y += 0.05)
        EXPECT_NEAR (view::smoothstep (view::inverseSmoothstep (y)), y, 1.0e-9) << y;
    // The inverse clamps its input as smoothstep does, so an alpha outside 0 to 1 still maps to an
    // end of the fade.
    EXPECT_NEAR (view::inverseSmoothstep (-3.0), 0.0, 1.0e-12);
    EXPECT_NEAR (view::inverseSmoothstep (3.0), 1.0, 1.0e-12);
}

// Time counts from the first paint: the tick of 0.1 s before it does not shorten the hold. The
// alpha is one minus the smoothstep of the elapsed share, so 0.4 s into the 0.8 s fade gives 1 -
// smoothstep (0.5) = 0.5.
TEST (TankStages, TheSplashHoldsHalfASecondAndFadesInPointEightIntoGl)
{
    TankRig rig;
    rig.gl.drawing (0, 0);
    EXPECT_EQ (rig.view->getStage(), Stage::unpainted);
    rig.after (0.1);
    EXPECT_EQ (rig.view->getStage(), Stage::unpainted) << "ticks alone never leave the unpainted stage";
    rig.paint();
    EXPECT_EQ (rig.view->getStage(), Stage::covered);
    EXPECT_FALSE (rig.view->isKeptFrameShown());

    rig.after (0.49);
    EXPECT_EQ (rig.view->getStage(), Stage::covered);
    rig.after (0.01);
    ASSERT_EQ (rig.view->getStage(), Stage::fading);
    EXPECT_NEAR (rig.view->splashAlpha(), 1.0, 1.0e-9);
    rig.after (0.4);
    EXPECT_NEAR (rig.view->splashAlpha(), 0.5, 1.0e-9);
    rig.after (0.39);
    EXPECT_EQ (rig.view->getStage(), Stage::fading);
    // 0.4 + 0.39 + 0.011 = 0.801 s, just past the end, so the result does not hang on how the sum
    // rounds.
    rig.after (0.011);
    EXPECT_EQ (rig.view->getStage(), Stage::live);
    EXPECT_DOUBLE_EQ (rig.view->splashAlpha(), 0.0);
    EXPECT_FALSE (rig.view->isShowingStill());
}

// The frame is adopted before the first paint, which then shows its orange in place of the splash.
// Its model and look are the rig's own, 0 and 0.
TEST (TankStages, AMatchingKeptFrameShowsAtOnceAndFadesInPointTwo)
{
    TankRig rig;
    rig.view->adoptKeptFrame (TankRig::keptFrame (0, 0));
    const auto first = rig.paint();
    EXPECT_TRUE (rig.view->isKeptFrameShown());
    EXPECT_EQ (first.getPixelAt (100, 50), juce::Colours::orange);

    // Twice the splash's hold, yet short of the 3 s after which the no-frame rule would act.
    rig.after (1.0);
    EXPECT_EQ (rig.view->getStage(), Stage::covered) << "the kept frame waits for live frames";
    rig.gl.drawing (0, 0);
    rig.after (0.01);
    ASSERT_EQ (rig.view->getStage(), Stage::fading);
    // The 0.2 s run from the tick that began the fade: 0.19 s is still inside it, and 0.01 s more
    // ends it.
    rig.after (0.19);
    EXPECT_EQ (rig.view->getStage(), Stage::fading);
    rig.after (0.01);
    EXPECT_EQ (rig.view->getStage(), Stage::live);
    EXPECT_FALSE (rig.view->isKeptFrameShown());
}

TEST (TankStages, WithoutFramesForThreeSecondsTheStillTakesTheirPlaceUntilLiveFramesCome)
{
    TankRig rig;
    rig.paint();
    rig.after (2.99);
    EXPECT_EQ (rig.view->getStage(), Stage::covered);
    EXPECT_FALSE (rig.view->isStillInPlace());
    rig.after (0.01);
    EXPECT_TRUE (rig.view->isStillInPlace());
    EXPECT_EQ (rig.view->getStage(), Stage::fading);
    // Longer than the 0.8 s fade. Stage live means only that the cover has gone; the picture
    // beneath is still the still.
    rig.run (0.85);
    EXPECT_EQ (rig.view->getStage(), Stage::live);
    EXPECT_TRUE (rig.view->isShowingStill());

    rig.gl.drawing (0, 0);
    // One tick with GL drawing is enough to drop the still, with no new fade.
    rig.after (0.02);
    EXPECT_FALSE (rig.view->isStillInPlace());
    EXPECT_FALSE (rig.view->isShowingStill());
}

TEST (TankStages, AFadeThatTurnsRoundCarriesOnFromItsAlpha)
{
    TankRig rig;
    rig.gl.drawing (0, 0);
    rig.paint();
    rig.after (0.5);
    ASSERT_EQ (rig.view->getStage(), Stage::fading);
    // Into the fade to where the splash's alpha is 0.4.
    rig.after (view::inverseSmoothstep (0.6) * view::fadeSeconds);
    ASSERT_NEAR (rig.view->splashAlpha(), 0.4, 1.0e-6);

    rig.view->switchModel (1);
    ASSERT_EQ (rig.view->getStage(), Stage::rising);
    EXPECT_NEAR (rig.view->splashAlpha(), 0.4, 1.0e-6) << "the rise starts where the fade was";
    EXPECT_EQ (rig.view->effectiveModel(), 1);

    // A rise taken up at alpha 0.4 behaves as if it had already run for the inverse of 0.4, about
    // 0.433 of its length. Reaching 0.7, at about 0.637, therefore takes only the remaining 0.204
    // of riseSeconds.
    rig.after ((view::inverseSmoothstep (0.7) - view::inverseSmoothstep (0.4)) * view::riseSeconds);
    ASSERT_NEAR (rig.view->splashAlpha(), 0.7, 1.0e-6);
    rig.view->switchModel (0);
    ASSERT_EQ (rig.view->getStage(), Stage::fading);
    EXPECT_NEAR (rig.view->splashAlpha(), 0.7, 1.0e-6) << "the fade down starts where the rise was";
    EXPECT_EQ (rig.view->effectiveModel(), 0);
}

// The effective model and look report the pending choice at once, while the still changes only
// under full cover. Each later request replaces the one before, so look 2 is never the result
// here.
TEST (TankStages, SwitchesWhileRisingLeaveTheLastPendingAndBackCancelsIt)
{
    TankRig rig;
    bringLive (rig);

    rig.view->switchModel (1);
    rig.view->setModelAndLook (1, 2, true);
    rig.view->setModelAndLook (1, 1, true);
    EXPECT_EQ (rig.view->getStage(), Stage::rising);
    EXPECT_EQ (rig.view->effectiveModel(), 1);
    EXPECT_EQ (rig.view->effectiveLook(), 1);
    rig.run (0.75);
    ASSERT_EQ (rig.view->getStage(), Stage::covered);
    EXPECT_EQ (rig.view->effectiveModel(), 1);
    EXPECT_EQ (rig.view->effectiveLook(), 1);
    EXPECT_TRUE (sameImage (rig.view->getStill(), view::stillFor (1, 1)));

    // A fresh rig, since the first has already taken on model 1. Going back 0.1 s into the rise
    // drops the pending switch and turns the rise into a fade.
    TankRig back;
    bringLive (back);
    back.view->switchModel (1);
    back.after (0.1);
    back.view->switchModel (0);
    EXPECT_EQ (back.view->getStage(), Stage::fading);
    EXPECT_EQ (back.view->effectiveModel(), 0);
    back.run (1.0);
    EXPECT_EQ (back.view->getStage(), Stage::live);
    EXPECT_EQ (back.view->effectiveModel(), 0);
}

// Passing time does not apply the pending look; the first tick with GL drawing does, as the fade
// starts. Until then effectiveLook gives 2 while the still remains that of look 0.
TEST (TankStages, ALookChangeUnderTheKeptFrameWaitsForTheFade)
{
    TankRig rig;
    rig.view->adoptKeptFrame (TankRig::keptFrame (0, 0));
    rig.paint();
    ASSERT_TRUE (rig.view->isKeptFrameShown());
    rig.view->setLook (2, true);
    EXPECT_EQ (rig.view->effectiveLook(), 2);
    EXPECT_TRUE (sameImage (rig.view->getStill(), view::stillFor (0, 0))) << "not applied while covered";
    rig.after (0.5);
    EXPECT_TRUE (sameImage (rig.view->getStill(), view::stillFor (0, 0)));

    rig.gl.drawing (0, 0);
    rig.after (0.01);
    ASSERT_EQ (rig.view->getStage(), Stage::fading);
    EXPECT_TRUE (sameImage (rig.view->getStill(), view::stillFor (0, 2)));
    EXPECT_EQ (rig.view->effectiveLook(), 2);
}

// Unlike a look change, a model switch does not fade the kept frame into the live picture. Once GL
// draws, the view rises to full cover first and changes the still there.
TEST (TankStages, AModelSwitchUnderTheKeptFrameRisesOnceLiveFramesCome)
{
    TankRig rig;
    rig.view->adoptKeptFrame (TankRig::keptFrame (0, 0));
    rig.paint();
    rig.view->switchModel (1);
    EXPECT_EQ (rig.view->effectiveModel(), 1);
    rig.after (0.2);
    EXPECT_EQ (rig.view->getStage(), Stage::covered);
    rig.gl.drawing (0, 0);
    rig.after (0.01);
    EXPECT_EQ (rig.view->getStage(), Stage::rising);
    EXPECT_FALSE (rig.view->isKeptFrameShown());
    rig.run (0.75);
    EXPECT_EQ (rig.view->getStage(), Stage::covered);
    EXPECT_TRUE (sameImage (rig.view->getStill(), view::stillFor (1, 0)));
}

// The failure is picked up by a tick, even before any paint, and the callback receives the same
// text as the getter. A texture failure is lasting: clearLiveOff removes a reason given through
// setLiveOff, as the second rig shows, but not this one.
TEST (TankLiveOff, ATextureFailureShowsItsReasonAndStaysWhenCleared)
{
    TankRig rig;
    juce::String told;
    rig.view->onLiveOff = [&] (const juce::String& reason) { told = reason; };
    rig.gl.drawing (0, 0);
    rig.gl.texturesFailed = true;
    rig.after (0.02);
    EXPECT_EQ (rig.view->getLiveOffReason(), "the live tank's textures: tex_007.webp does not decode");
    EXPECT_EQ (told, rig.view->getLiveOffReason());
    EXPECT_FALSE (rig.view->isGlLive());
    EXPECT_TRUE (rig.view->isShowingStill());
    EXPECT_EQ (rig.view->textureStatus(), 2);

    rig.view->clearLiveOff();
    EXPECT_EQ (rig.view->getLiveOffReason(), "the live tank's textures: tex_007.webp does not decode");

    TankRig other;
    other.view->setLiveOff ("this GPU is too slow for it (80 ms a frame)");
    EXPECT_EQ (other.view->getLiveOffReason(), "this GPU is too slow for it (80 ms a frame)");
    other.view->clearLiveOff();
    EXPECT_TRUE (other.view->getLiveOffReason().isEmpty());
}

// GL never draws here, yet the fade starts after the usual 0.5 s instead of waiting 3 s for
// frames.
TEST (TankLiveOff, ABannerReasonKeepsTheNoFrameRuleFromActing)
{
    TankRig rig;
    rig.view->setLiveOff ("the room: no room built in");
    rig.paint();
    rig.after (0.5);
    EXPECT_EQ (rig.view->getStage(), Stage::fading) << "a still must show, so the splash fades at once";
    // This brings the total to 4.5 s, well past the 3 s limit. isStillInPlace reports the no-frame
    // rule alone, while isShowingStill is also true when a banner reason keeps the live picture
    // off.
    rig.run (4.0);
    EXPECT_FALSE (rig.view->isStillInPlace());
    EXPECT_TRUE (rig.view->isShowingStill());
}

// Asking for the status has a side effect: the first call makes the request, and the second must
// not add another. Status 1 means waiting, 0 ready and 2 failed.
TEST (TankLiveOff, TexturesAreRequestedOnceAndGivenBackWhenGlIsReady)
{
    TankRig rig;
    EXPECT_EQ (rig.view->textureStatus(), 1);
    EXPECT_EQ (rig.view->textureStatus(), 1);
    EXPECT_EQ (rig.room->requests, 1);
    rig.gl.drawing (0, 0);
    rig.after (0.02);
    // The count is of requests still held, so giving one back lowers it to 0.
    EXPECT_EQ (rig.room->requests, 0);
    EXPECT_EQ (rig.view->textureStatus(), 0);
}
} // namespace

namespace
{
TEST (TankRoom, TheViewAttachesTheSharedRoomOnceItHasLoaded)
{
    TankRig rig (0, 0, true);
    rig.gl.drawing (0, 0);
    rig.paint();
    // The room loads on its own thread; the view looks for its data on every tick.
    const bool attached = pumpUntil ([&] {
        rig.after (1.0 / 60.0);
        return rig.view->isLiveReady();
    }, 60000);
    ASSERT_TRUE (attached) << rig.view->getLiveOffReason();
    EXPECT_TRUE (rig.view->getLiveOffReason().isEmpty());
    EXPECT_EQ (rig.view->textureStatus(), 0) << "GL is ready, so no request is made";
}
} // namespace
