// The editor's construction, layout, paint, tick and teardown, and the hand-over of the
// last tank picture between two openings.

#include "verdell/VerdellEditor.h"

#include "appkit/standalone/StandaloneInputs.h"
#include "appkit/support/Numbers.h"
#include "appkit/support/ThreadRules.h"
#include "verdell/AboutConfig.h"
#include "verdell/Diagnostics.h"
#include "verdell/ui/Palette.h"
#include "verdell/ui/PresetMenuCommands.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace verdell
{
namespace palette = ui::palette;
using brisquel::appkit::chrome::ChromeTheme;

namespace
{
constexpr int logicalWidth = 1000;
constexpr int logicalHeight = 600;
constexpr int stripHeight = 100;
const juce::Colour iconIdle { 0xffa8a8b8 };

// Colours are ARGB: the background's alpha 0xb0 is 176 of 255, so about 69 % opaque, and what lies
// under the header shows through.
ChromeTheme headerTheme()
{
    ChromeTheme theme;
    theme.background = juce::Colour (0xb00b0d14);
    theme.hairline = juce::Colour (0x40ffffff);
    theme.accent = juce::Colour (0xff9778ff);
    theme.accentAlt = juce::Colour (0xffff9a3c);
    theme.text = juce::Colours::white;
    theme.textDim = juce::Colour (0xffa8a8b8);
    theme.textBright = juce::Colours::white;
    theme.typeface = nullptr;
    theme.tracking = 0.0f;
    return theme;
}

brisquel::appkit::GpuHost::Options hostOptions()
{
    brisquel::appkit::GpuHost::Options options;
    options.company = "Quorvane";
    options.product = "Verdell";
    options.version = "1.0.0";
    options.framesToConfirm = 3;
    options.confirmTimeoutMs = 3000;
    options.clearColour = palette::editorBackground;
    options.paceRate = 30;
    return options;
}

/** The switch-check time, read once per process. */
int switchCheckMs()
{
    static const int value = VerdellEditor::switchCheckFrom (std::getenv ("VERDELL_SWITCH_CHECK"));
    return value;
}

// Shared by all editors of the process, so the count carries on when an editor is closed and
// opened again.
std::atomic<int> paintCount { 0 };
} // namespace

//==============================================================================
void VerdellEditor::Aspect::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                         const juce::Rectangle<int>& limits, bool isStretchingTop,
                                         bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    // While the override says yes, the proposed bounds pass unchanged: neither the fixed ratio nor
    // the size limits apply. Without this a 1920 by 1080 full screen would be forced towards 5:3.
    if (overrideCheck && overrideCheck())
        return;
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);
}

int VerdellEditor::switchCheckFrom (const char* text) noexcept
{
    // A missing text counts as 0, which turns the switch check off. The clamp runs on the wide
    // value before the cast to int, so "-5" gives 0 and "25000" gives 10000.
    const auto value = brisquel::appkit::support::parseIntegerSaturating (text != nullptr ? text : "0");
    return (int) std::clamp<long long> (value, 0, 10000);
}

