// The loop player and the loop folders, with WAV, AIFF and FLAC files written here.

#include "ProcessorFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <unistd.h>

namespace
{
using namespace verdell;
using LoopPlayer = VerdellProcessor::LoopPlayer;

/** A scratch folder removed with the fixture. */
struct LoopFolder : ::testing::Test
{
    void SetUp() override
    {
        // createTempFile picks an unused name but creates nothing, so the folder has to be made
        // before a test can write into it.
        dir = juce::File::createTempFile ("verdell-loops");
        ASSERT_TRUE (dir.createDirectory());
    }
    void TearDown() override { dir.deleteRecursively(); }

    /** Writes channel c, sample i = sample (c, i) with a JUCE writer of the given format. */
    juce::File write (const juce::String& fileName, juce::AudioFormat& format, double rate, int channels, int length,
                      int bits, const std::function<float (int, int)>& sample)
    {
        auto file = dir.getChildFile (fileName);
        juce::AudioBuffer<float> data (channels, length);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                data.setSample (c, i, sample (c, i));
        // JUCE's FileOutputStream appends to a file that already exists, so each call within a
        // test needs a name of its own.
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        // On failure createWriterFor returns null and leaves the stream with its caller. The
        // unique_ptr therefore keeps the stream until the null check has passed, and neither
        // outcome leaks it or deletes it twice.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, 0));
        EXPECT_NE (writer, nullptr) << fileName;
        if (writer != nullptr)
        {
            stream.release(); // the writer owns it now
            writer->writeFromAudioSampleBuffer (data, 0, length);
        }
        // Leaving the function destroys the writer, which completes the header and closes the
        // stream, so the caller can open the file at once.
        return file;
    }

    /** A 16-bit PCM WAV made by hand, so its header can lie. */
    juce::File rawWav (const juce::String& fileName, juce::uint32 rate, int channels, juce::uint32 declaredFrames,
                       int actualFrames)
    {
        juce::MemoryOutputStream out;
        const auto blockAlign = (juce::uint16) (channels * 2);
        out.write ("RIFF", 4);
        // The size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of
        // the data chunk's header make 36, then come the declared samples. Two channels give a
        // blockAlign of 4, so 100 frames declare 436.
        out.writeInt ((int) (36 + declaredFrames * blockAlign));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort ((short) channels);
        out.writeInt ((int) rate);
        out.writeInt ((int) (rate * blockAlign));
        out.writeShort ((short) blockAlign);
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt ((int) (declaredFrames * blockAlign));
        // The loop writes actualFrames, not declaredFrames; a difference between the two is how a
        // test gets a cut file.
        for (int i = 0; i < actualFrames * channels; ++i)
            out.writeShort ((short) (i * 37));
        auto file = dir.getChildFile (fileName);
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    }

    juce::File dir;
};

/** Renders n samples of two channels that start as `input`. */
juce::AudioBuffer<float> render (LoopPlayer& player, int n, float input = 0.25f)
{
    juce::AudioBuffer<float> b (2, n);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), input, n);
    // A player that writes nothing leaves `input` in the buffer. The default of 0.25 differs from
    // the constant loops' 0.5 and 0.9, which tells the two outcomes apart.
    player.render (b.getArrayOfWritePointers(), 2, n);
    return b;
}

TEST_F (LoopFolder, EachFormatLoadsAndAdvancesByTheRateRatio)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    struct Row { const char* file; juce::AudioFormat* format; int bits; float tolerance; };
    const Row rows[] = { { "ramp.wav", &wav, 32, 1e-6f }, { "ramp.aiff", &aiff, 24, 1e-5f }, { "ramp.flac", &flac, 24, 1e-5f } };
    for (const auto& row : rows)
    {
        // A ramp of 0.0005 per sample: linear interpolation reads it back exactly.
        const auto file = write (row.file, *row.format, 44100.0, 2, 2000,
                                 row.bits, [] (int c, int i) { return (c == 0 ? 1.0f : -1.0f) * 0.0005f * (float) i; });
        LoopPlayer player;
        ASSERT_TRUE (player.load (file.getFullPathName())) << row.file << ": " << player.getLastError();
        EXPECT_EQ (player.getName(), "ramp");
        EXPECT_EQ (player.getLoopSize(), std::make_pair (2000, 2));
        player.prepare (48000.0);
        player.setPlaying (true);
        // The step is 44100 / 48000 = 0.91875 frames, so 1000 outputs use 918.75 of the 2000
        // frames and never meet the seam. Output 97 reads position 89.11875, which on this ramp is
        // about 0.04456.
        const auto out = render (player, 1000);
        for (int i = 0; i < 1000; i += 97)
        {
            const float expected = 0.0005f * (float) i * 0.91875f;
            EXPECT_NEAR (out.getSample (0, i), expected, row.tolerance) << row.file << " sample " << i;
            EXPECT_NEAR (out.getSample (1, i), -expected, row.tolerance) << row.file << " sample " << i;
        }
        EXPECT_NEAR (player.getPosition(), 1000 * 0.91875, 1e-9) << row.file;
    }
}

