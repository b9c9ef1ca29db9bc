#pragma once

// Shared pieces of the control strip's tests: a processor whose parameter tree the
// controls bind to, a log of the editor hooks and of the parameters' own change gestures,
// and mouse events made by hand.

#include "tests/verdell/ProcessorFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace verdell::test
{
/** Everything that opens or closes a gesture, in order: "hook+ Decay", "hook-",
    "wheel Decay" from the editor hooks, "param+ decay", "param- decay" from the parameters. */
class GestureLog final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog (VerdellProcessor& p) : processor (p)
    {
        for (auto* param : processor.getParameters())
            param->addListener (this);
    }

    ~GestureLog() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener (this);
    }

    /** The editor's undo-grouping hook. */
    [[nodiscard]] std::function<void (bool, const juce::String&)> gestureHook()
    {
        return [this] (bool begin, const juce::String& name) {
            events.push_back (begin ? "hook+ " + name.toStdString() : "hook-" + name.toStdString());
        };
    }

    /** The editor's wheel-gesture hook. */
    [[nodiscard]] std::function<void (const juce::String&)> wheelHook()
    {
        return [this] (const juce::String& name) { events.push_back ("wheel " + name.toStdString()); };
    }

    /** How many events begin with `prefix`. */
    [[nodiscard]] int count (const std::string& prefix) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.rfind (prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    /** Whether every hook and every parameter gesture that began also ended. */
    [[nodiscard]] bool balanced() const
    {
        return count ("hook+") == count ("hook-") && count ("param+") == count ("param-");
    }

    std::vector<std::string> events;

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        const auto* param = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        events.push_back ((starting ? "param+ " : "param- ") + (param != nullptr ? param->paramID.toStdString() : std::string ("?")));
    }

    VerdellProcessor& processor;
};

/** A processor and its tree for the controls to bind to. */
class StripTest : public ::testing::Test
{
protected:
    std::unique_ptr<VerdellProcessor> processor = preparedProcessor();
    juce::AudioProcessorValueTreeState& tree = processor->getParameterTree();

    /** The normalised value of `id`. */
    [[nodiscard]] float value (const char* id) const { return tree.getParameter (id)->getValue(); }

    /** Sets the normalised value of `id` as a host would. */
    void setValue (const char* id, float normalised) { tree.getParameter (id)->setValueNotifyingHost (normalised); }
};

/** A mouse event on `component` at `position`, pressed at `downAt`. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downAt,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                    bool dragged = false, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, downAt, now, clicks, dragged };
}

/** Left button with Shift held. */
inline const juce::ModifierKeys shiftDrag (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

/** A press at `at`. */
inline void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    c.mouseDown (mouseEvent (c, at, at, mods));
}

/** A drag to `to` of a press made at `from`. */
inline void dragTo (juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    c.mouseDrag (mouseEvent (c, to, from, mods, to.getDistanceFrom (from) >= 4.0f));
}

/** The release at `to` of a press made at `from`. */
inline void release (juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
{
    c.mouseUp (mouseEvent (c, to, from, mods, to.getDistanceFrom (from) >= 4.0f));
}

/** A press and a release at `at`. */
inline void click (juce::Component& c, juce::Point<float> at)
{
    press (c, at);
    release (c, at, at);
}

/** One wheel notch (deltaY ±0.1) at `at`. */
inline void wheel (juce::Component& c, juce::Point<float> at, float deltaY, bool reversed = false,
                   juce::ModifierKeys mods = {})
{
    juce::MouseWheelDetails details {};
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    c.mouseWheelMove (mouseEvent (c, at, at, mods), details);
}
} // namespace verdell::test