//==============================================================================
VerdellEditor::VerdellEditor (VerdellProcessor& p, view::TankView::Links links)
    : juce::AudioProcessorEditor (p),
      processor (p),
      standalone (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone),
      versionStamp (p.updateChecker(), p.wrapperName()),
      loadBadge ({ "DSP load: click for the stages, the worst block and the last 12 seconds" }),
      loadRun (loadBadge),
      header (Updates::product(), [] (juce::Graphics&, juce::Rectangle<float>, bool) {}, headerTheme(),
              { 30.0f, 50.0f, false }, 4),
      versionBadge (p.updateChecker(), aboutConfig(), p.wrapperName()),
      gpuHost (hostOptions()),
      tankView (p.getParameterTree(), p.getActivity(), p.getKickControl(), p.getDeviceAndView().device,
                p.getDeviceAndView().view, std::move (links)),
      controlStrip (p.getParameterTree())
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    setUpHeader();

    // Read before the header is refreshed: a change that arrives in between still differs from
    // this count, and the next tick picks it up.
    lastChangeCount = processor.getWorkspace().changeCount.load();
    refreshHeader();

    setWantsKeyboardFocus (true);
    addAndMakeVisible (tankView);
    addAndMakeVisible (controlStrip);
    addAndMakeVisible (header);

    setUpButtons();

    // Every menu of the editor draws with the header's look.
    auto& look = header.menuLook();
    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff1c1c2a));
    look.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    look.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffa8a8b8));
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, palette::accent.withAlpha (0.35f));
    look.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);

    addChildComponent (versionBadge);
    processor.checkForUpdatesDaily();
    // Set before the constrainer is installed. It captures this editor, so the destructor clears
    // it again.
    aspect.overrideCheck = [this] { return isFullScreen(); };

    for (auto* button : { &loopButton, &playButton })
    {
        button->setColour (juce::TextButton::buttonColourId, palette::control.withAlpha (0.85f));
        button->setColour (juce::TextButton::buttonOnColourId, palette::accent.withAlpha (0.35f));
        button->setColour (juce::TextButton::textColourOffId, palette::textDim);
        button->setColour (juce::TextButton::textColourOnId, palette::textBright);
        button->setColour (juce::ComboBox::outlineColourId, palette::separator);
        addChildComponent (*button);
    }
    loopButton.onClick = [this] { showLoopMenu(); };
    playButton.onClick = [this] { togglePlay(); };
    loopButton.setTooltip ("A guitar loop in place of the input");
    // The loop controls need both the standalone program and at least one loop file; otherwise
    // they stay hidden, and tick() then skips the play button's state.
    const bool loops = standalone && ! processor.getLoopFiles().isEmpty();
    loopButton.setVisible (loops);
    playButton.setVisible (loops);

    // This is 1000 / 600, the logical size. Both limits below have the same ratio (600 / 360 and
    // 2400 / 1440), so the ratio and the limits never contradict each other.
    aspect.setFixedAspectRatio (1.6666666666666667);
    aspect.setSizeLimits (600, 360, 2400, 1440);
    setConstrainer (&aspect);
    setResizable (true, true);
    // Runs resized() and so layOut(), which gives the tank view the bounds that setOpeningSize()
    // reads further down.
    setSize (logicalWidth, logicalHeight);

    setUpHooks();
    processor.kickToView (0.0);
    // The remainder brings a stored view of 3 or more back into 0 to 2, so 4 becomes 1. The look
    // has to be settled before adoptKeptFrame() compares the kept picture with it.
    tankView.setLook (processor.getDeviceAndView().view % 3, false);
    syncLookPicker();
    tankView.setOpeningSize (tankView.getWidth(), tankView.getHeight());
    adoptKeptFrame();

    tankView.onFrameWanted = [this] { onFrameWanted(); };
    // Comes last, when the hooks, the look, the opening size and a possible kept picture are all
    // in place.
    startGl();
}

