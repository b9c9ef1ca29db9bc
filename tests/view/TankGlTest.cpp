// The live tank under the GL host on the display, above a strip as the editor places it.
// It builds its renderer from the shared room, goes ready after two full frames, copies
// the last frame again when nothing changed, reads its picture back when the context
// closes, frees every GL object then, and turns a texture or build failure into its text.

#include "LiveTank.h"
#include "resources/ResourceSets.h"
#include "tests/support/GlCallCounter.h"
#include "tests/support/GlObjectTracker.h"
#include "verdell/view/Room.h"
#include "verdell/view/RoomResources.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace verdell;
using namespace verdell::test;

int distinctColours (const juce::Image& image, juce::Rectangle<int> area)
{
    std::set<juce::uint32> colours;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return static_cast<int> (colours.size());
}

TEST (TankGl, TheLiveTankGoesReadyAfterTwoFullFramesCopiesWhenNothingChangedAndKeepsItsPicture)
{
    LiveTank tank;
    tank.view->glTestHooks().table = [] (lumivex::gl::Functions& table) { countCalls<&lumivex::gl::Functions::BlitFramebuffer> (table); };
    tank.attach();
    ASSERT_TRUE (tank.waitUntilLive()) << "no live picture; fallback: " << tank.fallbackReason;
    EXPECT_EQ (tank.view->getGlSide().renderersBuilt(), 1);

    const auto frames = tank.drawnFrames();
    ASSERT_GE (frames.size(), 2u);
    EXPECT_TRUE (frames[0].full && frames[1].full) << "the warm-up frames are full frames";
    EXPECT_FALSE (frames[0].ready) << "one frame is not enough";
    EXPECT_TRUE (frames[1].ready) << "ready after the second";
    EXPECT_EQ (frames[0].model, 1);

    // From here the view is not ticked: nothing is published and the picture stands still.
    tank.host->onTick = nullptr;

    // The picture on screen: the tank's area holds a drawing, not the clear colour.
    ASSERT_TRUE (tank.waitUntilIdle());
    juce::String error;
    const auto shot = captureWindow (tank.window, &error);
    ASSERT_TRUE (shot.isValid()) << error;
    writePng (shot, "tank_view_live");
    const juce::Rectangle<int> tankArea { 0, 0, LiveTank::width, LiveTank::height };
    const int differing = pixelsDiffering (shot, tankArea, clearColour, 8);
    EXPECT_GT (differing, tankArea.getWidth() * tankArea.getHeight() / 2) << "most of the tank differs from the clear colour";
    EXPECT_GT (distinctColours (shot, tankArea), 500) << "a picture, not a flat fill";

    // Nothing new published: the host's frames copy the last picture and draw nothing.
    const int drawnBefore = tank.view->framesDrawn();
    const int hostFramesBefore = tank.host->renderedFrames();
    const long copiesBefore = callCount<&lumivex::gl::Functions::BlitFramebuffer>();
    tank.host->getContext().triggerRepaint();
    ASSERT_TRUE (pumpUntil ([&] { return tank.host->renderedFrames() > hostFramesBefore; }, 10000));
    EXPECT_EQ (tank.view->framesDrawn(), drawnBefore) << "a frame with nothing new draws nothing";
    EXPECT_GT (callCount<&lumivex::gl::Functions::BlitFramebuffer>(), copiesBefore) << "the last frame is copied again";
    const auto again = captureWindow (tank.window, &error);
    EXPECT_GT (pixelsDiffering (again, tankArea, clearColour, 8), differing * 9 / 10) << "the copy still shows the tank";

    // Closing the context reads the last frame back: bottom row first, exactly its size.
    tank.view->requestKeptFrame();
    ASSERT_TRUE (tank.view->isCaptureArmed());
    tank.host->detach();
    const auto kept = tank.view->takeKeptFrame();
    ASSERT_TRUE (kept.isValid()) << "the read-back did not number 320 x 160 x 4 bytes";
    EXPECT_EQ (kept.image.getWidth(), LiveTank::width);
    EXPECT_EQ (kept.image.getHeight(), LiveTank::height);
    EXPECT_GE (tank.view->getGlSide().readBackMs(), 0.0);
    // Turned top row first, the read-back matches what the window showed, row for row.
    long worst = 0;
    for (const int y : { 2, LiveTank::height / 3, LiveTank::height - 3 })
    {
        long sum = 0;
        for (int x = 0; x < LiveTank::width; ++x)
        {
            const auto a = kept.image.getPixelAt (x, y), b = shot.getPixelAt (x, y);
            sum += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
        }
        worst = std::max (worst, sum / LiveTank::width);
    }
    EXPECT_LE (worst, 6) << "rows of the kept frame are the window's rows in the same order";
}

