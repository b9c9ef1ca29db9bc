/*
 * Opens the standalone window on a real display over a fake audio device and checks its options
 * menu, its layout and what it paints. A holder is built and started first, then a window is built
 * on it, so the window is always destroyed before the holder whose processor its editor shows. The
 * last test follows one picture through the processor's kept-frame slot: closing a window fills
 * the slot and opening the next one empties it. Painting and dialogs depend on the message loop,
 * so the tests pump it before they look at pixels or search for windows.
 */
#include "targets/standalone/StandaloneWindow.h"

#include "tests/appkit/gl/GlTestSupport.h"
#include "verdell/VerdellEditor.h"

#include "tests/support/FakeAudioDevice.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/Screenshot.h"
#include "tests/support/XWindowCapture.h"

#include <gtest/gtest.h>

namespace
{
using verdell::standalone::StandaloneContent;
using verdell::standalone::StandaloneHolder;
using verdell::standalone::StandaloneWindow;

TEST (StandaloneWindow, OffersTheOptionsMenu)
{
    std::vector<juce::String> texts;
    const auto menu = StandaloneContent::optionsMenu();
    // Separators are skipped, so the list holds just the entries a user can choose, in menu order.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            texts.push_back (it.getItem().text);
    ASSERT_EQ (texts.size(), 3u);
    // The three escaped bytes are the UTF-8 form of the ellipsis character, which is why the text
    // goes through fromUTF8.
    EXPECT_EQ (texts[0], juce::String::fromUTF8 ("Audio/MIDI Settings\xe2\x80\xa6"));
    EXPECT_EQ (texts[1], juce::String::fromUTF8 ("Save current state\xe2\x80\xa6"));
    EXPECT_EQ (texts[2], juce::String::fromUTF8 ("Load a saved state\xe2\x80\xa6"));
}

TEST (StandaloneWindow, ShowsTheOptionsBarAboveTheEditor)
{
    const auto folder = juce::File::createTempFile ("window");
    folder.createDirectory();
    {
        StandaloneHolder::Options options;
        options.settingsFile = folder.getChildFile ("Standalone.settings");
        options.addDeviceTypes = [] (juce::AudioDeviceManager& manager) {
            manager.addAudioDeviceType (std::make_unique<verdell::test::FakeAudioDeviceType> (
                std::vector<verdell::test::FakeAudioDeviceType::Entry> { { "Desk", 4 } }));
        };
        // Lives in an inner scope so that the window and then the holder are gone before the
        // folder with the settings file is deleted.
        StandaloneHolder holder (options);
        ASSERT_TRUE (holder.startAudio());
        // Called before the window exists, since Xlib's default handler ends the process on an X
        // error.
        verdell::test::tolerateXErrors();
        StandaloneWindow window ("Verdell window test", holder);
        window.setTopLeftPosition (40, 40);
        ASSERT_TRUE (window.isOnDesktop());
        auto& content = window.content();
        ASSERT_NE (content.editor(), nullptr);
        EXPECT_EQ (content.editor()->getY(), StandaloneContent::barHeight);
        EXPECT_EQ (content.getHeight(), content.editor()->getHeight() + StandaloneContent::barHeight);
        EXPECT_EQ (content.optionsButton().getButtonText(), "Options");

        // Gives the window time to paint before it is captured.
        verdell::test::pumpMessages (300);
        juce::String error;
        const auto image = verdell::test::captureWindow (window, &error);
        ASSERT_TRUE (image.isValid()) << error;
        verdell::test::writePng (image, "standalone_window");
        EXPECT_FALSE (verdell::test::isBlank (image));
        // The button stands out of the bar.
        const auto bar = juce::Rectangle<int> (0, 0, 90, StandaloneContent::barHeight);
        // The reference colour is read from the bar itself, at a point to the right of the
        // compared area, so the check does not depend on a particular theme colour.
        EXPECT_TRUE (verdell::test::regionDiffers (image, bar, image.getPixelAt (200, 2), 40));

        // The audio settings open in a dialog of their own over the fake interface.
        content.showAudioSettings();
        // showAudioSettings() hands back no pointer here, so the dialog is looked for among all
        // top-level windows.
        juce::DialogWindow* dialog = nullptr;
        ASSERT_TRUE (verdell::test::pumpUntil ([&dialog] {
            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                if (auto* d = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                    dialog = d;
            return dialog != nullptr;
        }));
        EXPECT_EQ (dialog->getName(), "Audio/MIDI Settings");
        EXPECT_NE (dynamic_cast<juce::AudioDeviceSelectorComponent*> (dialog->getContentComponent()), nullptr);
        // A launched dialog deletes itself once dismissed.
        dialog->exitModalState (0);
        // The one window left is the StandaloneWindow itself. From here on `dialog` may dangle and
        // must not be used.
        EXPECT_TRUE (verdell::test::pumpUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 1; }));
    }
    folder.deleteRecursively();
}

