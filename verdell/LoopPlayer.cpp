#include "verdell/VerdellProcessor.h"

namespace verdell
{
bool VerdellProcessor::LoopPlayer::load (const juce::String&) { return false; }
void VerdellProcessor::LoopPlayer::render (float* const*, int, int) noexcept {}
void VerdellProcessor::LoopPlayer::prepare (double) noexcept {}
juce::String VerdellProcessor::LoopPlayer::getName() const { return name; }
std::pair<int, int> VerdellProcessor::LoopPlayer::getLoopSize() const { return { 0, 0 }; }
double VerdellProcessor::LoopPlayer::getPosition() const { return position; }
void VerdellProcessor::LoopPlayer::lock() const noexcept {}
bool VerdellProcessor::LoopPlayer::tryLock() const noexcept { return true; }
void VerdellProcessor::LoopPlayer::unlock() const noexcept {}

juce::Array<juce::File> defaultLoopFolders() { return {}; }
juce::StringArray loopFolderFiles (const juce::Array<juce::File>&) { return {}; }
} // namespace verdell
