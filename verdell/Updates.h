#pragma once

#include "appkit/ProductInfo.h"
#include "appkit/updates/UpdateChecker.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace verdell
{
/** One processor's update checker, with a reference to the update store that every
    processor and editor of the process shares. Message thread only. */
class Updates
{
public:
    /** "Update.settings" and when this process last started an automatic check. One store
        serves the whole process while any processor holds it. */
    class Store
    {
    public:
        /** Opens the properties file on `file` (XML, saved 3 s after a change). */
        explicit Store (const juce::File& file);

        /** The update settings. */
        [[nodiscard]] juce::PropertiesFile& settings() noexcept { return *settingsFile; }

        juce::int64 lastAutoStart = 0; ///< ms since 1970 UTC of this process's last automatic start
        bool started = false;          ///< `lastAutoStart` is valid

    private:
        std::unique_ptr<juce::PropertiesFile> settingsFile;
    };

    /** The current time in ms since 1970 UTC. */
    using Clock = std::function<juce::int64()>;

    /** The process's clock for the daily gate; empty (the system clock) unless a host program sets it. */
    [[nodiscard]] static Clock& clockHook();

    /** The request factory every new checker gets; empty (the checker's web request) unless set. */
    [[nodiscard]] static brisquel::appkit::UpdateChecker::RequestFactory& requestHook();

    /** The process's store: the one still held by some processor, else a new one. Safe
        from any thread. */
    [[nodiscard]] static std::shared_ptr<Store> sharedStore();

    /** "Update.settings" beside "View.settings". */
    [[nodiscard]] static juce::File settingsFileLocation();

    /** This product's identity. */
    [[nodiscard]] static const brisquel::appkit::ProductInfo& product() noexcept;

    /** The checker's configuration for the product and a version text, reading its keys
        from `store` (which must outlive the checker). */
    [[nodiscard]] static brisquel::appkit::UpdateChecker::Config checkerConfig (const juce::String& version,
                                                                                Store& store);

    /** Takes the shared store and builds a checker for `version`. */
    explicit Updates (const juce::String& version);

    /** Destroys the checker (cancelling its check) before letting the store go. */
    ~Updates();

    /** The checker the version stamp, the badge and the about panel use. */
    [[nodiscard]] brisquel::appkit::UpdateChecker& checker() noexcept { return updateChecker; }

    /** The shared store. */
    [[nodiscard]] Store& store() noexcept { return *sharedState; }

    /** Starts an automatic check unless this process started one within the last 24 hours
        or the settings say no (off, or checked within the interval). */
    void checkDaily();

private:
    std::shared_ptr<Store> sharedState;
    brisquel::appkit::UpdateChecker updateChecker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Updates)
};
} // namespace verdell
