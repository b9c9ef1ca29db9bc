// main() for tests that open windows or OpenGL contexts. The framework sets up Xlib's
// thread support (which its render thread needs) and its X error handlers only inside an
// application, so these tests run with a JUCEApplication in place. The tests themselves
// run on the main thread outside the message loop, as with the plain JUCE main: a nested
// pump inside one of the loop's own callbacks would upset the loop's dispatch list.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
class TestApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Verdell tests"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    void systemRequestedQuit() override {}
};

juce::JUCEApplicationBase* createTestApplication()
{
    return new TestApplication();
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::JUCEApplicationBase::createInstance = &createTestApplication;
    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const std::unique_ptr<juce::JUCEApplicationBase> application (juce::JUCEApplicationBase::createInstance());
        result = RUN_ALL_TESTS();
    }
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