TEST_F (LoopFolder, AMonoFileFeedsBothChannelsAndTheSeamInterpolatesToTheStart)
{
    juce::WavAudioFormat wav;
    // Samples up to 3 survive because this writer stores 32-bit WAV as floating point; an integer
    // format would clip them at full scale.
    const auto file = write ("mono.wav", wav, 48000.0, 1, 4, 32, [] (int, int i) { return (float) i; });
    LoopPlayer player;
    ASSERT_TRUE (player.load (file.getFullPathName()));
    EXPECT_EQ (player.getLoopSize(), std::make_pair (4, 1));
    player.prepare (96000.0); // half speed: 0, 0.5, 1, ..., 3, 1.5 (3 towards 0), 0, ...
    player.setPlaying (true);
    const auto out = render (player, 10);
    // Output 7 reads position 3.5, whose right neighbour would be index 4, past the end. Index 0
    // takes its place, giving (3 + 0) / 2 = 1.5, and output 8 wraps from position 4 to 0.
    const float expected[] = { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 1.5f, 0.0f, 0.5f };
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_FLOAT_EQ (out.getSample (0, i), expected[i]) << i;
        EXPECT_FLOAT_EQ (out.getSample (1, i), expected[i]) << i;
    }
}

TEST_F (LoopFolder, NothingIsWrittenWhenStoppedOrShorterThanTwoSamples)
{
    juce::WavAudioFormat wav;
    LoopPlayer player;
    // A single frame is accepted by load, which must return true, yet render leaves the buffer
    // alone even while playing.
    ASSERT_TRUE (player.load (write ("one.wav", wav, 48000.0, 2, 1, 32, [] (int, int) { return 0.9f; }).getFullPathName()));
    player.setPlaying (true);
    EXPECT_EQ (render (player, 64).getSample (0, 10), 0.25f);

    ASSERT_TRUE (player.load (write ("two.wav", wav, 48000.0, 2, 64, 32, [] (int, int) { return 0.9f; }).getFullPathName()));
    player.setPlaying (false);
    EXPECT_EQ (render (player, 64).getSample (1, 10), 0.25f);
    player.setPlaying (true);
    // The same loop now sounds, so the untouched buffer before came from the stopped state and not
    // from the file. A constant loop gives 0.9 at every position, so no prepare is needed.
    EXPECT_EQ (render (player, 64).getSample (1, 10), 0.9f);
}

TEST_F (LoopFolder, ARefusedOrCorruptFileKeepsTheOldLoopPlaying)
{
    juce::WavAudioFormat wav;
    const auto good = write ("good.wav", wav, 48000.0, 2, 480, 32, [] (int, int) { return 0.5f; });
    dir.getChildFile ("garbage.wav").replaceWithText ("this is not a riff file at all, just text");
    const auto empty = rawWav ("empty.wav", 48000, 2, 0, 0);
    // The header promises 200000000 frames, 800000000 bytes, while 400 bytes follow. The expected
    // error is the one for a cut file, not the one for a loop that is too long.
    const auto cut = rawWav ("cut.wav", 48000, 2, 200000000, 100);
    const auto wide = rawWav ("wide.wav", 48000, 3, 100, 100);
    const auto fast = rawWav ("fast.wav", 2000000000u, 2, 100, 100);
    const auto slow = rawWav ("slow.wav", 10, 2, 100, 100);

    struct Row { juce::String path; const char* error; };
    const Row rows[] = {
        { dir.getChildFile ("missing.wav").getFullPathName(), "no such file" },
        { "relative/good.wav", "no such file" },
        { "~/good.wav", "no such file" },
        { dir.getFullPathName(), "no such file" },
        { dir.getChildFile ("garbage.wav").getFullPathName(), "cannot read this audio file" },
        { empty.getFullPathName(), "the loop is empty or too long" },
        { cut.getFullPathName(), "the audio file is cut or corrupt" },
        { wide.getFullPathName(), "the loop has more than two channels" },
        { fast.getFullPathName(), "the file's sample rate is not usable" },
        { slow.getFullPathName(), "the file's sample rate is not usable" },
    };

    LoopPlayer player;
    ASSERT_TRUE (player.load (good.getFullPathName()));
    player.setPlaying (true);
    // One player goes through the whole table without a reload, so a refusal that damaged the
    // loop, its name or the playing state would also show in later rows.
    for (const auto& row : rows)
    {
        EXPECT_FALSE (player.load (row.path)) << row.path;
        EXPECT_EQ (player.getLastError(), row.error) << row.path;
        EXPECT_EQ (player.getName(), "good");
        EXPECT_EQ (player.getLoopSize(), std::make_pair (480, 2));
        EXPECT_EQ (render (player, 16).getSample (0, 3), 0.5f) << row.path;
    }
    EXPECT_TRUE (player.load (good.getFullPathName()));
    EXPECT_EQ (player.getLastError(), "");
}

