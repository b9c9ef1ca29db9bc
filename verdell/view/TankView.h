#pragma once

#include "appkit/gl/GpuScene.h"
#include "verdell/VerdellProcessor.h"
#include "verdell/view/ControlPose.h"
#include "verdell/view/FrameState.h"
#include "verdell/view/KeptFrameRules.h"
#include "verdell/view/KickPlunger.h"
#include "verdell/view/ProbeReader.h"
#include "verdell/view/RigPose.h"
#include "verdell/view/SpringMotion.h"
#include "verdell/view/TankCamera.h"
#include "verdell/view/TankGlSide.h"
#include "verdell/view/TankRoomLink.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace verdell::view
{
/** The editor's picture of the spring tank. On the message thread it paints the splash,
    a still or a kept frame and runs the fades between them and the live picture; on the
    GL thread it is the scene the GL host draws. Its parts live in one source file per
    role: stages, pictures, kept frame, controls, motion, frame state and the GL side. */
class TankView final : public juce::Component,
                       public brisquel::appkit::GpuScene
{
public:
    /** What the view shows: nothing yet, the splash rising, fully covered, fading out, live. */
    enum class Stage
    {
        unpainted = 0,
        rising = 1,
        covered = 2,
        fading = 3,
        live = 4
    };

    /** The name and value of the control under the pointer, in a small box beside it. */
    class Readout final : public juce::Component
    {
    public:
        Readout();
        /** Sets the text shown. */
        void setText (const juce::String& newText);
        /** The text shown. */
        [[nodiscard]] const juce::String& getText() const noexcept { return text; }
        /** The font the text is drawn and measured in. */
        [[nodiscard]] static juce::Font font();
        void paint (juce::Graphics&) override;

    private:
        juce::String text;
    };

    /** What the view reads the time and the GL side's state from; the program's own when
        left empty. Tests hand in a fake clock and a fake GL status. */
    struct Links
    {
        std::function<double()> clock;          ///< the wall clock in seconds
        TankGlStatus* gl = nullptr;             ///< the GL side's state; outlives the view
        std::unique_ptr<TankRoomLink> room;     ///< the room; the shared one when null
        std::function<float()> displayScale;    ///< physical pixels per logical pixel
    };

    /** `model` is 0 or 1 (non-zero counts as 1), `look` is clamped to 0..2. */
    TankView (juce::AudioProcessorValueTreeState& params, VerdellProcessor::Activity& activity,
              VerdellProcessor::KickControl& kick, int model, int look);
    /** The same with the clock, GL status and room given. */
    TankView (juce::AudioProcessorValueTreeState& params, VerdellProcessor::Activity& activity,
              VerdellProcessor::KickControl& kick, int model, int look, Links links);
    ~TankView() override;

    /** The banner text as reason, when the room's textures failed to decode. */
    std::function<void (const juce::String& reason)> onLiveOff;
    /** The view goes while the kick is held: the press time on the tick clock. */
    std::function<void (double pressTime)> onKickHandOver;
    /** A gesture on a 3D control begins (true, the parameter's name) or ends (false, empty). */
    std::function<void (bool begin, const juce::String& name)> onGesture;
    /** A wheel step on a 3D control begins. */
    std::function<void (const juce::String& name)> onWheelGesture;
    /** Every vertical blank while a splash fade runs. */
    std::function<void()> onFrameWanted;

    /** Switches the tank model (0 or 1) with the splash rising over the view. */
    void switchModel (int model);
    /** Sets the look (clamped to 0..2), blending the camera when `animate` and live. */
    void setLook (int look, bool animate);
    /** Model and look at once, published once. */
    void setModelAndLook (int model, int look, bool animate);
    /** Straight to live; later model switches show no splash. */
    void skipSplash();
    /** Shows the "Live tank off" banner with `reason`; the still takes the live picture's place. */
    void setLiveOff (const juce::String& reason);
    /** Clears the banner, unless the room's textures failed. */
    void clearLiveOff();

    /** 0 textures ready, 1 decoding, 2 failed. */
    [[nodiscard]] int textureStatus();
    /** GL can draw and no texture failure was noticed. */
    [[nodiscard]] bool isGlLive() const;
    /** Room data attached, GL live and its first frames drawn. */
    [[nodiscard]] bool isLiveReady() const;
    /** The still (or the dark fill) shows in place of the live picture. */
    [[nodiscard]] bool isShowingStill() const;
    /** The current stage. */
    [[nodiscard]] Stage getStage() const noexcept { return stage; }
    /** The pending model when one is, else the current one. */
    [[nodiscard]] int effectiveModel() const noexcept { return pendingModel >= 0 ? pendingModel : model; }
    /** The pending look when one is, else the current one. */
    [[nodiscard]] int effectiveLook() const noexcept { return pendingLook >= 0 ? pendingLook : look; }
    /** The banner's reason, empty when no banner shows. */
    [[nodiscard]] const juce::String& getLiveOffReason() const noexcept { return liveOffReason; }
    /** Whether the still shows because no live frame came in time. */
    [[nodiscard]] bool isStillInPlace() const noexcept { return stillFlag; }
    /** Whether the adopted kept frame covers the view. */
    [[nodiscard]] bool isKeptFrameShown() const noexcept { return keptFrameShown; }
    /** The current splash overlay's alpha, 0..1. */
    [[nodiscard]] double splashAlpha() const;
    /** The still for the current model and look (may be null). */
    [[nodiscard]] const juce::Image& getStill() const noexcept { return still; }
    /** Frames the GL side has drawn, for the editor's diagnostics. */
    [[nodiscard]] int framesDrawn() const { return gl.framesDrawn(); }
    /** The tick clock: the sum of the tick steps, seconds. */
    [[nodiscard]] double getTickClock() const noexcept { return tickClock; }

    /** Takes `frame` for the first paint, before it only and only when valid. */
    void adoptKeptFrame (KeptFrame frame);
    /** Arms a capture of the live picture when it shows this model and look at rest. */
    void requestKeptFrame();
    /** Whether a capture is armed. */
    [[nodiscard]] bool isCaptureArmed() const noexcept { return captureArmed.load(); }
    /** The picture read back at context closing, converted; empty when there is none. */
    [[nodiscard]] KeptFrame takeKeptFrame();
    /** The adopted kept frame while no live picture replaced it; else empty. */
    [[nodiscard]] KeptFrame returnKeptFrame();
    /** The view's size right after the editor's first layout: captures only at that size. */
    void setOpeningSize (int width, int height) noexcept { openingWidth = width; openingHeight = height; }

    /** The Kick pad is pressed: the plunger is armed. */
    void armKick();
    /** The Kick pad is held at `amount` (0..1) of the plunger's travel. */
    void pullKick (float amount);
    /** The Kick pad is let go at `amount`; a `click` strikes at once. */
    void releaseKickPull (float amount, bool click);
    /** The level for the Kick pad's ring, 0..1. */
    [[nodiscard]] float kickLevel() const noexcept { return plunger.level (pose); }
    /** Strikes now at `strength` (the editor's click). */
    void strikeKick (float strength);
    /** Lets a pulled plunger return without a strike. */
    void releaseKick();
    /** The controls' animated pose. */
    [[nodiscard]] const PoseState& getPose() const noexcept { return pose; }
    /** Whether the last tick moved the pose. */
    [[nodiscard]] bool isPoseMoving() const noexcept { return poseMoving; }
    /** Strikes counted for the tank's shake. */
    [[nodiscard]] int strikeCount() const noexcept { return plunger.strikes(); }
    /** The tank's shake in its own x and z, for a strike `age` seconds old of `strength`. */
    [[nodiscard]] static std::pair<float, float> shakeOffsets (float age, float strength) noexcept
    {
        return KickPlunger::shakeOffsets (age, strength);
    }

    /** The readout of the control under the pointer. */
    [[nodiscard]] const Readout& getReadout() const noexcept { return readout; }
    /** The control under the pointer, or −1. */
    [[nodiscard]] int hoveredControl() const noexcept { return hovered; }
    /** The control pressed with the mouse, or −1. */
    [[nodiscard]] int pressedControl() const noexcept { return pressed; }
    /** The control at `point` of the view, or −1 (−1 too while no room data is attached). */
    [[nodiscard]] int pickControl (juce::Point<float> point) const;
    /** The hover outline of control `id` in world space: empty without room data or when the
        control's part is not in the rig. */
    [[nodiscard]] std::vector<lumivex::Vec3> controlOutline (int id) const;
    /** The pose value rig control `rigControl` of the current model stands at. */
    [[nodiscard]] float poseValueFor (int rigControl) const;
    /** The camera the picture is drawn with: the default view while no room data is attached. */
    [[nodiscard]] lumivex::View currentCamera() const;
    /** The camera picking and the hover outline use, matching the picture on screen. */
    [[nodiscard]] lumivex::View pickCamera() const;

    /** One editor tick; `dt` ≤ 0 measures the step from the clock. */
    void tick (float dt);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void onContextCreated() override;
    void render (const brisquel::appkit::GpuFrame& frame) override;
    void onContextClosing() override;
    [[nodiscard]] bool wantsFrame() override;

    /** The GL side's state: what it drew, whether it holds a renderer (tests, diagnostics). */
    [[nodiscard]] const TankGlSide& getGlSide() const noexcept { return glSide; }
    /** What a test changes on the GL side, before the host attaches. */
    [[nodiscard]] TankGlSide::TestHooks& glTestHooks() noexcept { return glSide.hooks; }

    /** Builds the record of what moves in the next frame and publishes it for the GL side. */
    void publishFrame();
    /** Forgets that the GL side drew its first frames, so the live picture waits for new
        ones; the editor calls it before each GL start. */
    void clearGlReady() { gl.clearReady(); }
    /** Whether the view noticed that the room's textures failed: it shows pictures for good. */
    [[nodiscard]] bool hasTextureFailure() const noexcept { return texturesFailedSeen; }
    /** Forgets that a frame state was published, so the next tick publishes again; the
        editor calls it before each GL start. */
    void clearFramePublished() noexcept { framePublished.store (false); }
    /** Whether a frame state was published since GL last started or the model last changed. */
    [[nodiscard]] bool isFramePublished() const noexcept { return framePublished.load(); }
    /** A copy of the published frame state (tests and the GL side). */
    [[nodiscard]] FrameState publishedFrame();
    /** Bumped by every change the GL side must draw. */
    [[nodiscard]] std::uint64_t generation() const noexcept { return publishedGeneration.load(); }
    /** The GL side tells whether the planet "jupiter" showed in its last full frame; the sky
        refreshes only while it does. Any thread. */
    void setJupiterVisible (bool visible) noexcept { jupiterVisible.store (visible); }
    /** The scene index of the room's planet "jupiter", −1 when it has none or no room is attached. */
    [[nodiscard]] int jupiterPlanet() const noexcept { return jupiterIndex; }
    /** The view clock that turns the planet, seconds. */
    [[nodiscard]] double getViewClock() const noexcept { return viewClock; }
    /** The view clock at the last full publish or sky refresh, seconds. */
    [[nodiscard]] double getLastSkyTime() const noexcept { return lastSkyTime; }
    /** The springs' motion as the last tick left it. */
    [[nodiscard]] const SpringMotion& getSpringMotion() const noexcept { return motion; }
    /** The engine probe the view has armed, or null. */
    [[nodiscard]] const ProbeReader::Probe* armedProbe() const noexcept { return probeReader.armedProbe(); }

    /** Hands `pixels` over as if the GL side had read them back (the GL side and tests). */
    void storeReadBack (ReadBack pixels);

private:
    // Stages.
    [[nodiscard]] double now() const;
    void firstPaint();
    void applyModel (int newModel, bool hold);
    void advanceStage();
    void advanceRising (double t);
    void advanceCovered (double t);
    void advanceFading (double t);
    void startBeat();
    void stopBeat();
    void dropKeptFrame();
    [[nodiscard]] bool liveFramesOfThisModel() const;
    [[nodiscard]] bool stillMustShow() const;
    [[nodiscard]] double fadeLength() const noexcept;

    // Pictures.
    void paintPicture (juce::Graphics& g, double alpha);
    void fadePaint (juce::Graphics& g, double alpha);
    [[nodiscard]] float physicalScale() const;
    void loadStill();

    // Kick, gestures and the controls.
    void releaseHeldKick();
    void cancelInteraction();
    void endGesture();
    void stepControls (float dt);
    void initialisePose (const PoseState& targets);
    void bindControls();
    bool stepCamera (float dt);
    void updateReadout (int id, juce::Point<float> point);
    void paintHoverOutline (juce::Graphics& g);
    void beginGesture (juce::RangedAudioParameter* parameter);
    void setControlValue (int id, float value);
    [[nodiscard]] bool mouseActive() const;
    [[nodiscard]] int pickAt (juce::Point<float> point, int& rigIndex) const;
    [[nodiscard]] juce::RangedAudioParameter* controlParameter (int id) const;
    [[nodiscard]] ControlState readControls() const;
    [[nodiscard]] float controlValue (int id) const;
    void handOverAtDestruction();

    // Spring motion.
    void stepMotion (float dt);
    void stopMotion() noexcept;

    // The GL side (GL thread).
    bool buildRenderer (lumivex::gl::GLuint hostFbo);
    void setGlFailure (const std::string& text);

    // Frame state.
    bool attachRoom();
    void syncFrameState();
    void stepFrameState (float dt);
    void refreshSky();
    void noticeTextureFailure();
    [[nodiscard]] RigInputs rigInputs() const;
    [[nodiscard]] float planetTurn() const noexcept;

    juce::AudioProcessorValueTreeState& params;
    VerdellProcessor::Activity& activity;
    VerdellProcessor::KickControl& kick;
    juce::RangedAudioParameter* kickParameter = nullptr;
    int model = 0;
    int look = 0;

    std::function<double()> clock;
    std::function<float()> displayScale;
    TankGlSide glSide;
    TankGlStatus& gl;
    std::unique_ptr<TankRoomLink> room;
    bool textureRequestHeld = false;

    juce::Image still;

    Stage stage = Stage::unpainted;
    double firstPaintTime = 0.0, riseStart = 0.0, coverStart = -1.0, fadeStart = 0.0;
    bool opaqueSplashPainted = false;
    int pendingModel = -1, pendingLook = -1;
    bool skipSplashes = false;
    bool batch = false;

    juce::Image splashCache;
    int splashBuilds = 0;

    bool stillFlag = false, stillPainted = false;

    juce::String liveOffReason;
    bool liveOff = false;
    bool texturesFailedSeen = false;
    std::string glFailure;        // guarded by lock
    bool glFailureShown = false;
    bool glReadySeen = false;

    KeptFrame adopted;
    bool keptFrameShown = false;
    int openingWidth = 0, openingHeight = 0;
    KeptFrame captureRequest;     // guarded by lock
    KeptFrame captureResult;      // guarded by lock
    ReadBack readBackPixels;      // guarded by lock
    std::atomic<bool> captureArmed { false };

    double lastWallTime = -1.0;
    double tickClock = 0.0;
    double viewClock = 0.0, lastSkyTime = 0.0;

    std::unique_ptr<juce::VBlankAttachment> vblank;
    std::atomic<bool> fadeRunning { false };

    // Controls and their pose.
    std::array<juce::RangedAudioParameter*, controlCount> controlParams {};
    std::array<float, 5> knobSigns { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    PoseState pose;
    bool poseInitialised = false, poseMoving = false;
    KickPlunger plunger;
    std::vector<int> rigToControl;
    std::array<float, controlCount> pickRadius {};
    int boundModel = -1, boundLook = -1;
    const void* boundData = nullptr;

    // The mouse on the controls.
    int hovered = -1, hoveredPainted = -2, pressed = -1, pressedRigIndex = -1;
    bool dragging = false, fine = false, mouseDownIgnored = false;
    float dragStartValue = 0.0f, dragAnchorY = 0.0f;
    juce::Point<float> mouseDownPos;
    juce::RangedAudioParameter* openParam = nullptr;
    Readout readout;

    // The springs' motion, read from the engine's probe.
    SpringMotion motion;
    ProbeReader probeReader;

    // Frame state.
    bool cameraHeld = false, cameraBlending = false, cameraCut = false;
    double blendTime = -1.0;          // seconds into the camera blend while cameraBlending
    lumivex::View cameraSource;       // the blend's source, or the held pose
    int framesAtSwitch = 0;
    FrameState published;                          // guarded by lock
    std::uint64_t publishCounter = 0, skyTickCounter = 0;
    std::atomic<std::uint64_t> publishedGeneration { 0 };
    std::atomic<bool> framePublished { false };
    std::atomic<bool> jupiterVisible { false };    // written by the GL side
    bool lastMovement = false;                     // the pose or the motion moved at the last tick
    bool cameraMoved = false;                      // a camera blend ran or a cut came at this tick
    int jupiterIndex = -1;
    const void* attachedData = nullptr;            // the room data the view last took in
    std::vector<lumivex::Matrix> publishedPoses;   // the poses of the last publish, for picking
    double keptCaptureTime = 0.0;                  // the adopted kept frame's capture time

    mutable std::mutex lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TankView)
};
} // namespace verdell::view