TEST (TankGl, TheContextsClosingFreesEveryGlObjectAndASecondAttachBuildsAgain)
{
    LiveTank tank;
    tank.view->glTestHooks().table = [] (lumivex::gl::Functions& table) { trackObjects (table); };
    tank.attach();
    ASSERT_TRUE (tank.waitUntilLive()) << "fallback: " << tank.fallbackReason;
    EXPECT_TRUE (tank.view->getGlSide().holdsRenderer());
    EXPECT_GT (objectsMade(), 0u);

    tank.host->detach();
    EXPECT_EQ (aliveObjects(), "") << "what the closing context left behind";
    EXPECT_FALSE (tank.view->getGlSide().holdsRenderer());
    EXPECT_FALSE (tank.view->getGlSide().ready());

    tank.view->clearFramePublished();
    tank.attach();
    ASSERT_TRUE (pumpUntil ([&] { return tank.view->isLiveReady(); }, buildTimeoutMs)) << "fallback: " << tank.fallbackReason;
    EXPECT_EQ (tank.view->getGlSide().renderersBuilt(), 2);
    tank.host->detach();
    EXPECT_EQ (aliveObjects(), "");
}

TEST (TankGl, AtRestTheTurningPlanetRedrawsOnlyTheSky)
{
    LiveTank tank (1, 0); // the camera that sees "jupiter" through the door
    tank.attach();
    ASSERT_TRUE (tank.waitUntilLive()) << "fallback: " << tank.fallbackReason;
    tank.view->skipSplash();
    const auto skyOnly = [&tank] {
        for (const auto& frame : tank.drawnFrames())
            if (! frame.full)
                return true;
        return false;
    };
    EXPECT_TRUE (pumpUntil (skyOnly, 20000)) << "the 8 Hz sky refresh never drew a sky-only frame";
}

TEST (TankGl, AModelSwitchWhileASkyRefreshIsPendingDrawsAFullFrame)
{
    LiveTank tank (1, 0); // the camera that sees "jupiter" through the door
    tank.attach();
    ASSERT_TRUE (tank.waitUntilLive()) << "fallback: " << tank.fallbackReason;
    tank.view->skipSplash();

    // The test ticks the view itself: without pumping, the host asks for no frame between the
    // sky refresh and the switch, so the next frame sees both.
    tank.host->onTick = nullptr;
    ASSERT_TRUE (tank.waitUntilIdle());
    const auto before = tank.view->publishedFrame();
    bool skyPending = false;
    for (int i = 0; i < 90 && ! skyPending; ++i)
    {
        tank.view->tick (1.0f / 30.0f);
        const auto now = tank.view->publishedFrame();
        skyPending = now.skyTick != before.skyTick && now.publishCount == before.publishCount;
    }

    const std::size_t drawnBefore = tank.drawnFrames().size();
    tank.view->switchModel (0); // without the splash, the camera held on the old picture
    tank.view->publishFrame();
    tank.host->onTick = [&tank] { tank.view->tick (0.0f); };
    ASSERT_TRUE (pumpUntil ([&] { return tank.view->getGlSide().lastDrawnModel() == 0; }, 20000));
    const auto frames = tank.drawnFrames();
    for (std::size_t i = drawnBefore; i < frames.size(); ++i)
        if (frames[i].model == 0)
        {
            EXPECT_TRUE (frames[i].full) << "the first frame of the new model is a full frame";
            break;
        }
    EXPECT_TRUE (skyPending) << "the view published no sky refresh in 3 s of ticks to switch against";
}

TEST (TankGl, ARendererThatDoesNotBuildGivesItsTextOnceAndTheHostFallsBack)
{
    LiveTank tank;
    tank.view->glTestHooks().sources = [] (lumivex::Renderer::Sources& sources) { sources.shaderSources.erase ("gbuffer.frag"); };
    tank.attach();
    ASSERT_TRUE (pumpUntil ([&] { return tank.fallbackReason.isNotEmpty(); }, buildTimeoutMs));
    EXPECT_EQ (tank.fallbackReason, juce::String (L"the renderer did not build \u2014 no shader gbuffer.frag"));
    EXPECT_EQ (tank.view->getLiveOffReason(), tank.fallbackReason);
    EXPECT_FALSE (tank.view->getGlSide().holdsRenderer());
    EXPECT_EQ (tank.view->framesDrawn(), 0);
    EXPECT_TRUE (tank.view->isShowingStill());
}

TEST (TankGl, ACorruptTextureShowsTheBanner)
{
    // A room of its own, whose textures do not decode; the view and its GL side take it as
    // the shared room.
    static const std::uint8_t garbage[] = { 'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P', 0 };
    auto sets = std::make_shared<view::RoomResources> (*view::RoomResources::embedded());
    const auto embedded = sets->roomFile;
    sets->roomFile = [embedded] (std::string_view name) {
        if (name.substr (0, 4) == "tex_")
            return resources::Resource { garbage, sizeof garbage - 1 };
        return embedded (name);
    };
    view::Room::Options options;
    options.resources = sets;
    const auto room = view::Room::shared (options);

    LiveTank tank;
    juce::String reported;
    tank.view->onLiveOff = [&] (const juce::String& reason) { reported = reason; };
    tank.attach();
    ASSERT_TRUE (pumpUntil ([&] { return reported.isNotEmpty(); }, buildTimeoutMs));
    EXPECT_TRUE (reported.startsWith ("the live tank's textures: ")) << reported;
    EXPECT_EQ (tank.view->getLiveOffReason(), reported);
    EXPECT_EQ (tank.view->textureStatus(), 2);
    EXPECT_FALSE (tank.view->getGlSide().holdsRenderer());
    EXPECT_TRUE (tank.view->isShowingStill());
}
} // namespace