TEST_F (LoopFolder, ATwoSampleLoopStaysInBoundsAtAnyRatio)
{
    LoopPlayer player;
    ASSERT_TRUE (player.load (rawWav ("tiny.wav", 192000, 2, 2, 2).getFullPathName()));
    player.setPlaying (true);
    // At 8000 Hz one step is 192000 / 8000 = 24 frames in a loop of 2, so taking the length off
    // once would leave 22, still out of range. The last three rates cannot be used and count as
    // 48000, which gives the 4×.
    const double deviceRates[] = { 8000.0, 3.0, 1e-300, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() };
    for (const double deviceRate : deviceRates)
    {
        player.prepare (deviceRate); // 24×, 64000×, huge, and the unusable ones at 4×
        for (int block = 0; block < 20; ++block)
        {
            const auto out = render (player, 257);
            ASSERT_TRUE (test::allFinite (out)) << deviceRate;
            const double p = player.getPosition();
            // Written as p >= 0.0 && p < 2.0, the check also fails for a NaN position, since both
            // comparisons are then false.
            ASSERT_TRUE (p >= 0.0 && p < 2.0) << deviceRate << " gives position " << p;
        }
    }
}

TEST_F (LoopFolder, PlaybackReplacesTheProcessorsInputWhileActive)
{
    juce::WavAudioFormat wav;
    const auto file = write ("loop.wav", wav, 48000.0, 2, 4800, 32, [] (int c, int i) { return c == 0 ? 0.001f * (float) (i % 100) : -0.3f; });
    auto p = test::preparedProcessor (48000.0, 256);
    test::setParam (*p, "mix", 0.0f); // dry alone: the output is what the engine was fed
    auto& loop = p->getLoopPlayer();
    ASSERT_TRUE (loop.load (file.getFullPathName()));

    auto input = test::noise (256, 1);
    auto b = input;
    test::run (*p, b);
    // A loaded but stopped loop must leave the input bit for bit, which also shows that the dry
    // path adds no delay or gain to the comparisons below.
    EXPECT_EQ (test::maxDifference (b, input), 0.0f);

    loop.setPlaying (true);
    b = input;
    test::run (*p, b);
    // File and processor share one rate, so output i is loop frame i. The block rendered while
    // stopped must not have moved the position: starting at 256 would put 0.056 at output 0
    // instead of 0.
    for (int i = 0; i < 256; i += 13)
    {
        EXPECT_FLOAT_EQ (b.getSample (0, i), 0.001f * (float) (i % 100)) << i;
        EXPECT_FLOAT_EQ (b.getSample (1, i), -0.3f) << i;
    }

    // While the message thread holds the player the audio thread passes the input, and waits for nothing.
    loop.lock();
    auto audio = std::async (std::launch::async, [&p, &input]
    {
        auto held = input;
        test::run (*p, held);
        return test::maxDifference (held, input);
    });
    const bool finished = audio.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    // The unlock has to come before the assertion. A failed ASSERT returns at once, and the
    // destructor of a future from std::async waits for its task; if that task were blocked on the
    // lock, the test would hang instead of failing.
    loop.unlock();
    ASSERT_TRUE (finished) << "the audio thread waited for the loop player";
    EXPECT_EQ (audio.get(), 0.0f);

    // A prepare rewinds the loop.
    p->prepareToPlay (48000.0, 256);
    EXPECT_EQ (loop.getPosition(), 0.0);
}

