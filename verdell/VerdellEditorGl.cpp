// The editor's GL start, the choice of the timer that runs its tick, the GL hooks, the
// setup menu and the standalone application's input picker.

#include "verdell/VerdellEditor.h"

#include "appkit/standalone/StandaloneInputs.h"
#include "appkit/support/ThreadRules.h"
#include "verdell/Diagnostics.h"
#include "verdell/ui/Palette.h"

#include <cstdlib>
#include <cstring>

namespace verdell
{
namespace palette = ui::palette;
namespace held = brisquel::appkit::standalone_inputs_held;
using Mode = brisquel::appkit::GlGuard::Mode;

namespace
{
// Positive ids are choices, negative ones belong to disabled information lines, and 0 stays unused
// because JUCE reports it for a dismissed menu.
enum SetupId
{
    autoId = 1,
    liveId = 2,
    offId = 3,
    retryId = 4,
    dropSessionId = 5,
    fallbackLineId = -2,
    sessionLineId = -3
};

/** "VERDELL_FADE_HOST_RATE" is exactly "1"; read once per process. */
bool fadeAtHostRate()
{
    static const bool set = [] {
        const char* text = std::getenv ("VERDELL_FADE_HOST_RATE");
        return text != nullptr && std::strcmp (text, "1") == 0;
    }();
    return set;
}

/** "GL.settings" opened the way the guard reads and writes it. */
std::unique_ptr<juce::PropertiesFile> openGlSettings (brisquel::appkit::GlGuard& guard)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // A negative delay turns off timed saving, so code that changes a value calls `save()` itself
    // before anything else reads the file.
    options.millisecondsBeforeSaving = -1;
    return std::make_unique<juce::PropertiesFile> (guard.getSettingsFile(), options);
}

// The text stored under "mode". `automatic` leaves the switch and shares the final return, so a
// value outside the enum is also written as "auto".
const char* modeText (Mode mode)
{
    switch (mode)
    {
        case Mode::live: return "live";
        case Mode::off: return "off";
        case Mode::automatic: break;
    }
    return "auto";
}
} // namespace

bool VerdellEditor::isGlDrawing()
{
    return gpuHost.isAttached() && ! gpuHost.failed() && ! gpuHost.getContext().failed();
}

void VerdellEditor::startGl()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    glStartPending = false;

    // A view whose textures failed shows pictures for good.
    if (tankView.hasTextureFailure())
        return chooseTimer();

    // A restart begins from a detached host and a view without its earlier GL results, so an old
    // live-off reason or published frame does not carry over into this attempt.
    gpuHost.detach();
    tankView.clearGlReady();
    tankView.clearFramePublished();
    tankView.clearLiveOff();

    auto& guard = gpuHost.getGuard();
    if (guard.shouldStart())
    {
        // Asked only when the guard permits GL. Status 0 goes on to attach, 1 marks the start as
        // pending, and another value leaves without that mark. Both early exits leave the host
        // detached, so `chooseTimer` keeps the editor's own timer running.
        const int status = tankView.textureStatus();
        if (status == 1)
            glStartPending = true;
        if (status != 0)
            return chooseTimer();
    }

    gpuHost.detach();
    const bool attach = guard.shouldStart();
    if (attach)
    {
        // The frame is published after attaching, so the host has the view as its source by then.
        gpuHost.attach (*this, &tankView, tankView);
        tankView.publishFrame();
    }
    else
    {
        // Hands the guard's reason for refusing to the view, which stays without live GL.
        tankView.setLiveOff (guard.fallbackReason());
    }

    if (diagEnabled())
        diagLog (juce::String ("attach ") + (attach ? "yes" : "no") + ", paced " + juce::String (gpuHost.isPaced() ? 1 : 0)
                 + ", drawing " + juce::String (isGlDrawing() ? 1 : 0) + ", mode "
                 + juce::String ((int) guard.readMode()) + ", note '" + guard.fallbackReason() + "', editor "
                 + getLocalBounds().toString() + ", tank " + tankView.getBounds().toString());
    // Comes last because the choice depends on whether the attach above succeeded and whether the
    // host is paced.
    chooseTimer();
}

// Picks the tick's source from the host's present state, so it has to run again after each change
// to that state. A timer that is already running is left alone, since starting it again would
// reset its interval.
void VerdellEditor::chooseTimer()
{
    // Never both: while the host paces healthy frames its timer runs the tick.
    if (gpuHost.isPaced() && isGlDrawing())
        stopTimer();
    else if (! isTimerRunning())
        startTimerHz (30);
}

void VerdellEditor::onFallback (const juce::String& reason)
{
    if (diagEnabled())
        diagLog ("fallback: " + reason);
    // The host is not detached here, unlike in `onLiveOff`. The timer is started directly, without
    // asking `chooseTimer`, so the tick goes on whatever the host reports at this moment.
    tankView.setLiveOff (reason);
    if (! isTimerRunning())
        startTimerHz (30);
}

