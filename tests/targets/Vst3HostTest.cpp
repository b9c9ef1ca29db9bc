// The built VST3 bundle, loaded the way a host loads it.

#include "tests/support/MessageLoop.h"
#include "tests/support/XWindowCapture.h"
#include "tests/targets/Vst3Host.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

namespace
{
// Shared by the loading and the processing calls, so the instance is created for the same rate and
// block size it is later prepared with.
constexpr double rate = 48000.0;
constexpr int block = 512;
} // namespace

TEST (Vst3Bundle, DescribesOneStereoReverbEffect)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, verdell::test::builtVst3Bundle().getFullPathName());
    // Must stop the test on failure, because the first entry is dereferenced next.
    ASSERT_EQ (found.size(), 1);
    const auto& d = *found[0];
    EXPECT_EQ (d.name, "Quorvane Verdell");
    EXPECT_EQ (d.manufacturerName, "Quorvane");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Reverb")) << d.category;
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (Vst3Bundle, InstantiatesAndProcessesABlock)
{
    juce::String error;
    auto plugin = verdell::test::loadVst3 (verdell::test::builtVst3Bundle(), rate, block, error);
    ASSERT_NE (plugin, nullptr) << error;

    // Channel counts are fixed before prepareToPlay, and the buffer below has the same two
    // channels.
    plugin->setPlayConfigDetails (2, 2, rate, block);
    plugin->prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    // Looks only for NaN or infinity, not for a tail. ASSERT stops at the first bad sample, so a
    // broken block does not report up to 1024 failures.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    plugin->releaseResources();
}

TEST (Vst3Bundle, ItsOneProgramHasAName)
{
    // Hosts list the program in their program menus; VST3 validation refuses one without a name.
    juce::String error;
    auto plugin = verdell::test::loadVst3 (verdell::test::builtVst3Bundle(), rate, block, error);
    ASSERT_NE (plugin, nullptr) << error;
    // One separator means one program: a second would add another " / " and its name.
    EXPECT_EQ (verdell::test::vst3ProgramList (*plugin).joinIntoString (" / "), "Factory Presets / Default")
        << "the program list's name, then its one program's";
}

// The plug-in's own editor through the host's editor window: its size, a window that shows
// it on the display, and a host resize that the editor's constrainer answers.
TEST (Vst3Bundle, OpensItsEditorInAWindowAndTheConstrainerAnswersAResize)
{
    const auto settings = juce::File::createTempFile ("vst3-editor");
    settings.createDirectory();
    // Turns the GL mode off for this test. The file has to exist, and the variable below has to be
    // set, before the plug-in is loaded.
    settings.getChildFile ("GL.settings").replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                           "<PROPERTIES><VALUE name=\"mode\" val=\"off\"/></PROPERTIES>\n");
    ::setenv ("BRISQUEL_GL_DIR", settings.getFullPathName().toRawUTF8(), 1);
    verdell::test::tolerateXErrors();
    {
        juce::String error;
        auto plugin = verdell::test::loadVst3 (verdell::test::builtVst3Bundle(), rate, block, error);
        ASSERT_NE (plugin, nullptr) << error;
        ASSERT_TRUE (plugin->hasEditor());
        // Both passes use the same plug-in instance, so the second shows that an editor can be
        // opened again after the first was deleted.
        for (int opening = 0; opening < 2; ++opening)
        {
            // The caller owns the editor and must delete it before the plug-in and before asking
            // for another. The end of each pass does that.
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            // Holds on the second pass too, although the first leaves its editor at 600 x 360: a
            // new editor starts at its default size.
            EXPECT_EQ (editor->getWidth(), 1000);
            EXPECT_EQ (editor->getHeight(), 600);

            juce::Component window;
            window.setOpaque (true);
            window.addAndMakeVisible (*editor);
            window.setBounds (40, 40, 1000, 600);
            // Creates the native window; without it there is no peer and no handle to capture.
            window.addToDesktop (0);
            window.setVisible (true);
            ASSERT_NE (window.getPeer(), nullptr);
            const auto handle = (unsigned long) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();

            // The host's window paints black; the plug-in's editor inside it does not.
            const auto painted = [&] {
                // A failed capture counts as not painted yet, so polling goes on until the
                // timeout.
                const auto pixels = verdell::test::captureXWindow (handle);
                if (! pixels.error.empty())
                    return false;
                int lit = 0;
                // The mask drops alpha, and the rest is compared as one packed number, so red
                // weighs most: 0x210000 counts as lit and 0x1fffff does not.
                for (const auto p : pixels.argb)
                    lit += (p & 0xffffffu) > 0x202020u ? 1 : 0;
                // Out of 600000 pixels in the window, less than one percent has to be lit.
                return lit > 5000;
            };
            EXPECT_TRUE (verdell::test::pumpUntil (painted, 20000)) << "opening " << opening << " never painted";

            if (opening == 0)
            {
                // The host proposes a size off the ratio; the editor answers with 5:3 in its limits.
                editor->setSize (1300, 700);
                verdell::test::pumpMessages (200);
                const int w = editor->getWidth(), h = editor->getHeight();
                // At 5:3, w * 3 equals h * 5: 1000 x 600 gives 3000 on both sides. The slack of 5
                // allows one pixel of rounding in the height. The proposed 1300 x 700 would miss
                // by 400.
                EXPECT_LE (std::abs (w * 3 - h * 5), 5) << w << " x " << h;
                EXPECT_TRUE (w >= 600 && w <= 2400 && h >= 360 && h <= 1440) << w << " x " << h;
                EXPECT_NE (w, 1300);
                editor->setSize (300, 200);
                verdell::test::pumpMessages (200);
                // The request is below both minimums, so the editor settles on its smallest size,
                // which is 5:3 as well.
                EXPECT_EQ (editor->getWidth(), 600);
                EXPECT_EQ (editor->getHeight(), 360);
            }
            window.removeFromDesktop();
            // The editor is detached while both components still exist; the window, declared
            // later, is destroyed first.
            window.removeChildComponent (editor.get());
        }
    }
    ::unsetenv ("BRISQUEL_GL_DIR");
    settings.deleteRecursively();
}
