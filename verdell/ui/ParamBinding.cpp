/*
 * Passes one control's edits to its parameter and keeps nested gestures from reaching the host
 * more than once. The shared state is a depth counter: the first beginGesture and the matching
 * last endGesture notify the hook and the parameter, and the calls between them only count. Values
 * go out through setValue, both for drags and for wheel steps.
 */
#include "verdell/ui/ParamBinding.h"

#include <cmath>

namespace verdell::ui
{
namespace
{
constexpr int hookNameLength = 64;
} // namespace

ParamBinding::ParamBinding (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
    : param (tree.getParameter (parameterId))
{
}

ParamBinding::~ParamBinding()
{
    while (depth > 0)
        endGesture();
}

float ParamBinding::value() const
{
    return param != nullptr ? param->getValue() : 0.0f;
}

juce::String ParamBinding::gestureName() const
{
    return param != nullptr ? param->getName (hookNameLength) : juce::String();
}

void ParamBinding::beginGesture()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (depth++ > 0)
        return;
    if (onGesture)
        onGesture (true, gestureName());
    if (param != nullptr)
        param->beginChangeGesture();
}

void ParamBinding::endGesture()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (depth <= 0 || --depth > 0)
        return;
    // Reverses the opening order, so the parameter's change gesture lies wholly inside the hook's
    // true/false pair.
    if (param != nullptr)
        param->endChangeGesture();
    if (onGesture)
        onGesture (false, {});
}

void ParamBinding::setValue (float normalised)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // A non-finite value would poison the parameter and everything that reads it.
    if (param != nullptr && std::isfinite (normalised))
        param->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

void ParamBinding::wheelStep (float normalised)
{
    if (param == nullptr)
        return;
    // The open gesture already groups the change, so no second one is started.
    if (depth >= 1)
    {
        setValue (normalised);
    }
    else if (onWheelGesture)
    {
        onWheelGesture (gestureName());
        param->beginChangeGesture();
        setValue (normalised);
        param->endChangeGesture();
    }
    else
    {
        beginGesture();
        setValue (normalised);
        endGesture();
    }
}
} // namespace verdell::ui
