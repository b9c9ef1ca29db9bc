// The DSP load meter, fed with chosen times so that nothing here depends on the machine.

#include "ProcessorFixture.h"
#include "verdell/LoadMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using verdell::LoadMeter;

/** Pushes one block whose engine and whole times are given in milliseconds. */
void pushBlock (LoadMeter& meter, int samples, double engineMs, double wallMs)
{
    const double stages[] { engineMs / 1000.0, std::max (wallMs - engineMs, 0.0) / 1000.0 };
    meter.push (stages, wallMs / 1000.0, samples);
}

TEST (LoadMeter, ABlockIsMeasuredAgainstItsBudgetPerStage)
{
    LoadMeter meter;
    meter.prepare (48000.0, 480);
    EXPECT_EQ (meter.stageCount(), 2);
    pushBlock (meter, 480, 1.0, 5.0); // 10 ms of budget

    EXPECT_NEAR (meter.worst (0), 10.0f, 1e-4f);
    EXPECT_NEAR (meter.worst (1), 40.0f, 1e-4f);
    EXPECT_NEAR (meter.worst (2), 50.0f, 1e-4f);
    // The mean moves towards the value by the block's length in seconds.
    EXPECT_NEAR (meter.mean (2), 50.0f * 0.01f, 1e-5f);
    EXPECT_NEAR (meter.mean (0), 10.0f * 0.01f, 1e-5f);
    EXPECT_EQ (meter.overruns(), 0);

    for (int i = 1; i < 100; ++i)
        pushBlock (meter, 480, 1.0, 5.0);
    const float expected = 50.0f * (1.0f - std::pow (0.99f, 100.0f));
    EXPECT_NEAR (meter.mean (2), expected, 1e-3f);
    EXPECT_NEAR (meter.mean (1), expected * 0.8f, 1e-3f);
}

TEST (LoadMeter, OverrunsCountAndRaiseTheWorstPastFullBudget)
{
    LoadMeter meter;
    meter.prepare (48000.0, 480);
    pushBlock (meter, 480, 12.0, 20.0);
    pushBlock (meter, 480, 1.0, 10.0); // exactly the budget: no overrun
    pushBlock (meter, 480, 1.0, 10.5);
    EXPECT_EQ (meter.overruns(), 2);
    EXPECT_NEAR (meter.worst (2), 200.0f, 1e-3f);
    EXPECT_NEAR (meter.worst (0), 120.0f, 1e-3f);
}

TEST (LoadMeter, HistoryHoldsEachPeriodsMaximumAndCarriesTheRemainder)
{
    LoadMeter meter;
    meter.prepare (48000.0, 512);
    // 4800 samples to a period: the tenth block of 512 closes it, 320 samples carry over.
    for (int i = 1; i <= 9; ++i)
        pushBlock (meter, 512, 0.0, i == 4 ? 8.0 : 1.0);
    EXPECT_EQ (meter.historyIndex(), 0);
    EXPECT_EQ (meter.history (1), 0.0f);

    pushBlock (meter, 512, 0.0, 2.0);
    EXPECT_EQ (meter.historyIndex(), 1);
    EXPECT_NEAR (meter.history (1), 0.008 * 100.0 / (512.0 / 48000.0), 1e-2);

    // 320 + 8 · 512 = 4416 samples: not yet; the ninth block (4928) closes the second period.
    for (int i = 0; i < 8; ++i)
        pushBlock (meter, 512, 0.0, 1.0);
    EXPECT_EQ (meter.historyIndex(), 1);
    pushBlock (meter, 512, 0.0, 1.0);
    EXPECT_EQ (meter.historyIndex(), 2);
    EXPECT_NEAR (meter.history (2), 0.001 * 100.0 / (512.0 / 48000.0), 1e-2);

    // A block of many periods writes one slot and carries at most one period less a sample.
    pushBlock (meter, 48000, 0.0, 1.0);
    EXPECT_EQ (meter.historyIndex(), 3);
    pushBlock (meter, 1, 0.0, 0.0);
    EXPECT_EQ (meter.historyIndex(), 4);
}

TEST (LoadMeter, TheRingWrapsAfterTwelveSeconds)
{
    LoadMeter meter;
    meter.prepare (1000.0, 100); // 100 samples to a period
    for (int i = 0; i < LoadMeter::historyLength + 3; ++i)
        pushBlock (meter, 100, 0.0, (double) (i + 1)); // i + 1 percent of 100 ms
    EXPECT_EQ (meter.historyIndex(), 3);
    EXPECT_NEAR (meter.history (3), (float) LoadMeter::historyLength + 3.0f, 1e-3f);
}