void VerdellEditor::setUpHeader()
{
    auto& mark = header.mark();
    mark.setTitle ("Verdell");
    const auto product = mark.productMetrics().width;
    const auto maker = mark.makerMetrics().width;
    // The limit is at least 1.6 and grows when the maker's text is much wider than the product's:
    // widths 200 and 100 give 2.0, 150 and 100 stay at 1.6. A product width of zero skips the
    // division. The header is laid out again afterwards to use the new limit.
    mark.setScaleLimit (std::max (1.6f, product > 0.0f ? maker / product : 0.0f));
    header.resized();

    auto& slot = header.presetSlot();
    slot.onOpen = [this] (juce::Component& anchor) { showPresetMenuAt (anchor); };
    slot.onPick = [this] (const brisquel::appkit::presetmenu::Pick& pick) {
        ui::applyPick (processor.getWorkspace(), pick, header.presetSlot().state().user,
                       ui::dialogHooks (*this, [this] (const juce::String& name) { saveAs (name, {}); },
                                        [this] { refreshHeader(); }));
    };

    // The callbacks below hold this reference for the editor's whole life. That works because the
    // history belongs to the processor, which outlives its editor.
    auto& history = processor.getWorkspace().history;
    auto& cell = header.compareCell();
    cell.onSelect = [this, &history] (int i) { applyRegisterCommand ([&history, i] { history.select (i); }); };
    cell.onCopy = [this, &history] (int from, int to) {
        applyRegisterCommand ([&history, from, to] { history.copyRegister (from, to); });
    };
    cell.onUndo = [this, &history] { applyRegisterCommand ([&history] { history.undo(); }); };
    cell.onRedo = [this, &history] { applyRegisterCommand ([&history] { history.redo(); }); };
    cell.onRegisterMenu = [this] (int i) { showRegisterMenu (i); };

    // Two kinds of gesture: the first hook reports both begin and end, the second only a name, so
    // it opens a gesture with no matching end call. The tank view's two callbacks follow the same
    // split.
    controlStrip.setGestureHooks ([this] (bool begin, const juce::String& name) { setGesture (begin, name); },
                                  [this] (const juce::String& name) { processor.getWorkspace().beginGesture (name); });
    tankView.onGesture = [this] (bool begin, const juce::String& name) { setGesture (begin, name); };
    tankView.onWheelGesture = [this] (const juce::String& name) { processor.getWorkspace().beginGesture (name); };
}

void VerdellEditor::setUpButtons()
{
    setupButton.setIconColour (iconIdle);
    setupButton.setTooltip ("Setup: the live tank on this machine");
    setupButton.onClick = [this] { showSetup(); };

    const auto& theme = header.theme();
    versionStamp.onClick = [this] (int, int) { versionBadge.showAbout (this, 0); };
    versionStamp.setTypeface (theme.typeface, 0.06f);
    versionStamp.setColours (theme.textDim, theme.text, theme.accentAlt);
    // The slot is the rounded text width plus 15, and 13 more when a newer release is shown: a 40
    // pixel text takes 55 or 68.
    header.setSlot (0, &versionStamp,
                    juce::roundToInt (versionStamp.textWidth (versionStamp.label())) + 15
                        + (versionStamp.showsNewerRelease() ? 13 : 0));

    loadBadge.onClick = [this] { showLoadReport(); };

    if (standalone)
    {
        // The inputs are started before the button's label is asked for. The button also joins
        // loadRun before slotWidth() is read below, so the slot is sized with it in place.
        startInputs();
        inputButton.colours = { theme.textDim, theme.text };
        inputButton.label = inputButtonLabel();
        inputButton.onClick = [this] {
            juce::PopupMenu menu = brisquel::appkit::standalone_inputs_held::StandaloneInputs::inputMenu (&header.menuLook());
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&inputButton));
        };
        inputButton.setTooltip ("The interface's input that plays: one on both sides, two summed, or a stereo pair");
        loadRun.setInput (&inputButton);
    }
    header.setSlot (1, &loadRun, loadRun.slotWidth());

    if (standalone)
    {
        // Copied into each lambda, because the callbacks run long after this function has
        // returned.
        const auto hover = theme.text;
        for (auto* button : { &fullScreenButton, &leaveFullScreenButton })
        {
            button->setIconColour (iconIdle);
            button->onStateChange = [button, hover] {
                button->setIconColour (button->isOver() || button->isDown() ? hover : iconIdle);
            };
        }
        fullScreenButton.onClick = [this] { setFullScreen (true); };
        leaveFullScreenButton.onClick = [this] { setFullScreen (false); };
        fullScreenButton.setTooltip ("Full screen");
        leaveFullScreenButton.setTooltip ("Leave full screen (Esc)");
        // Slot 2 is shared by the two full screen buttons; updateFullScreenLayout() swaps them.
        // Outside the standalone program nothing is put there.
        header.setSlot (2, &fullScreenButton, 30);
    }
    header.setSlot (3, &setupButton, 30);
}

