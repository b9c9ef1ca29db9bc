// Host states cut short, mutated and made up, fed to one processor in a row: none may
// crash it, and after each the processor holds a valid state, the previous one or one it
// read correctly. Deterministic: the same blobs in the same order on every run.

#include "tests/verdell/WorkspaceFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using verdell::test::WorkspaceRig;
using verdell::test::binaryXmlBlob;

constexpr int blobCount = 100000;
constexpr int fixedPointEvery = 250;

juce::MemoryBlock saveOf (verdell::VerdellProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}

std::string textOf (const juce::MemoryBlock& b)
{
    return b.getSize() > 9 ? std::string (static_cast<const char*> (b.getData()) + 8, b.getSize() - 9) : std::string();
}

/** Pieces that make a reader take its other roads. */
const char* const tokens[] = {
    "nan", "inf", "-inf", "1e309", "-1", "99999999999", "0x10", "", "&amp;", "&#0;", "&#x110000;", "&lt;",
    "\"", "'", "<", ">", "/>", "</", "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>", "=", " ",
    "Verdell", "Workspace", "Live", "Snaps", "Snap", "PARAM", "PresetRef", "id", "value", "version",
    "active", "i", "kick", "lock", "decay", "springs", "presetKind", "factory", "user", "presetFile",
    "Guitar/01-amp-spring.toml", "3", "2", "\xc3", "\xff\xfe", "\xf0\x9f\x8e\xb8",
};

class Mutator
{
public:
    explicit Mutator (std::uint32_t seed) : random (seed) {}

    std::size_t below (std::size_t n) { return n == 0 ? 0 : random() % n; }

    /** The XML text changed in a few places and wrapped with a correct header, so that the
        parser, not the header check, meets the damage. */
    juce::MemoryBlock textMutation (const std::string& seedText)
    {
        std::string t = seedText;
        const auto edits = 1 + below (4);
        for (std::size_t e = 0; e < edits; ++e)
        {
            const auto at = below (t.size() + 1);
            switch (below (5))
            {
                case 0: t.insert (at, tokens[below (std::size (tokens))]); break;
                case 1: t.erase (at, below (24)); break;
                case 2: if (! t.empty()) t[below (t.size())] = (char) random(); break;
                case 3:
                {
                    // A span of the text copied elsewhere: duplicate elements and attributes.
                    const auto from = below (t.size() + 1);
                    t.insert (at, t.substr (from, below (200)));
                    break;
                }
                default:
                {
                    // An attribute value replaced by a token.
                    const auto quote = t.find ('"', at);
                    const auto close = quote == std::string::npos ? std::string::npos : t.find ('"', quote + 1);
                    if (close != std::string::npos)
                        t.replace (quote + 1, close - quote - 1, tokens[below (std::size (tokens))]);
                }
            }
        }
        return binaryXmlBlob (t);
    }

    /** Bytes of the blob changed, header included. */
    juce::MemoryBlock byteMutation (const juce::MemoryBlock& seedBlob)
    {
        juce::MemoryBlock b (seedBlob);
        const auto flips = 1 + below (8);
        for (std::size_t f = 0; f < flips && b.getSize() > 0; ++f)
            static_cast<char*> (b.getData())[below (b.getSize())] = (char) random();
        return b;
    }

    juce::MemoryBlock truncation (const juce::MemoryBlock& seedBlob)
    {
        return juce::MemoryBlock (seedBlob.getData(), below (seedBlob.getSize() + 1));
    }

    juce::MemoryBlock noise()
    {
        juce::MemoryBlock b (below (600));
        for (std::size_t i = 0; i < b.getSize(); ++i)
            static_cast<char*> (b.getData())[i] = (char) random();
        if (b.getSize() >= 8 && below (2) == 0)
        {
            // Most random blobs fail at the marker; half get past it.
            const auto header = binaryXmlBlob ("");
            std::memcpy (b.getData(), header.getData(), 4);
        }
        return b;
    }