TEST (StandaloneWindow, TheEditorOpensPaintsAndClosesTwiceAndTheSecondShowsTheFirstsLastPicture)
{
    brisquel::test::TempFolder folder;
    // Written before the variable below points the GL code at this folder, so the live mode is in
    // place when the first editor opens.
    brisquel::test::writeSettings (folder.file(), { { "mode", "live" } });
    ::setenv ("BRISQUEL_GL_DIR", folder.path().toRawUTF8(), 1);
    {
        StandaloneHolder::Options options;
        options.settingsFile = folder.file().getChildFile ("Standalone.settings");
        options.addDeviceTypes = [] (juce::AudioDeviceManager& manager) {
            manager.addAudioDeviceType (std::make_unique<verdell::test::FakeAudioDeviceType> (
                std::vector<verdell::test::FakeAudioDeviceType::Entry> { { "Desk", 4 } }));
        };
        StandaloneHolder holder (options);
        ASSERT_TRUE (holder.startAudio());
        verdell::test::tolerateXErrors();
        // Belongs to the processor, not to the editor, so the reference stays valid while windows
        // come and go.
        auto& slot = dynamic_cast<verdell::VerdellProcessor&> (holder.processor()).getKeptFrame();
        for (int opening = 0; opening < 2; ++opening)
        {
            // On the first pass the slot is empty. On the second it holds the picture left when
            // the first window was destroyed at the end of its pass.
            EXPECT_EQ (slot.isValid(), opening == 1) << "the first closing leaves its last picture";
            StandaloneWindow window ("Verdell window test", holder);
            window.setTopLeftPosition (40, 40);
            auto* editor = dynamic_cast<verdell::VerdellEditor*> (window.content().editor());
            ASSERT_NE (editor, nullptr) << "the product's editor, not a generic one";
            EXPECT_TRUE (editor->isStandalone());
            // Checked while the window is open: on the second pass the slot was full just before,
            // so the editor must have taken the frame.
            EXPECT_FALSE (slot.isValid()) << "an opening takes the kept frame out of the slot";
            EXPECT_NE (editor->getLoadRun().getInput(), nullptr);
            EXPECT_TRUE (editor->getInputButton().label.startsWith ("IN ")) << editor->getInputButton().label;

            // Live, and at rest long enough for the closing to read the picture back.
            ASSERT_TRUE (verdell::test::pumpUntil ([&] { return editor->getTankView().isCaptureArmed(); }, 120000))
                << "opening " << opening << ": no live picture";
            juce::String error;
            const auto image = verdell::test::captureWindow (window, &error);
            ASSERT_TRUE (image.isValid()) << error;
            verdell::test::writePng (image, "standalone_editor_" + juce::String (opening + 1));
            // The compared strip is the top 50 pixels of the editor, just below the options bar.
            EXPECT_TRUE (verdell::test::regionDiffers (image, { 0, StandaloneContent::barHeight, 1000, 50 },
                                                       juce::Colour (0xff101019), 2000));
        }
        // Checked after the loop, when the second window is gone, but before the holder and its
        // processor are.
        EXPECT_TRUE (slot.isValid()) << "the second closing left its picture for the next";
    }
    ::unsetenv ("BRISQUEL_GL_DIR");
}
} // namespace
