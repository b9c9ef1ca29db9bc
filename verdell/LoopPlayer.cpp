// The standalone's loop player and the loop folders it offers.

#include "verdell/LoopPlayer.h"

#include "verdell/Diagnostics.h"

#include "appkit/support/Paths.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <thread>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace verdell
{
namespace
{
    constexpr double fallbackRate = 48000.0;

    /** A rate the player can step with: the host's, or 48000 when it gives none usable. */
    double usableDeviceRate (double rate) noexcept
    {
        return std::isfinite (rate) && rate > 0.0 ? rate : fallbackRate;
    }

    /** Whether the reader's format stores plain samples, so its length is bounded by its bytes. */
    bool isPlainPcm (const juce::AudioFormatReader& reader)
    {
        return reader.getFormatName() == juce::WavAudioFormat().getFormatName()
            || reader.getFormatName() == juce::AiffAudioFormat().getFormatName();
    }

    /** Whether the file can hold the samples its header declares. A compressed stream can
        pack at most about 8192 samples into a byte (a constant block of 65535 stereo frames
        takes some 16 bytes), plain samples take their full width. */
    bool lengthFitsTheFile (const juce::AudioFormatReader& reader, juce::int64 fileBytes)
    {
        const auto samples = (double) reader.lengthInSamples * (double) reader.numChannels;
        if (isPlainPcm (reader))
        {
            const double bytesPerSample = std::max (1u, reader.bitsPerSample / 8u);
            return samples * bytesPerSample <= (double) fileBytes;
        }
        constexpr double mostSamplesPerByte = 8192.0;
        return samples <= (double) fileBytes * mostSamplesPerByte;
    }
} // namespace

void LoopPlayer::lock() const noexcept
{
    int expected = 0;
    while (! busy.compare_exchange_weak (expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
    {
        expected = 0;
        std::this_thread::yield();
    }
}

bool LoopPlayer::tryLock() const noexcept
{
    int expected = 0;
    return busy.compare_exchange_strong (expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void LoopPlayer::unlock() const noexcept
{
    busy.store (0, std::memory_order_release);
}

bool LoopPlayer::load (const juce::String& path)
{
    constexpr juce::int64 longestLoop = 268435456;
    constexpr int mostChannels = 2;
    constexpr double lowestFileRate = 1000.0;
    constexpr double highestFileRate = 768000.0;

    const auto fail = [this] (const char* reason)
    {
        lastError = reason;
        return false;
    };
    lastError.clear();

    if (! brisquel::appkit::support::isAbsolutePath (path))
        return fail ("no such file");
    const juce::File file (path);
    if (! file.existsAsFile())
        return fail ("no such file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return fail ("cannot read this audio file");

    if (reader->lengthInSamples < 1 || reader->lengthInSamples > longestLoop)
        return fail ("the loop is empty or too long");
    if (reader->numChannels < 1 || reader->numChannels > (unsigned int) mostChannels)
        return fail ("the loop has more than two channels");

    double rate = reader->sampleRate;
    if (rate == 0.0)
        rate = fallbackRate;
    else if (! std::isfinite (rate) || rate < lowestFileRate || rate > highestFileRate)
        return fail ("the file's sample rate is not usable");

    if (! lengthFitsTheFile (*reader, file.getSize()))
        return fail ("the audio file is cut or corrupt");

    // The new loop is read in full before the guard is taken, so the old one plays on
    // until the swap, and stays when anything here fails.
    const auto channels = (int) reader->numChannels;
    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> fresh;
    try
    {
        fresh.setSize (channels, length);
    }
    catch (const std::bad_alloc&)
    {
        return fail ("not enough memory for this loop");
    }
    if (! reader->read (fresh.getArrayOfWritePointers(), channels, 0, length))
        return fail ("the audio file is cut or corrupt");

    auto freshName = file.getFileNameWithoutExtension();
    lock();
    std::swap (buffer, fresh);
    std::swap (name, freshName);
    fileRate = rate;
    position = 0.0;
    unlock();
    return true; // the old loop is freed here, outside the guard
}

void LoopPlayer::prepare (double deviceSampleRate) noexcept
{
    lock();
    deviceRate = usableDeviceRate (deviceSampleRate);
    position = 0.0;
    unlock();
}

void LoopPlayer::rewind() noexcept
{
    lock();
    position = 0.0;
    unlock();
}

void LoopPlayer::render (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! isPlaying() || numChannels <= 0 || numSamples <= 0)
        return;
    if (! tryLock())
        return; // the message thread is swapping the loop: this block keeps its input

    const int length = buffer.getNumSamples();
    const int sourceChannels = buffer.getNumChannels();
    if (length >= 2 && sourceChannels > 0)
    {
        const double step = fileRate / deviceRate;
        const auto span = (double) length;
        for (int i = 0; i < numSamples; ++i)
        {
            const double p = position;
            const int k = std::min ((int) p, length - 1);
            const auto f = (float) (p - k);
            const int next = k + 1 < length ? k + 1 : 0;
            for (int j = 0; j < numChannels; ++j)
            {
                const float* s = buffer.getReadPointer (std::min (j, sourceChannels - 1));
                channels[j][i] = s[k] + (s[next] - s[k]) * f;
            }
            position += step;
            // Any ratio: a step longer than the loop wraps as many times as it covers it.
            if (position >= span)
                position = std::fmod (position, span);
        }
    }
    unlock();
}

juce::String LoopPlayer::getName() const
{
    lock();
    auto copy = name;
    unlock();
    return copy;
}

std::pair<int, int> LoopPlayer::getLoopSize() const
{
    lock();
    const std::pair<int, int> size { buffer.getNumSamples(), buffer.getNumChannels() };
    unlock();
    return size;
}

double LoopPlayer::getPosition() const
{
    lock();
    const double p = position;
    unlock();
    return p;
}

//==============================================================================
juce::Array<juce::File> defaultLoopFolders()
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return { home.getChildFile ("samples/Verdell"), home.getChildFile ("Samples/Verdell"),
             home.getChildFile ("brisquel/Verdell"), home.getChildFile ("Brisquel/Verdell") };
}

juce::StringArray loopFolderFiles (const juce::Array<juce::File>& folders)
{
    juce::StringArray result;
    // A folder reached twice (a link, or one name on a file system that folds case) is the
    // same device and inode; names alone would miss the one and merge distinct folders.
   #if JUCE_WINDOWS
    std::set<juce::String> seen;
   #else
    std::set<std::pair<unsigned long long, unsigned long long>> seen;
   #endif

    for (const auto& folder : folders)
    {
        if (! folder.isDirectory())
            continue;

       #if JUCE_WINDOWS
        if (! seen.insert (folder.getLinkedTarget().getFullPathName()).second)
            continue;
       #else
        struct stat info {};
        if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
            continue;
        if (! seen.insert ({ (unsigned long long) info.st_dev, (unsigned long long) info.st_ino }).second)
            continue;
       #endif

        juce::StringArray files;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.wav;*.aif;*.aiff;*.flac"))
            files.add (f.getFullPathName());
        files.sort (false);
        result.addArray (files);
    }
    return result;
}
} // namespace verdell
