#pragma once

// What the GL guard's tests share: a fresh settings folder per test, direct access to the
// guard's "GL.settings" and "GL.log", and environment variables set for one scope.

#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace brisquel::test
{
/** A new empty folder under the temporary folder, removed with everything in it. Made
    with mkdtemp: test programs run side by side (and other checkouts' with them), and a
    name chosen as "not there yet" can be chosen by two of them at once. */
class TempFolder
{
public:
    TempFolder() : folder (makeUnique()) {}
    ~TempFolder() { folder.deleteRecursively(); }
    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    /** The folder. */
    [[nodiscard]] const juce::File& file() const noexcept { return folder; }

    /** The folder's path. */
    [[nodiscard]] juce::String path() const { return folder.getFullPathName(); }

private:
    static juce::File makeUnique()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("brisquel-gl-XXXXXX").getFullPathName().toStdString();
        // Without a folder of its own a test would write into the user's real settings.
        if (::mkdtemp (pattern.data()) == nullptr)
            std::abort();
        return juce::File (juce::String (pattern));
    }

    juce::File folder;
};

/** "GL.settings" in `folder`, read and written the way the guard does. */
inline std::unique_ptr<juce::PropertiesFile> openSettings (const juce::File& folder)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    return std::make_unique<juce::PropertiesFile> (folder.getChildFile ("GL.settings"), options);
}

/** Writes keys into "GL.settings" in `folder`, keeping the others. */
inline void writeSettings (const juce::File& folder, std::initializer_list<std::pair<const char*, juce::String>> values)
{
    auto settings = openSettings (folder);
    for (const auto& [key, value] : values)
        settings->setValue (key, value);
    settings->save();
}

/** One key of "GL.settings" in `folder`, or nothing when it is missing. */
inline std::optional<juce::String> readSetting (const juce::File& folder, const char* key)
{
    auto settings = openSettings (folder);
    if (! settings->containsKey (key))
        return std::nullopt;
    return settings->getValue (key);
}

/** The lines of "GL.log" in `folder`, each with its line end. */
inline juce::StringArray logLines (const juce::File& folder)
{
    const auto text = folder.getChildFile ("GL.log").loadFileAsString();
    juce::StringArray lines;
    for (int start = 0; start < text.length();)
    {
        const int end = text.indexOfChar (start, '\n');
        const int next = end < 0 ? text.length() : end + 1;
        lines.add (text.substring (start, next));
        start = next;
    }
    return lines;
}

/** Sets an environment variable (or removes it, for nothing) until the end of the scope. */
class ScopedEnv
{
public:
    ScopedEnv (const char* variable, std::optional<std::string> value) : name (variable)
    {
        if (const char* old = std::getenv (variable))
            previous = old;
        apply (value);
    }
    ~ScopedEnv() { apply (previous); }
    ScopedEnv (const ScopedEnv&) = delete;
    ScopedEnv& operator= (const ScopedEnv&) = delete;

private:
    void apply (const std::optional<std::string>& value)
    {
        if (value.has_value())
            ::setenv (name.c_str(), value->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

    std::string name;
    std::optional<std::string> previous;
};
} // namespace brisquel::test