void VerdellEditor::setUpHooks()
{
    gpuHost.onFallback = [this] (const juce::String& reason) { onFallback (reason); };
    // The GPU host and timerCallback() both lead to the same tick(), so the editor's periodic work
    // is the same whichever one drives it.
    gpuHost.onTick = [this] { tick(); };
    tankView.onLiveOff = [this] (const juce::String& reason) { onLiveOff (reason); };
    tankView.onKickHandOver = [this] (double pressTime) { processor.kickToTimer (pressTime); };

    auto& pad = controlStrip.getKickPad();
    // A pull on the pad goes through the tank view in three steps: arm on press, follow the drag,
    // then release with the final value and whether it was just a click.
    pad.onPress = [this] { tankView.armKick(); };
    pad.onDrag = [this] (float pull) { tankView.pullKick (pull); };
    pad.onRelease = [this] (float value, bool wasClick) { tankView.releaseKickPull (value, wasClick); };

    auto& picker = controlStrip.getLookPicker();
    picker.onModel = [this] (int model) { chooseModel (model); };
    picker.onLook = [this] (int look) { chooseLook (look); };
}

void VerdellEditor::adoptKeptFrame()
{
    // The exchange empties the processor's slot, so a picture is offered to one opening at most,
    // even when it is dropped here.
    auto frame = std::exchange (processor.getKeptFrame(), KeptFrame {});
    const bool valid = frame.isValid();
    // The picture must show the model and look now in effect, and the GPU guard must allow a
    // start; otherwise a still of the wrong tank would appear, or one that no live view would
    // replace.
    const bool fits = valid && frame.model == tankView.effectiveModel() && frame.look == tankView.effectiveLook()
                   && gpuHost.getGuard().shouldStart();
    if (fits)
        tankView.adoptKeptFrame (std::move (frame));
    // Uses the flags worked out earlier, since `frame` may have been moved from by now.
    if (valid && diagEnabled())
        diagLog (fits ? "kept frame: shown at the opening" : "kept frame: dropped (another look, or no GL)");
}

VerdellEditor::~VerdellEditor()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    // The timer stops first, so no timer tick can run on a half-closed editor.
    stopTimer();
    // The read-back runs on the GL thread while the context closes inside detach.
    tankView.requestKeptFrame();
    gpuHost.detach();
    // The picture can be collected only after detach, when the read-back has had its chance. If
    // that gave no valid frame, the view's returnKeptFrame() supplies what the processor keeps for
    // the next opening.
    auto frame = tankView.takeKeptFrame();
    processor.getKeptFrame() = frame.isValid() ? std::move (frame) : tankView.returnKeptFrame();
    aspect.overrideCheck = nullptr;
    // The base class holds a plain pointer to `aspect`, a member that is destroyed before the
    // base; clearing it here avoids a dangling pointer.
    setConstrainer (nullptr);
}

//==============================================================================
void VerdellEditor::setGesture (bool begin, const juce::String& name)
{
    auto& workspace = processor.getWorkspace();
    if (begin)
        workspace.beginControlGesture (name);
    else
        workspace.endControlGesture();
}

void VerdellEditor::syncLookPicker()
{
    const auto choice = processor.getDeviceAndView();
    // The processor's choice wins over what the tank shows, and a negative device or view means
    // there is nothing to follow. As tick() calls this, a choice changed elsewhere reaches the
    // tank at the next tick. The picker is then set from the effective values, which are what is
    // really shown.
    if (choice.device >= 0 && choice.view >= 0
        && (choice.device != tankView.effectiveModel() || choice.view != tankView.effectiveLook()))
        tankView.setModelAndLook (choice.device, choice.view, true);
    controlStrip.getLookPicker().setState (tankView.effectiveModel(), tankView.effectiveLook(), ui::LookPicker::allModels);
}

void VerdellEditor::chooseModel (int model)
{
    if (model == tankView.effectiveModel())
        return;
    tankView.switchModel (model);
    // Stores what the tank view reports after the switch, not the requested number. It must come
    // before syncLookPicker(), which would otherwise find the old choice in the processor and
    // switch the tank back. chooseLook() keeps the same order.
    processor.setDeviceAndView (tankView.effectiveModel(), tankView.effectiveLook());
    writeViewSettings();
    syncLookPicker();
}

