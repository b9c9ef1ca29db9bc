/*
 * Gives each processor its own update checker while they share one settings store, and spaces out
 * the automatic checks. The constructor takes the store from sharedStore(), which finds it through
 * a process-wide weak pointer or opens it, and then builds the checker on a configuration that
 * refers to that store. checkDaily() keeps its last start time in the shared store, so several
 * processors count as one. Both hooks are process-wide and empty until set: the request hook is
 * read when a configuration is built, the clock hook on every daily check.
 */
#include "verdell/Updates.h"

#include "appkit/support/ThreadRules.h"
#include "verdell/Diagnostics.h"

#include <atomic>
#include <thread>

namespace verdell
{
namespace
{
constexpr juce::int64 oneDayMs = 86400000;
constexpr int eagerSpins = 20;

const brisquel::appkit::ProductInfo verdellProduct {
    "Quorvane", "Verdell", "verdell", "https://quorvane.com/brisquel/verdell",
    "verdell", "Verdell", "", juce::Colour (0xff9778ff)
};

juce::PropertiesFile::Options storeOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

// The process's one slot. A plain flag rather than a mutex: it is held only to look at or
// replace a weak pointer.
struct StoreSlot
{
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    std::weak_ptr<Updates::Store> store;
};

StoreSlot& storeSlot()
{
    static StoreSlot slot;
    return slot;
}

// test_and_set returns the flag's previous value, so false means this caller now holds it. After
// one try and 20 quick retries it yields between tries, so a holder that was descheduled can
// finish. Each take needs a clear with release order.
void takeFlag (std::atomic_flag& flag) noexcept
{
    if (! flag.test_and_set (std::memory_order_acquire))
        return;
    for (int spin = 0; spin < eagerSpins; ++spin)
        if (! flag.test_and_set (std::memory_order_acquire))
            return;
    while (flag.test_and_set (std::memory_order_acquire))
        std::this_thread::yield();
}
} // namespace

Updates::Store::Store (const juce::File& file)
    : settingsFile (std::make_unique<juce::PropertiesFile> (file, storeOptions()))
{
}

Updates::Clock& Updates::clockHook()
{
    static Clock hook;
    return hook;
}

brisquel::appkit::UpdateChecker::RequestFactory& Updates::requestHook()
{
    static brisquel::appkit::UpdateChecker::RequestFactory hook;
    return hook;
}

std::shared_ptr<Updates::Store> Updates::sharedStore()
{
    auto& slot = storeSlot();
    takeFlag (slot.busy);
    // Null once the last owner has gone, as the slot itself keeps nothing alive; the next request
    // then opens the file again.
    auto store = slot.store.lock();
    if (store == nullptr)
    {
        // Made under the flag so that two first requests cannot make two stores. A failure
        // to allocate leaves the flag free for the next request.
        try
        {
            store = std::make_shared<Store> (settingsFileLocation());
        }
        catch (...)
        {
            slot.busy.clear (std::memory_order_release);
            throw;
        }
        slot.store = store;
    }
    slot.busy.clear (std::memory_order_release);
    return store;
}

juce::File Updates::settingsFileLocation()
{
    return viewSettingsFile().getSiblingFile ("Update.settings");
}

const brisquel::appkit::ProductInfo& Updates::product() noexcept
{
    return verdellProduct;
}

brisquel::appkit::UpdateChecker::Config Updates::checkerConfig (const juce::String& version, Store& store)
{
    brisquel::appkit::UpdateChecker::Config config;
    config.name = juce::String::fromUTF8 (verdellProduct.updateName.data(), (int) verdellProduct.updateName.size());
    config.version = version;
    config.siteProductId = juce::String::fromUTF8 (verdellProduct.updateId.data(), (int) verdellProduct.updateId.size());
    config.productPage = juce::String::fromUTF8 (verdellProduct.pageUrl.data(), (int) verdellProduct.pageUrl.size());
    // Captures the store by reference. Updates meets this by declaring sharedState before
    // updateChecker, so the store is made first and destroyed last.
    config.settings = [&store] { return &store.settings(); };
    config.makeRequest = requestHook();
    return config;
}

Updates::Updates (const juce::String& version)
    : sharedState (sharedStore()),
      updateChecker (checkerConfig (version, *sharedState))
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;
}

Updates::~Updates() = default;

void Updates::checkDaily()
{
    BRISQUEL_ASSERT_MESSAGE_THREAD;

    const auto& clock = clockHook();
    const juce::int64 now = clock ? clock() : juce::Time::currentTimeMillis();

    // A last start in the future (the clock was set back) does not hold the check back.
    auto& shared = *sharedState;
    // With a start at 1,000, a call at 86,400,999 returns here and one at 86,401,000 goes on. The
    // order test comes first because the unsigned difference would wrap for an earlier `now`.
    if (shared.started && now >= shared.lastAutoStart
        && (juce::uint64) now - (juce::uint64) shared.lastAutoStart < (juce::uint64) oneDayMs)
        return;

    // Only a check that really started is recorded, so a refused one does not use up the day.
    if (updateChecker.startAutomaticCheck ({}))
    {
        shared.lastAutoStart = now;
        shared.started = true;
    }
}
} // namespace verdell
