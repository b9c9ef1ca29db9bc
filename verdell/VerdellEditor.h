#pragma once

#include "appkit/chrome/IconButton.h"
#include "appkit/chrome/PerfBadge.h"
#include "appkit/chrome/ProductHeader.h"
#include "appkit/gl/GpuHost.h"
#include "appkit/standalone/InputChoice.h"
#include "appkit/updates/VersionBadge.h"
#include "appkit/updates/VersionStamp.h"
#include "verdell/VerdellProcessor.h"
#include "verdell/ui/Panel.h"
#include "verdell/view/TankView.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace verdell
{
/** The product's editor: the header with its right-hand slots, the DSP-load badge, the
    version stamp and badge, the GL host with the live tank view, the 2D control strip and,
    in the standalone application, the loop buttons. It lays out a logical 1000 × 600 page
    that keeps its 5:3 ratio, runs one tick (its own 30 Hz timer, or the GL host's while
    frames are paced), starts and refuses the live picture, and runs the user's commands.
    Its parts live in one source per role: construction, layout and tick; GL start and
    setup menu; header refresh and load run; commands. Message thread only. */
class VerdellEditor final : public juce::AudioProcessorEditor,
                            private juce::Timer
{
public:
    /** The editor's bounds constrainer: 5:3 between 600 × 360 and 2400 × 1440, except that
        bounds pass unchanged while `overrideCheck` answers true (the window is full screen). */
    class Aspect final : public juce::ComponentBoundsConstrainer
    {
    public:
        /** When set and true, the proposed bounds stay as they are. */
        std::function<bool()> overrideCheck;

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
    };

    /** The standalone application's input choice: a label and a small arrow; a click opens
        the input menu. */
    class InputButton final : public juce::Component,
                              public juce::SettableTooltipClient
    {
    public:
        juce::String label;                       ///< the text shown
        std::function<void()> onClick;            ///< called by a click
        std::array<juce::Colour, 2> colours {};   ///< normal, and while the mouse is over it

        void paint (juce::Graphics& g) override;
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
    };

    /** The header slot that holds the load badge and, in the standalone application, the
        input button to its left. */
    class LoadRun final : public juce::Component
    {
    public:
        /** Holds `badge` (not owned) as a visible child. */
        explicit LoadRun (brisquel::appkit::PerfBadge& badge);
        /** Takes the input button (not owned) and adds it as a visible child. */
        void setInput (InputButton* button);
        /** The input button, or null. */
        [[nodiscard]] InputButton* getInput() const noexcept { return input; }
        /** The slot's width: the badge's, and the input button's with its gap when there is one. */
        [[nodiscard]] int slotWidth() const;
        void resized() override;

    private:
        brisquel::appkit::PerfBadge* badge;
        InputButton* input = nullptr;
    };

    /** Builds every part on `processor`, which outlives the editor; `links` reaches the tank
        view (its clock, GL status and room: tests hand in fakes). */
    explicit VerdellEditor (VerdellProcessor& processor, view::TankView::Links links = {});
    /** Stops the ticks, lets the tank view read back its last picture while the GL host
        detaches, and leaves that picture in the processor's slot. */
    ~VerdellEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** One editor tick, as the 30 Hz timer or the GL host's paced timer runs it. */
    void tick();
    /** Whether the editor's own 30 Hz timer runs the tick (not the GL host's). */
    [[nodiscard]] bool isOwnTimerRunning() const noexcept { return isTimerRunning(); }

    /** Brings the tank view and the look picker in line with the processor's model and look. */
    void syncLookPicker();
    /** Switches the tank model, stores the choice and writes it to "View.settings". */
    void chooseModel (int model);
    /** Switches the look, stores the choice and writes it to "View.settings". */
    void chooseLook (int look);
    /** Follows the window's full-screen state and lays out again when it changed. */
    void updateFullScreenLayout();

    // GL start and setup menu.
    /** Starts, restarts or refuses the live picture, then picks the tick's timer. */
    void startGl();
    /** Whether a GL start waits for the tank view's textures. */
    [[nodiscard]] bool isGlStartPending() const noexcept { return glStartPending; }
    /** Whether the GL host is attached and neither it nor its context has failed. */
    [[nodiscard]] bool isGlDrawing();
    /** The setup menu as `showSetup` opens it. */
    [[nodiscard]] juce::PopupMenu setupMenu();
    /** Opens the setup menu at the setup button. */
    void showSetup();
    /** Acts on a setup menu choice. */
    void setupMenuChosen (int id);
    /** Creates the process's input picker when the standalone holder has none yet. */
    void startInputs();

    // Header refresh, stats and the load report.
    /** Hands the compare cell and the preset slot their state. */
    void refreshHeader();
    /** The preset state the header and the preset menu show. */
    [[nodiscard]] brisquel::appkit::presetmenu::State presetMenuState() const;
    /** The periodic update of the load badge, the full-screen layout and the input label. */
    void updateStats();
    /** The input button's text: "IN n", "IN a, IN b", "IN a + IN b", or "IN –". */
    [[nodiscard]] static juce::String inputButtonLabel();
    /** The input button's text for a choice of inputs. */
    [[nodiscard]] static juce::String inputLabelFor (const brisquel::appkit::standalone_inputs_held::Choice& choice);
    /** The input button's width for its label. */
    [[nodiscard]] static int inputButtonWidth (const InputButton& button);
    /** The load badge's width. */
    [[nodiscard]] static int loadBadgeWidth();
    /** Opens the load report in a call-out box at the badge. */
    void showLoadReport();

    // Commands.
    /** The preset menu, anchored at `anchor`. */
    void showPresetMenuAt (juce::Component& anchor);
    /** The save-as dialog. */
    void savePresetAs();
    /** Saves under `name`; `confirmed` names an existing preset the user agreed to replace. */
    void saveAs (const juce::String& name, const juce::String& confirmed);
    /** A warning box over the editor. */
    void showProblem (const juce::String& title, const juce::String& message);
    /** The warning box of a preset that did not load. */
    void presetLoadFailed (const juce::String& name);
    /** The menu of register `index`: copy it to each other register. */
    [[nodiscard]] juce::PopupMenu registerMenu (int index) const;
    /** Opens the menu of register `index` at its button. */
    void showRegisterMenu (int index);
    /** Acts on a register menu choice for register `index`. */
    void registerMenuChosen (int index, int id);
    /** The loop menu as `showLoopMenu` opens it. */
    [[nodiscard]] juce::PopupMenu loopMenu() const;
    /** Opens the loop menu at the Loop button. */
    void showLoopMenu();
    /** Acts on a loop menu choice. */
    void loopMenuChosen (int id);
    /** Play or Stop. */
    void togglePlay();
    /** Whether the enclosing window is full screen (the standalone application only). */
    [[nodiscard]] bool isFullScreen() const;
    /** Puts the enclosing window into or out of full screen (the standalone application only). */
    void setFullScreen (bool on);

    /** "VERDELL_SWITCH_CHECK"'s text (null when unset) as milliseconds, clamped to 0..10000. */
    [[nodiscard]] static int switchCheckFrom (const char* text) noexcept;

    /** The header. */
    [[nodiscard]] brisquel::appkit::chrome::ProductHeader& getHeader() noexcept { return header; }
    /** The tank view. */
    [[nodiscard]] view::TankView& getTankView() noexcept { return tankView; }
    /** The control strip. */
    [[nodiscard]] ui::Panel& getControlStrip() noexcept { return controlStrip; }
    /** The GL host. */
    [[nodiscard]] brisquel::appkit::GpuHost& getGpuHost() noexcept { return gpuHost; }
    /** The load badge. */
    [[nodiscard]] brisquel::appkit::PerfBadge& getLoadBadge() noexcept { return loadBadge; }
    /** The load run. */
    [[nodiscard]] LoadRun& getLoadRun() noexcept { return loadRun; }
    /** The input button (a child only in the standalone application). */
    [[nodiscard]] InputButton& getInputButton() noexcept { return inputButton; }
    /** The setup button. */
    [[nodiscard]] brisquel::appkit::IconButton& getSetupButton() noexcept { return setupButton; }
    /** The full-screen button. */
    [[nodiscard]] brisquel::appkit::IconButton& getFullScreenButton() noexcept { return fullScreenButton; }
    /** The Loop button. */
    [[nodiscard]] juce::TextButton& getLoopButton() noexcept { return loopButton; }
    /** The Play button. */
    [[nodiscard]] juce::TextButton& getPlayButton() noexcept { return playButton; }
    /** The bounds constrainer. */
    [[nodiscard]] Aspect& getAspect() noexcept { return aspect; }
    /** Whether this editor runs in the standalone application. */
    [[nodiscard]] bool isStandalone() const noexcept { return standalone; }

private:
    void timerCallback() override;

    // Construction, layout and tick.
    void setUpHeader();
    void setUpButtons();
    void setUpHooks();
    void adoptKeptFrame();
    void layOut();
    void writeViewSettings();
    void runSwitchCheck();
    void writeTickLine();
    void setGesture (bool begin, const juce::String& name);

    // GL.
    void chooseTimer();
    void onFallback (const juce::String& reason);
    void onLiveOff (const juce::String& reason);
    void onFrameWanted();

    // Commands.
    void applyRegisterCommand (const std::function<void()>& command);
    void setPlayButtonState();

    VerdellProcessor& processor;
    const bool standalone;

    brisquel::appkit::IconButton setupButton { brisquel::appkit::IconButton::Kind::setup };
    brisquel::appkit::IconButton fullScreenButton { brisquel::appkit::IconButton::Kind::enterFullScreen };
    brisquel::appkit::IconButton leaveFullScreenButton { brisquel::appkit::IconButton::Kind::leaveFullScreen };
    brisquel::appkit::VersionStamp versionStamp;
    brisquel::appkit::PerfBadge loadBadge;
    InputButton inputButton;
    LoadRun loadRun;
    brisquel::appkit::chrome::ProductHeader header;
    brisquel::appkit::VersionBadge versionBadge;
    brisquel::appkit::GpuHost gpuHost;
    view::TankView tankView;
    ui::Panel controlStrip;
    juce::TextButton loopButton { "Loop" };
    juce::TextButton playButton { "Play" };
    Aspect aspect;

    int lastChangeCount = 0;
    bool lastModified = false;
    bool glStartPending = false;
    bool fullScreenShown = false;
    int diagTick = 0;
    int switchChecks = 0;
    double switchCheckStart = -1.0;
    int statsTick = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerdellEditor)
};
} // namespace verdell