void VerdellEditor::chooseLook (int look)
{
    tankView.setLook (look, true);
    processor.setDeviceAndView (tankView.effectiveModel(), tankView.effectiveLook());
    writeViewSettings();
    syncLookPicker();
}

void VerdellEditor::writeViewSettings()
{
    const auto file = viewSettingsFile();
    file.getParentDirectory().createDirectory();
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // A negative delay turns off automatic saving, so both values go to disk in the one explicit
    // save below. Opening the file has already loaded its other keys, and they are written back
    // with these.
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile settings (file, options);
    settings.setValue ("device", tankView.effectiveModel() == 0 ? "MK-I" : "MK-II");
    static constexpr const char* looks[] = { "A", "B", "C" };
    // The clamp keeps the index inside the three names. Above, model 0 is stored as "MK-I" and
    // every other number as "MK-II".
    settings.setValue ("view", looks[std::clamp (tankView.effectiveLook(), 0, 2)]);
    if (! settings.save() && diagEnabled())
        diagLog ("View.settings: not saved at " + file.getFullPathName());
}

//==============================================================================
void VerdellEditor::resized()
{
    layOut();
}

void VerdellEditor::layOut()
{
    const int w = getWidth(), h = getHeight();
    // `a` is the width of the picture, `c` the tank's height and `d` the left margin. A 1000 by
    // 600 window gives 1000, 500 and 0, leaving 100 for the strip. Full screen at 1920 by 1080
    // gives 1800, 900 and 60: the picture keeps its 5:3 shape between two 60 pixel margins. On a
    // screen narrower than 5:3 the width is the limit, and the space left over is at the bottom.
    const int a = isFullScreen() ? std::min ((int) (h * 1000.0 / 600), w) : w;
    const int c = juce::roundToInt (a * 0.5);
    const int d = (w - a) / 2;
    tankView.setBounds (d, 0, a, c);
    // The strip keeps its logical 1000 by 100 size at every window size; only the transform below
    // changes, so its own layout stays fixed.
    controlStrip.setBounds (0, 0, logicalWidth, stripHeight);
    // Reserves 18 window pixels, converted to the strip's logical units: 18 at a width of 1000, 10
    // at 1800, 30 at 600. The lower bound of 1 avoids dividing by zero before the editor has a
    // size.
    controlStrip.setReservedRight ((int) std::ceil (18000.0 / std::max (a, 1)));
    // Scales first and moves second, so the offset is in window pixels. At 1920 by 1080 the strip
    // is drawn 180 high from y = 900, right down to the edge.
    controlStrip.setTransform (juce::AffineTransform::scale ((float) a / 1000.0f).translated ((float) d, (float) c));
    header.setBounds (0, 0, w, 50);
    // Placed from the tank's lower right corner: the play button ends 12 pixels from the right and
    // 8 above the bottom, and the loop button sits 6 pixels to its left.
    playButton.setBounds (a + d - 76, c - 32, 64, 24);
    loopButton.setBounds (a + d - 210, c - 32, 128, 24);
}

void VerdellEditor::updateFullScreenLayout()
{
    const bool now = isFullScreen();
    if (now == fullScreenShown)
        return;
    // Updated before the layout and repaint, since paint() uses this flag to decide whether the
    // margins need filling.
    fullScreenShown = now;
    if (standalone)
        header.setSlot (2, now ? static_cast<juce::Component*> (&leaveFullScreenButton) : &fullScreenButton, 30);
    header.resized();
    layOut();
    repaint();
}