void VerdellEditor::onLiveOff (const juce::String& reason)
{
    if (diagEnabled())
        diagLog ("no GL: " + reason);
    // Cancels a start that was waiting for textures, then drops the host. From here the editor's
    // own timer has to carry the tick.
    glStartPending = false;
    gpuHost.detach();
    if (! isTimerRunning())
        startTimerHz (30);
}

void VerdellEditor::onFrameWanted()
{
    // With the host-rate switch set, wishes for extra frames are ignored and the host's own pace
    // decides.
    if (fadeAtHostRate())
        return;
    // An extra repaint is requested only while the host is paced, healthy and showing. The context
    // can still be null, hence the second test.
    if (gpuHost.isPaced() && isGlDrawing() && gpuHost.isHostShowing())
        if (auto* context = juce::OpenGLContext::getContextAttachedTo (*this))
            context->triggerRepaint();
}

//==============================================================================
juce::PopupMenu VerdellEditor::setupMenu()
{
    auto& guard = gpuHost.getGuard();
    const auto mode = guard.readMode();
    // Opens the settings anew for each menu, so the line shows the reason now on file and not one
    // remembered from an earlier opening.
    const auto fallback = openGlSettings (guard)->getValue ("fallback");

    juce::PopupMenu menu;
    menu.setLookAndFeel (&header.menuLook());
    menu.addSectionHeader ("The tank (this machine)");
    menu.addItem (autoId, "Live where GL works", true, mode == Mode::automatic);
    menu.addItem (liveId, "Live (GL)", true, mode == Mode::live);
    menu.addItem (offId, "Picture (no GL)", true, mode == Mode::off);
    // In off mode the fallback has no effect on the picture, so neither the reason nor the retry
    // is offered.
    if (mode != Mode::off && fallback.isNotEmpty())
    {
        menu.addItem (fallbackLineId, "GL fell back on this machine: " + fallback, false, false);
        menu.addItem (retryId, "Try the live tank again");
    }

    auto* picker = held::StandaloneInputs::Picker::current();
    // The input section needs both a picker and at least one channel to show; otherwise its
    // heading would stand alone.
    if (picker != nullptr && picker->channelsShown() > 0)
    {
        menu.addSectionHeader (held::StandaloneInputs::sectionTitle);
        picker->addTo (menu);
    }

    const auto note = processor.sessionNote();
    if (note.isNotEmpty())
    {
        menu.addSeparator();
        menu.addItem (sessionLineId, "Session: " + note, false, false);
        // Dropping is offered only while the processor still holds a newer session; a note alone
        // shows just the disabled line.
        if (processor.keepsNewerSession())
            menu.addItem (dropSessionId, "Use this Verdell's settings (drop the newer session)");
    }
    return menu;
}

void VerdellEditor::showSetup()
{
    setupMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&setupButton),
                               [safe = juce::Component::SafePointer<VerdellEditor> (this)] (int id) {
                                   if (safe != nullptr)
                                       safe->setupMenuChosen (id);
                               });
}

void VerdellEditor::setupMenuChosen (int id)
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    auto& guard = gpuHost.getGuard();
    if (id == autoId || id == liveId || id == offId)
    {
        const auto mode = id == autoId ? Mode::automatic : id == liveId ? Mode::live : Mode::off;
        // Choosing the mode already in force returns before the file is written or the GL host
        // restarted, so a running picture is not interrupted.
        if (mode == guard.readMode())
            return;
        auto settings = openGlSettings (guard);
        settings->setValue ("mode", modeText (mode));
        // Saved before the restart, because `startGl` asks the guard, which works from the same
        // settings file.
        settings->save();
        startGl();
    }
    else if (id == retryId)
    {
        auto settings = openGlSettings (guard);
        // Logged before the removals, since the renderer text it records is one of the values
        // about to be deleted.
        guard.appendGlLog ("tried again by hand", settings->getValue ("fallbackRenderer"), {});
        settings->removeValue ("fallback");
        settings->removeValue ("fallbackVersion");
        settings->removeValue ("fallbackRenderer");
        settings->save();
        startGl();
    }
    else if (id == dropSessionId)
    {
        processor.dropKeptSession();
    }
}

//==============================================================================
void VerdellEditor::startInputs()
{
    brisquel::appkit::InputListStyle style;
    style.background = palette::control;
    style.titleText = palette::textDim;
    style.cellText = palette::textDim;
    style.selected = palette::orange;
    style.selectedFill = palette::panel;
    style.meterFill = palette::accent;
    style.meterHot = palette::orange;
    const bool themed = header.menuLook().theme().typeface != nullptr;
    // Without a typeface in the theme, the list falls back to the look's popup menu font. The
    // lambda below copies `base`, so it does not depend on this function's locals.
    const auto base = themed ? header.menuLook().font (14.0f) : header.menuLook().getPopupMenuFont();
    style.makeFont = [base] (float height) { return base.withHeight (height); };

    // An existing picker is kept, so opening a second editor does not replace it; without a picker
    // host nothing is created.
    if (held::StandaloneInputs::Picker::current() == nullptr && held::PickerHost::current() != nullptr)
        held::StandaloneInputs::ensurePicker ({ style, true });
}
} // namespace verdell
