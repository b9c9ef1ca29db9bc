// The one entry every deliverable reaches the product through.

#include "verdell/VerdellProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new verdell::VerdellProcessor();
}