TEST (LoadMeter, AResetClearsPeaksAndHistoryButKeepsTheMeans)
{
    LoadMeter meter;
    meter.prepare (48000.0, 512);
    for (int i = 0; i < 20; ++i)
        pushBlock (meter, 512, 3.0, 15.0);
    const float mean = meter.mean (2);
    ASSERT_GT (meter.overruns(), 0);
    ASSERT_GT (meter.history (1), 0.0f);

    meter.resetPeaks();
    EXPECT_EQ (meter.overruns(), 0);
    for (int i = 0; i <= meter.stageCount(); ++i)
        EXPECT_EQ (meter.worst (i), 0.0f);
    for (int slot = 0; slot < LoadMeter::historyLength; ++slot)
        ASSERT_EQ (meter.history (slot), 0.0f);
    EXPECT_EQ (meter.mean (2), mean);
}

TEST (LoadMeter, UnusablePushesChangeNothing)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    LoadMeter unprepared;
    pushBlock (unprepared, 512, 1.0, 5.0);
    EXPECT_EQ (unprepared.mean (2), 0.0f);
    EXPECT_EQ (unprepared.worst (2), 0.0f);

    struct Row { double rate; int samples; double wallSeconds; };
    const Row rows[] = { { nan, 512, 0.001 }, { -48000.0, 512, 0.001 }, { 48000.0, 0, 0.001 },
                         { 48000.0, -5, 0.001 }, { 48000.0, 512, nan }, { 48000.0, 512, -0.001 },
                         { 48000.0, 512, std::numeric_limits<double>::infinity() } };
    for (const auto& row : rows)
    {
        LoadMeter meter;
        meter.prepare (row.rate, 512);
        const double stages[] { 0.0005, 0.0005 };
        meter.push (stages, row.wallSeconds, row.samples);
        EXPECT_EQ (meter.worst (2), 0.0f) << row.rate << " " << row.samples << " " << row.wallSeconds;
        EXPECT_EQ (meter.mean (2), 0.0f);
        EXPECT_EQ (meter.overruns(), 0);
    }

    // A stage time that is not finite counts as 0 for its entry alone.
    LoadMeter meter;
    meter.prepare (48000.0, 480);
    const double stages[] { nan, 0.004 };
    meter.push (stages, 0.005, 480);
    EXPECT_EQ (meter.worst (0), 0.0f);
    EXPECT_NEAR (meter.worst (1), 40.0f, 1e-4f);
    EXPECT_NEAR (meter.worst (2), 50.0f, 1e-4f);
}

TEST (LoadMeter, TheProcessorPreparesIt)
{
    auto p = verdell::test::preparedProcessor (44100.0, 256);
    EXPECT_EQ (p->getLoadMeter().sampleRate(), 44100.0);
    EXPECT_EQ (p->getLoadMeter().blockSize(), 256);

    auto unusable = std::make_unique<verdell::VerdellProcessor>();
    unusable->prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 128);
    EXPECT_EQ (unusable->getLoadMeter().sampleRate(), 0.0);
    EXPECT_EQ (unusable->getLoadMeter().blockSize(), 128);
}

TEST (LoadMeter, TheProcessorPushesEachHostBlockOnceWithItsEngineTimeAndTheRest)
{
    // After exactly one push into a fresh meter every entry's mean is its value times the
    // block's length in seconds, bit for bit: a block pushed in parts, twice, or with another
    // length breaks that, whatever the machine's timing.
    struct Row
    {
        const char* what;
        std::vector<int> slices; // processBlock calls; one host block when there are several
        bool bypassed;
    };
    const Row rows[] = {
        { "a processed block", { 512 }, false },
        { "a host block longer than the prepared one", { 2048 }, false },
        { "a bypassed block", { 512 }, true },
        { "a host block a wrapper cut at its events", { 100, 300, 1, 111 }, false },
        { "a bypassed host block in slices", { 200, 312 }, true },
    };
    constexpr double rate = 48000.0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto p = verdell::test::preparedProcessor (rate, 512);
        auto& meter = p->getLoadMeter();
        const bool sliced = row.slices.size() > 1;
        if (sliced)
            p->beginHostBlock();
        int samples = 0;
        for (const int n : row.slices)
        {
            auto b = verdell::test::noise (n, n);
            if (row.bypassed)
                verdell::test::runBypassed (*p, b);
            else
                verdell::test::run (*p, b);
            samples += n;
        }
        if (sliced)
        {
            EXPECT_EQ (meter.worst (2), 0.0f) << "no push before the host block ends";
            p->endHostBlock();
        }

        const auto blockSeconds = (float) (samples / rate);
        ASSERT_GT (meter.worst (2), 0.0f) << "nothing was pushed";
        for (int i = 0; i <= meter.stageCount(); ++i)
            EXPECT_EQ (meter.mean (i), meter.worst (i) * blockSeconds) << "entry " << i;
        EXPECT_NEAR (meter.worst (0) + meter.worst (1), meter.worst (2), 1e-4f * meter.worst (2));
        if (row.bypassed)
        {
            EXPECT_EQ (meter.worst (0), 0.0f) << "a bypassed block runs no engine";
        }
        else
        {
            EXPECT_GT (meter.worst (0), 0.0f) << "the engine's time";
        }
        EXPECT_GT (meter.worst (1), 0.0f) << "the rest of the block";
    }
}
} // namespace