TEST_F (LoopFolder, LoopFoldersAreListedInOrderSortedByCodePointAndOnceEach)
{
    juce::WavAudioFormat wav;
    const auto first = dir.getChildFile ("samples/Verdell");
    const auto second = dir.getChildFile ("brisquel/Verdell");
    ASSERT_TRUE (first.createDirectory());
    ASSERT_TRUE (second.createDirectory());
    // The content is never decoded, as the listing goes by extension. notes.txt and c.WAVE are
    // there to be left out, and so is the file in the subfolder below.
    for (const auto* name : { "b.wav", "B.flac", "a.aiff", "A.aif", "notes.txt", "c.WAVE" })
        first.getChildFile (name).replaceWithText ("x");
    ASSERT_TRUE (first.getChildFile ("sub").createDirectory());
    first.getChildFile ("sub/deep.wav").replaceWithText ("x");
    second.getChildFile ("z.wav").replaceWithText ("x");
    // The first folder again, under another name.
    const auto alias = dir.getChildFile ("Samples");
    // The link needs a file system that tells case apart; elsewhere "Samples" would already exist
    // and symlink would fail. Comparing path strings is not enough to spot the duplicate, because
    // the two paths differ.
    ASSERT_EQ (::symlink (dir.getChildFile ("samples").getFullPathName().toRawUTF8(), alias.getFullPathName().toRawUTF8()), 0);

    const juce::Array<juce::File> folders { first, alias.getChildFile ("Verdell"), dir.getChildFile ("missing/Verdell"), second };
    const auto files = loopFolderFiles (folders);
    // Capitals come before small letters by code point, so B.flac precedes a.aiff. Sorting is done
    // within each folder: over the full paths z.wav would come first, since "brisquel" sorts
    // before "samples".
    const juce::StringArray expected { first.getChildFile ("A.aif").getFullPathName(), first.getChildFile ("B.flac").getFullPathName(),
                                       first.getChildFile ("a.aiff").getFullPathName(), first.getChildFile ("b.wav").getFullPathName(),
                                       second.getChildFile ("z.wav").getFullPathName() };
    EXPECT_EQ (files, expected) << files.joinIntoString ("\n");

    // Two distinct folders whose names differ only in case are both listed.
    const auto upper = dir.getChildFile ("Brisquel/Verdell");
    ASSERT_TRUE (upper.createDirectory());
    upper.getChildFile ("y.wav").replaceWithText ("x");
    EXPECT_EQ (loopFolderFiles ({ second, upper }).size(), 2);
}

TEST_F (LoopFolder, OnlyTheStandaloneListsTheLoopFoldersUnderHome)
{
    // The value is copied into a String because setenv may invalidate the pointer that getenv
    // returned.
    const juce::String realHome (juce::CharPointer_UTF8 (::getenv ("HOME")));
    ::setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1);
    // None of the four folders exists yet, so this list is of candidates and is not filtered by
    // what is on disk.
    const auto folders = defaultLoopFolders();
    ASSERT_EQ (folders.size(), 4);
    EXPECT_EQ (folders[0], dir.getChildFile ("samples/Verdell"));
    EXPECT_EQ (folders[1], dir.getChildFile ("Samples/Verdell"));
    EXPECT_EQ (folders[2], dir.getChildFile ("brisquel/Verdell"));
    EXPECT_EQ (folders[3], dir.getChildFile ("Brisquel/Verdell"));

    const auto loopFile = dir.getChildFile ("Brisquel/Verdell/hum.wav");
    ASSERT_TRUE (loopFile.create());

    // The AudioProcessor constructor reads this setting, so it must be set before each processor
    // is built. Setting it back to Undefined keeps it from reaching processors that later tests
    // build.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    const VerdellProcessor standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    const VerdellProcessor plugin;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ::setenv ("HOME", realHome.toRawUTF8(), 1);

    // HOME is already restored here, so the scratch path can come only from what the processor
    // took in while it was constructed.
    EXPECT_EQ (standalone.getLoopFiles(), juce::StringArray (loopFile.getFullPathName()));
    EXPECT_TRUE (plugin.getLoopFiles().isEmpty());
}
} // namespace
