#pragma once

// A tank view on a fake clock, a fake GL side and a fake room, so the stages run without
// OpenGL and without waiting.

#include "verdell/VerdellProcessor.h"
#include "verdell/view/RoomData.h"
#include "verdell/view/TankView.h"

#include <memory>

namespace verdell::test
{
/** The GL side as a test sets it. */
struct FakeGl final : view::TankGlStatus
{
    bool live = false, glReady = false, atRest = true, texturesFailed = false;
    int drawn = 0, model = -1, look = -1;

    bool hostLive() const override { return live; }
    bool ready() const override { return glReady; }
    void clearReady() override { glReady = false; }
    int framesDrawn() const override { return drawn; }
    int lastDrawnModel() const override { return model; }
    int lastDrawnLook() const override { return look; }
    bool lastDrawnAtRest() const override { return atRest; }
    bool textureFailed() const override { return texturesFailed; }
    void markTextureFailed() override { texturesFailed = true; }

    /** Live frames showing `m` and `l` have been drawn. */
    void drawing (int m, int l)
    {
        live = glReady = true;
        model = m;
        look = l;
        drawn += 3;
    }
};

/** The room as a test sets it; attached from the start. */
struct FakeRoom final : view::TankRoomLink
{
    bool isAttached = true;
    juce::String decodeError = "tex_007.webp does not decode";
    int requests = 0;

    bool attach() override { return isAttached; }
    bool attached() const override { return isAttached; }
    std::shared_ptr<const view::RoomData> roomData; ///< none unless a test sets it

    std::shared_ptr<const view::RoomData> data() const override { return roomData; }
    juce::String loadError() const override { return {}; }
    int requestTextures() override { ++requests; return 1; }
    int textureStatus() const override { return 1; }
    void releaseTextures() override { --requests; }
    juce::String textureError() const override { return decodeError; }
    void drop() override {}
};

/** Counts the change gestures of every parameter of a processor. */
struct GestureCount final : juce::AudioProcessorParameter::Listener
{
    explicit GestureCount (VerdellProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~GestureCount() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    /** Every gesture begun has ended. */
    [[nodiscard]] bool balanced() const { return begins == ends; }

    VerdellProcessor& processor;
    int begins = 0, ends = 0;
};

/** A 200 × 100 tank view of a fresh processor, its clock in `t`. */
struct TankRig
{
    static constexpr int width = 200, height = 100;

    /** With `sharedRoom` the view takes the process-wide room instead of the fake. */
    explicit TankRig (int model = 0, int look = 0, bool sharedRoom = false)
        : processor (std::make_unique<VerdellProcessor>())
    {
        view::TankView::Links links;
        if (! sharedRoom)
        {
            auto fakeRoom = std::make_unique<FakeRoom>();
            room = fakeRoom.get();
            links.room = std::move (fakeRoom);
        }
        links.clock = [this] { return t; };
        links.gl = &gl;
        links.displayScale = [] { return 1.0f; };
        view = std::make_unique<view::TankView> (processor->getParameterTree(), processor->getActivity(),
                                                 processor->getKickControl(), model, look, std::move (links));
        view->setSize (width, height);
    }

    /** Paints the view once, as the framework would. */
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        view->paintEntireComponent (g, false);
        return image;
    }

    /** Moves the clock on by `seconds` and ticks once. */
    void after (double seconds)
    {
        t += seconds;
        view->tick (static_cast<float> (seconds));
    }

    /** Ticks every 1/60 s for `seconds`, painting after each tick. */
    void run (double seconds)
    {
        for (double done = 0.0; done < seconds - 1.0e-9; done += 1.0 / 60.0)
        {
            after (1.0 / 60.0);
            paint();
        }
    }

    /** A valid kept frame of `m` and `l` at the rig's size and scale 1. */
    static KeptFrame keptFrame (int m, int l)
    {
        KeptFrame f;
        f.image = juce::Image (juce::Image::ARGB, width, height, true);
        f.image.clear (f.image.getBounds(), juce::Colours::orange);
        f.model = m;
        f.look = l;
        f.width = width;
        f.height = height;
        f.scale = 1.0f;
        f.captureTime = 12.5;
        return f;
    }

    double t = 1000.0;
    FakeGl gl;
    FakeRoom* room = nullptr; ///< null with the shared room
    std::unique_ptr<VerdellProcessor> processor;
    std::unique_ptr<view::TankView> view;
};
} // namespace verdell::test