    /** The start of one state joined to the end of another. */
    juce::MemoryBlock splice (const std::string& a, const std::string& b)
    {
        return binaryXmlBlob (a.substr (0, below (a.size() + 1)) + b.substr (below (b.size() + 1)));
    }

    std::mt19937 random;
};

/** The processor's state is whole: finite parameters in range, a readable save. */
void expectValid (WorkspaceRig& rig, const juce::MemoryBlock& saved, int round)
{
    for (auto* p : rig.processor->getParameters())
    {
        const float v = p->getValue();
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << "round " << round << " " << p->getName (32);
    }
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr) << "round " << round;
    ASSERT_TRUE (xml->hasTagName ("Verdell")) << "round " << round;
}
} // namespace

TEST (StateFuzz, DamagedStatesNeverCrashAndLeaveAValidState)
{
    // Seeds: a full state with registers and presets, a state from before the workspace
    // existed, and one of a newer format.
    std::vector<juce::MemoryBlock> seeds;
    {
        WorkspaceRig source;
        auto& w = source.workspace();
        w.loadFactory (2);
        w.history.select (1);
        w.loadFactory (13);
        source.set ("kick", 0.25f);
        w.history.select (3);
        source.set ("springs", 0.0f);
        source.tick (6);
        seeds.push_back (saveOf (*source.processor));
    }
    seeds.push_back (binaryXmlBlob ("<Verdell version=\"1\"><PARAM id=\"decay\" value=\"5.0\"/><PARAM id=\"tone\" value=\"900\"/>"
                           "<PARAM id=\"springs\" value=\"1\"/><PARAM id=\"lock\" value=\"1\"/></Verdell>"));
    seeds.push_back (binaryXmlBlob ("<Verdell version=\"3\" device=\"MK-I\"><Workspace schema=\"2\"/></Verdell>"));
    std::vector<std::string> seedTexts;
    for (const auto& s : seeds)
        seedTexts.push_back (textOf (s));

    WorkspaceRig rig;
    Mutator mutate (0x5eed1234u);
    int unchanged = 0, changed = 0, fixedPoints = 0;
    auto previous = saveOf (*rig.processor);

    for (int round = 0; round < blobCount; ++round)
    {
        const auto pick = mutate.below (seeds.size());
        juce::MemoryBlock blob;
        switch (mutate.below (10))
        {
            case 0: case 1: case 2: case 3: blob = mutate.textMutation (seedTexts[pick]); break;
            case 4: case 5: blob = mutate.byteMutation (seeds[pick]); break;
            case 6: blob = mutate.truncation (seeds[pick]); break;
            case 7: blob = mutate.noise(); break;
            case 8: blob = mutate.splice (seedTexts[pick], seedTexts[mutate.below (seeds.size())]); break;
            default: blob = seeds[pick]; break;
        }

        rig.processor->setStateInformation (blob.getData(), (int) blob.getSize());
        const auto saved = saveOf (*rig.processor);
        expectValid (rig, saved, round);
        if (testing::Test::HasFatalFailure())
            return;

        if (saved == previous)
        {
            ++unchanged;
        }
        else
        {
            ++changed;
            // A state it took must read back to itself: restored into a fresh processor,
            // it saves to the same bytes.
            if (changed % fixedPointEvery == 0)
            {
                WorkspaceRig fresh;
                fresh.processor->setStateInformation (saved.getData(), (int) saved.getSize());
                EXPECT_EQ (saveOf (*fresh.processor), saved) << "round " << round;
                ++fixedPoints;
            }
        }
        previous = saved;

        // Now and then the newer format's kept bytes are let go, so later blobs are read.
        if (round % 97 == 0)
        {
            rig.processor->dropKeptSession();
            previous = saveOf (*rig.processor);
        }
    }

    std::cout << "[ figures  ] " << blobCount << " blobs: " << changed << " changed the state, " << unchanged
              << " left it as it was; " << fixedPoints << " taken states read back to themselves\n";
    EXPECT_GT (changed, blobCount / 20);
    EXPECT_GT (unchanged, blobCount / 20);
}
