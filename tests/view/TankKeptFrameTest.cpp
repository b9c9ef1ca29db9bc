// The kept frame: when it may stand for the live picture, the read-back's conversion, when
// a capture is armed and when the adopted frame goes back to the processor.

#include "TankViewFixture.h"
#include "verdell/view/KeptFrameRules.h"

#include <gtest/gtest.h>

namespace
{
using namespace verdell;
using namespace verdell::test;
using Stage = view::TankView::Stage;

// Starts from a frame of model 1, look 2, and asks whether it may stand in for a view described by
// the remaining arguments. Each row after the first changes one value of the matching case, so a
// failure names the rule that broke.
TEST (KeptFrame, FitsOnlyTheSameModelLookSizeAndScale)
{
    const auto frame = TankRig::keptFrame (1, 2);
    struct Case
    {
        const char* what;
        int model, look, width, height;
        float scale;
        bool fits;
    };
    // The scale may differ by about 0.01: 1.009 against 1.0 still fits, 1.011 does not. Model,
    // look and size have no such slack, as one pixel of width or height is enough to refuse.
    const Case cases[] = {
        { "all equal", 1, 2, 200, 100, 1.0f, true },
        { "scale a little off", 1, 2, 200, 100, 1.009f, true },
        { "scale off by 0.01", 1, 2, 200, 100, 1.011f, false },
        { "other model", 0, 2, 200, 100, 1.0f, false },
        { "other look", 1, 1, 200, 100, 1.0f, false },
        { "wider", 1, 2, 201, 100, 1.0f, false },
        { "lower", 1, 2, 200, 99, 1.0f, false },
        { "double scale", 1, 2, 200, 100, 2.0f, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (view::keptFrameFits (frame, c.model, c.look, c.width, c.height, c.scale), c.fits) << c.what;

    // Everything else still matches here, so the refusal can rest only on the empty image.
    auto noImage = frame;
    noImage.image = {};
    EXPECT_FALSE (view::keptFrameFits (noImage, 1, 2, 200, 100, 1.0f));
    // The frame's scale and the asked scale are both 0, so their difference passes the tolerance.
    // The refusal has to come from a check of the scale itself.
    auto noScale = frame;
    noScale.scale = 0.0f;
    EXPECT_FALSE (view::keptFrameFits (noScale, 1, 2, 200, 100, 0.0f));
}

TEST (KeptFrame, TheReadBackIsFlippedMadeOpaqueAndRefusedWhenItDoesNotAddUp)
{
    // The request carries model 1, look 0, a 2 × 1 view and the capture time, but no image and a
    // scale of 0. The conversion fills in those two from the pixels: 4 physical pixels over 2 give
    // the scale 2.
    const KeptFrame request { {}, 1, 0, 2, 1, 0.0f, 7.0 };
    // 4 × 2 physical pixels for a 2 × 1 view: scale 2. Bottom row first, as GL reads.
    view::ReadBack pixels;
    pixels.width = 4;
    pixels.height = 2;
    // Pixel i holds 10i, 10i + 1 and 10i + 2, so a swapped row, column or channel shows up in the
    // colours checked below. The alpha is 0 so that an opaque result proves the conversion set it.
    for (int i = 0; i < 8; ++i)
    {
        const auto b = static_cast<std::uint8_t> (i * 10);
        pixels.bytes.insert (pixels.bytes.end(), { b, static_cast<std::uint8_t> (b + 1), static_cast<std::uint8_t> (b + 2), 0 });
    }
    const auto frame = view::keptFrameFromReadBack (request, pixels, 1, 0);
    ASSERT_TRUE (frame.isValid());
    EXPECT_EQ (frame.image.getWidth(), 4);
    EXPECT_EQ (frame.image.getHeight(), 2);
    EXPECT_FLOAT_EQ (frame.scale, 2.0f);
    EXPECT_EQ (frame.model, 1);
    EXPECT_EQ (frame.captureTime, 7.0);
    // The top image row is the last read-back row (pixels 4..7).
    EXPECT_EQ (frame.image.getPixelAt (0, 0).getARGB(), 0xff28292au);
    // The bottom right image pixel is read-back pixel 3, the end of the first row read: 30, 31, 32
    // is 1e, 1f, 20 in hex, with alpha raised from 0 to ff.
    EXPECT_EQ (frame.image.getPixelAt (3, 1).getARGB(), 0xff1e1f20u);

    // One byte short: 31 where 4 × 2 × 4 = 32 are due.
    auto cut = pixels;
    cut.bytes.pop_back();
    EXPECT_FALSE (view::keptFrameFromReadBack (request, cut, 1, 0).isValid()) << "a wrong byte count";
    EXPECT_FALSE (view::keptFrameFromReadBack (request, pixels, 0, 0).isValid()) << "another model";
    EXPECT_FALSE (view::keptFrameFromReadBack (request, pixels, 1, 2).isValid()) << "another look";
    // 2 × 4 pixels also need 32 bytes, so the byte count passes. Only the scales disagree: 2 / 2 =
    // 1 across and 4 / 1 = 4 down.
    auto squashed = pixels;
    squashed.width = 2;
    squashed.height = 4;
    EXPECT_FALSE (view::keptFrameFromReadBack (request, squashed, 1, 0).isValid()) << "axes scaled unlike";
    EXPECT_FALSE (view::keptFrameFromReadBack (KeptFrame {}, pixels, -1, -1).isValid()) << "no request";
}

// Changes one condition at a time from an armed state. The camera's rest is lost and regained, and
// arming follows it both ways; the size is then changed and stays changed.
TEST (KeptFrame, ACaptureIsArmedOnlyAtTheOpeningSizeWithTheLivePictureAtRest)
{
    TankRig rig;
    rig.view->setOpeningSize (TankRig::width, TankRig::height);
    rig.gl.drawing (0, 0);
    rig.paint();
    rig.run (1.5);
    ASSERT_EQ (rig.view->getStage(), Stage::live);
    EXPECT_TRUE (rig.view->isCaptureArmed());

    rig.gl.atRest = false;
    rig.after (0.02);
    EXPECT_FALSE (rig.view->isCaptureArmed()) << "the camera moves";
    rig.gl.atRest = true;
    rig.after (0.02);
    EXPECT_TRUE (rig.view->isCaptureArmed());

    // Arming must drop at once, with no tick in between, and the following tick must not bring it
    // back although the picture is live and at rest.
    rig.view->setSize (TankRig::width + 20, TankRig::height);
    EXPECT_FALSE (rig.view->isCaptureArmed());
    rig.after (0.02);
    EXPECT_FALSE (rig.view->isCaptureArmed()) << "no capture away from the opening size";
}

// Follows the order of a real capture: request while armed, store the pixels, take the frame.
// Taking disarms the view and empties it, so a second take returns an invalid frame.
TEST (KeptFrame, TakeGivesTheReadBackForTheRequestAndThenNothing)
{
    TankRig rig;
    rig.view->setOpeningSize (TankRig::width, TankRig::height);
    rig.gl.drawing (0, 0);
    rig.paint();
    rig.run (1.5);
    rig.view->requestKeptFrame();
    ASSERT_TRUE (rig.view->isCaptureArmed());

    view::ReadBack pixels;
    pixels.width = TankRig::width;
    pixels.height = TankRig::height;
    // The alpha bytes are 0x40 as well, so the expected 0xff404040 shows again that the stored
    // alpha is not passed on.
    pixels.bytes.assign (static_cast<std::size_t> (TankRig::width * TankRig::height * 4), 0x40);
    rig.view->storeReadBack (pixels);
    const auto frame = rig.view->takeKeptFrame();
    ASSERT_TRUE (frame.isValid());
    EXPECT_FALSE (rig.view->isCaptureArmed());
    EXPECT_EQ (frame.width, TankRig::width);
    EXPECT_EQ (frame.image.getPixelAt (5, 5).getARGB(), 0xff404040u);
    EXPECT_FALSE (rig.view->takeKeptFrame().isValid());
}

// Each block uses a fresh rig, because painting, adopting and returning change what the view will
// accept or give back afterwards.
TEST (KeptFrame, TheAdoptedFrameGoesBackOnlyWhileNoLivePictureReplacedIt)
{
    {
        TankRig rig;
        rig.view->adoptKeptFrame (TankRig::keptFrame (0, 0));
        EXPECT_TRUE (rig.view->returnKeptFrame().isValid()) << "before the first paint";
        EXPECT_FALSE (rig.view->returnKeptFrame().isValid()) << "moved out once";
    }
    {
        TankRig rig;
        rig.view->adoptKeptFrame (TankRig::keptFrame (0, 0));
        rig.paint();
        // No live drawing was set up in this rig, so after a second the adopted frame is still the
        // picture on show and can be handed back.
        rig.after (1.0);
        EXPECT_TRUE (rig.view->returnKeptFrame().isValid()) << "it still covers the view";
    }
    {
        TankRig rig;
        rig.view->adoptKeptFrame (TankRig::keptFrame (0, 0));
        rig.paint();
        // The adopted frame shows look 0. Once look 1 is asked for it no longer matches what the
        // view is to show, even though no live picture has come.
        rig.view->setLook (1, false);
        EXPECT_FALSE (rig.view->returnKeptFrame().isValid()) << "another look is pending";
    }
    {
        TankRig rig;
        rig.view->adoptKeptFrame (TankRig::keptFrame (0, 0));
        rig.gl.drawing (0, 0);
        rig.paint();
        rig.run (0.5);
        EXPECT_EQ (rig.view->getStage(), Stage::live);
        EXPECT_FALSE (rig.view->returnKeptFrame().isValid()) << "the live picture replaced it";
    }
    {
        TankRig rig;
        rig.view->adoptKeptFrame (TankRig::keptFrame (1, 0));
        rig.paint();
        EXPECT_FALSE (rig.view->isKeptFrameShown());
        EXPECT_FALSE (rig.view->returnKeptFrame().isValid()) << "it did not fit, so it was dropped";
    }
    {
        TankRig rig;
        rig.paint();
        rig.view->adoptKeptFrame (TankRig::keptFrame (0, 0));
        EXPECT_FALSE (rig.view->returnKeptFrame().isValid()) << "adopted only before the first paint";
    }
}

// The two blocks differ only in whether someone listens to onKickHandOver. With a listener the
// destructor passes on the clock and leaves the kick held; without one it has to release the kick
// itself.
TEST (TankDestruction, AHeldKickIsHandedOverWithTheTickClockOrReleased)
{
    {
        TankRig rig;
        auto& kick = rig.processor->getKickControl();
        rig.after (0.05);
        ASSERT_TRUE (kick.strike (rig.view->getTickClock(), 1.0f));
        // Read before the reset, since the view and its clock are gone afterwards.
        const double clockAtEnd = rig.view->getTickClock();
        double handedAt = -1.0;
        rig.view->onKickHandOver = [&] (double pressTime) { handedAt = pressTime; };
        rig.view.reset();
        EXPECT_DOUBLE_EQ (handedAt, clockAtEnd);
        EXPECT_TRUE (kick.isHeld()) << "the processor's timer lets it go";
        // The hook above only records the time, so the test has to let the kick go itself.
        kick.release();
    }
    {
        TankRig rig;
        auto& kick = rig.processor->getKickControl();
        ASSERT_TRUE (kick.strike (rig.view->getTickClock(), 1.0f));
        rig.view.reset();
        EXPECT_FALSE (kick.isHeld());
        auto* parameter = rig.processor->getParameterTree().getParameter ("kick");
        // Converted from 0..1 to the parameter's own range, where a released kick reads as nearly
        // zero.
        EXPECT_LT (parameter->convertFrom0to1 (parameter->getValue()), 1.0e-4f);
    }
}

// Brackets the hold time without naming it: the kick is still held 0.1 s after the strike and gone
// at 0.21 s, with no mouse or hook involved.
TEST (TankDestruction, TheTickLetsGoOfAKickHeldPastItsHoldTime)
{
    TankRig rig;
    auto& kick = rig.processor->getKickControl();
    rig.after (0.05);
    ASSERT_TRUE (kick.strike (rig.view->getTickClock(), 1.0f));
    rig.after (0.1);
    EXPECT_TRUE (kick.isHeld());
    rig.after (0.11);
    EXPECT_FALSE (kick.isHeld());
}
} // namespace
