// The tank view under the GL host on the display: its GL side counts the frames the host
// draws, the stages go live from them, and closing the context reads the picture back
// into a kept frame of the view's size.

#include "TankViewFixture.h"
#include "appkit/gl/GpuHost.h"
#include "tests/appkit/gl/GlTestSupport.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using namespace verdell;
using namespace verdell::test;
using Stage = view::TankView::Stage;

TEST (TankGl, TheViewGoesLiveOnTheHostsFramesAndKeepsItsLastPicture)
{
    brisquel::test::TempFolder folder;
    brisquel::test::writeSettings (folder.file(), { { "mode", "live" } });
    brisquel::appkit::GpuHost::Options options;
    options.company = "Quorvane";
    options.product = "Verdell";
    options.version = "1.0.0";
    options.folder = folder.path();
    brisquel::appkit::GpuHost host (options);

    auto processor = std::make_unique<VerdellProcessor>();
    view::TankView::Links links;
    links.room = std::make_unique<FakeRoom>();
    links.displayScale = [] { return 1.0f; };
    view::TankView view (processor->getParameterTree(), processor->getActivity(), processor->getKickControl(), 1, 2,
                         std::move (links));

    juce::Component window;
    window.addAndMakeVisible (view);
    view.setBounds (0, 0, 240, 120);
    view.setOpeningSize (240, 120);
    window.setBounds (700, 40, 240, 120);
    window.addToDesktop (0);
    window.setVisible (true);

    int framesWanted = 0;
    view.onFrameWanted = [&] { ++framesWanted; };
    host.onTick = [&] { view.tick (0.0f); };
    host.attach (window, &view, view);
    ASSERT_TRUE (pumpUntil ([&] { return view.isLiveReady(); }, 20000)) << "no frames from the host";
    EXPECT_FALSE (view.isShowingStill());
    EXPECT_GT (view.framesDrawn(), 0);
    ASSERT_TRUE (pumpUntil ([&] { return view.getStage() == Stage::live; }, 20000));
    EXPECT_GT (framesWanted, 0) << "the fade asks for frames on the vertical blank";
    ASSERT_TRUE (pumpUntil ([&] { return view.isCaptureArmed(); }, 5000));

    host.detach();
    const auto kept = view.takeKeptFrame();
    window.removeFromDesktop();
    ASSERT_TRUE (kept.isValid()) << "the closing context read nothing back";
    EXPECT_EQ (kept.model, 1);
    EXPECT_EQ (kept.look, 2);
    EXPECT_EQ (kept.width, 240);
    EXPECT_EQ (kept.height, 120);
    EXPECT_EQ (kept.image.getWidth(), 240);
    EXPECT_EQ (kept.image.getHeight(), 120);
    EXPECT_EQ (kept.image.getPixelAt (10, 10).getAlpha(), 255);
}
} // namespace
