#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace verdell::ui
{
/** Picks the tank model (row 0: "MK-I", "MK-II") and the look (row 1: "A", "B", "C").
    It reports a pick and changes nothing itself: the editor answers with `setState`.
    Message thread only. */
class LookPicker final : public juce::Component
{
public:
    /** Both models enabled: one flag byte per model, model 0 in the low byte. */
    static constexpr int allModels = 0x0101;

    /** A row and an item of the picker; (−1, −1) is none. */
    struct Item
    {
        int row = -1;   ///< 0 models, 1 looks
        int item = -1;  ///< position in the row

        [[nodiscard]] bool operator== (const Item&) const = default;
    };

    LookPicker();

    /** A model was picked (0 or 1). */
    std::function<void (int model)> onModel;
    /** A look was picked (0, 1 or 2). */
    std::function<void (int look)> onLook;

    /** Shows `model` and `look` selected and the models of `enabledMask` enabled;
        repaints when anything changed. */
    void setState (int model, int look, int enabledMask);

    /** The model shown selected. */
    [[nodiscard]] int getModel() const noexcept { return model; }
    /** The look shown selected. */
    [[nodiscard]] int getLook() const noexcept { return look; }
    /** The enabled-model mask. */
    [[nodiscard]] int getEnabledModels() const noexcept { return enabledModels; }
    /** Whether model `index` may be picked. */
    [[nodiscard]] bool isModelEnabled (int index) const noexcept;
    /** The item under the pointer. */
    [[nodiscard]] Item getHovered() const noexcept { return hovered; }

    /** An item's box in local coordinates. */
    [[nodiscard]] juce::Rectangle<float> itemBounds (int row, int item) const noexcept;
    /** The item whose hit area (its box grown a little) holds `position`, or none. */
    [[nodiscard]] Item itemAt (juce::Point<float> position) const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    int model = 1;
    int look = 0;
    int enabledModels = allModels;
    Item hovered;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookPicker)
};
} // namespace verdell::ui