void VerdellEditor::paint (juce::Graphics& g)
{
    const bool still = tankView.isShowingStill();
    if (diagEnabled())
    {
        // Logs paints 1 to 5 and then every hundredth, so a long session does not flood the log.
        const int count = ++paintCount;
        if (count <= 5 || count % 100 == 0)
            diagLog ("editor paint #" + juce::String (count) + " still " + juce::String (still ? 1 : 0) + ", clip "
                     + g.getClipBounds().toString() + ", drawing " + juce::String (isGlDrawing() ? 1 : 0) + ", frames "
                     + juce::String (gpuHost.renderedFrames()));
    }
    // While a still is showing, the whole page gets the background colour, in full screen or not.
    if (still)
    {
        g.fillAll (palette::editorBackground);
        return;
    }
    if (! fullScreenShown)
        return; // the GL view covers the page
    juce::RectangleList<int> outside (getLocalBounds());
    // getBoundsInParent() includes the strip's transform. Plain getBounds() would give the
    // untransformed 1000 by 100 area at the top left and leave the wrong region unpainted.
    const auto strip = controlStrip.getBoundsInParent();
    for (const auto& area : { tankView.getBounds(), strip })
        if (! area.isEmpty())
            outside.subtract (area);
    g.setColour (palette::editorBackground);
    g.fillRectList (outside);
}

//==============================================================================
void VerdellEditor::timerCallback()
{
    tick();
}

void VerdellEditor::tick()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
    tankView.tick (-1.0f);
    controlStrip.refresh();

    auto& workspace = processor.getWorkspace();
    const int changes = workspace.changeCount.load();
    // The modified state is compared as well as the count, so a change in either refreshes the
    // header.
    if (changes != lastChangeCount || workspace.isModified() != lastModified)
    {
        lastChangeCount = changes;
        refreshHeader();
    }
    controlStrip.getKickPad().setLevel (tankView.kickLevel());
    syncLookPicker();
    updateStats();

    // A start that was put off is tried again here on each tick, as soon as the texture status is
    // something other than 1.
    if (glStartPending && tankView.textureStatus() != 1)
        startGl();

    runSwitchCheck();

    if (playButton.isVisible())
        setPlayButtonState();

    // The short circuit means ticks are counted only while diagnostics are on; a line is written
    // at every 60th of them.
    if (diagEnabled() && ++diagTick % 60 == 0)
        writeTickLine();
}

void VerdellEditor::runSwitchCheck()
{
    if (! diagEnabled() || switchCheckMs() <= 0 || switchChecks >= 2)
        return;
    // The time must pass in one unbroken live stretch: any tick in another stage drops the start
    // time, and the wait begins again from zero.
    if (tankView.getStage() != view::TankView::Stage::live)
    {
        switchCheckStart = -1.0;
        return;
    }
    const double now = juce::Time::getMillisecondCounterHiRes();
    // -1 marks that no stretch is being timed, so the first live tick becomes its start.
    if (switchCheckStart < 0.0)
        switchCheckStart = now;
    // With a setting of 2000, a view live since 10.0 s switches at the first tick from 12.0 s on,
    // and once more after another 2 s of live view. Two switches between models 0 and 1 end on the
    // model it began with, which matters because chooseModel() also saves the choice.
    if (now - switchCheckStart >= switchCheckMs())
    {
        ++switchChecks;
        switchCheckStart = -1.0;
        chooseModel (tankView.effectiveModel() == 0 ? 1 : 0);
    }
}

void VerdellEditor::writeTickLine()
{
    // The count was raised before this call, so an editor's first line reads "tick 60". The bounds
    // are in screen coordinates while the editor is showing, and relative to its parent otherwise.
    diagLog ("tick " + juce::String (diagTick) + ": drawing " + juce::String (isGlDrawing() ? 1 : 0) + ", on screen "
             + juce::String (gpuHost.isHostShowing() ? 1 : 0) + ", host frames " + juce::String (gpuHost.renderedFrames())
             + ", scene frames " + juce::String (tankView.framesDrawn()) + ", showing still "
             + juce::String (tankView.isShowingStill() ? 1 : 0) + ", editor "
             + (isShowing() ? getScreenBounds() : getBounds()).toString() + ", visible "
             + juce::String (isShowing() ? 1 : 0));
}
} // namespace verdell
