// The standalone application: our holder and its window in place of the framework's own.

#include "targets/standalone/StandaloneHolder.h"
#include "targets/standalone/StandaloneWindow.h"
#include "verdell/Diagnostics.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdell::standalone
{
namespace
{
class StandaloneApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        holder = std::make_unique<StandaloneHolder> (StandaloneHolder::Options {});
        if (! holder->startAudio() && verdell::diagEnabled())
            verdell::diagLog ("standalone: no audio device: " + holder->lastError());
        window = std::make_unique<StandaloneWindow> (getApplicationName(), *holder);
    }

    void shutdown() override
    {
        // The editor goes before the processor it shows, the picker before the devices.
        window.reset();
        holder.reset();
    }

    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<StandaloneHolder> holder;
    std::unique_ptr<StandaloneWindow> window;
};
} // namespace
} // namespace verdell::standalone

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new verdell::standalone::StandaloneApp();
}
