/*
 * Puts the processor's editor inside a holder component that becomes a child of the host's X11
 * window, and translates sizes between them. A size from the host goes through setSize to the
 * holder and on to the editor; a size the editor takes by itself goes to the holder and then to
 * the host as a request. applyingHostSize keeps the two paths apart. The host counts physical
 * pixels and the components logical ones, with physicalScale as the factor. Without an editor
 * there is no holder, and the public calls return false.
 */
#include "targets/clap/ClapEditor.h"

#include "appkit/support/JuceInternals.h"

#include <cmath>
#include <cstring>

namespace verdell::clap
{
/** The top-level component in the host's window: it follows the editor's size and
    tells the host when the editor changes it. */
class ClapEditor::Holder final : public juce::Component
{
public:
    explicit Holder (ClapEditor& ownerToUse) : owner (ownerToUse)
    {
        setOpaque (true);
    }

    /** Set while a size from the host is being applied, so it is not sent back. */
    bool applyingHostSize = false;

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void resized() override
    {
        if (applyingHostSize && owner.editor != nullptr)
            owner.editor->setBounds (getLocalBounds());
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (applyingHostSize || child == nullptr)
            return;
        setSize (child->getWidth(), child->getHeight());
        // Without a peer the holder is not in a window yet, so sizes set while the constructor
        // runs ask the host for nothing.
        if (getPeer() != nullptr && owner.requestResize != nullptr)
        {
            uint32_t width = 0, height = 0;
            if (owner.getSize (width, height))
                owner.requestResize (width, height);
        }
    }

private:
    ClapEditor& owner;
};

ClapEditor::ClapEditor (juce::AudioProcessor& processor, ResizeRequest requestResizeToUse)
    : requestResize (std::move (requestResizeToUse))
{
    editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return;
    holder = std::make_unique<Holder> (*this);
    holder->setSize (editor->getWidth(), editor->getHeight());
    holder->addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, 0);
}

ClapEditor::~ClapEditor()
{
    // The window goes while both components still exist, then the editor before the holder that
    // has it as a child.
    if (holder != nullptr)
        holder->removeFromDesktop();
    editor.reset(); // the editor tells the processor it is gone
    holder.reset();
    brisquel::appkit::support::JuceInternals::flushX11();
}

double ClapEditor::physicalScale() const
{
    double scale = holder != nullptr ? holder->getDesktopScaleFactor() : 1.0;
    // The peer's factor counts only once setParent has made a window, so the same logical size can
    // give other pixels before and after.
    if (holder != nullptr)
        if (auto* peer = holder->getPeer())
            scale *= peer->getPlatformScaleFactor();
    return scale > 0.0 ? scale : 1.0;
}

bool ClapEditor::getSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr)
        return false;
    const auto scale = physicalScale();
    width = static_cast<uint32_t> (std::lround (editor->getWidth() * scale));
    height = static_cast<uint32_t> (std::lround (editor->getHeight() * scale));
    return true;
}

bool ClapEditor::canResize() const
{
    return editor != nullptr && editor->isResizable();
}

bool ClapEditor::getResizeHints (clap_gui_resize_hints_t& hints) const
{
    if (! canResize())
        return false;
    hints = {};
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;
    if (auto* constrainer = editor->getConstrainer())
    {
        constexpr double aspectDenominator = 1000.0;
        if (const auto ratio = constrainer->getFixedAspectRatio(); ratio > 0.0)
        {
            hints.preserve_aspect_ratio = true;
            // A ratio of 1.5 becomes 1500 to 1000, as the hints take whole numbers.
            hints.aspect_ratio_width = static_cast<uint32_t> (std::lround (ratio * aspectDenominator));
            hints.aspect_ratio_height = static_cast<uint32_t> (aspectDenominator);
        }
    }
    return true;
}

juce::Rectangle<int> ClapEditor::constrainedLogical (uint32_t width, uint32_t height) const
{
    const auto scale = physicalScale();
    juce::Rectangle<int> bounds (0, 0, static_cast<int> (std::lround (width / scale)),
                                 static_cast<int> (std::lround (height / scale)));
    // Only the bottom and right edges count as dragged, so the size changes from the top left
    // corner. Callers check canResize first, because editor is dereferenced here.
    if (auto* constrainer = editor->getConstrainer())
        constrainer->checkBounds (bounds, editor->getBounds().withZeroOrigin(), {}, false, false, true, true);
    return bounds;
}

bool ClapEditor::adjustSize (uint32_t& width, uint32_t& height) const
{
    if (! canResize())
        return false;
    // Rounding both ways can shift a size by itself: at scale 1.5, 1000 pixels become 667 logical
    // and come back as 1001.
    const auto bounds = constrainedLogical (width, height);
    const auto scale = physicalScale();
    width = static_cast<uint32_t> (std::lround (bounds.getWidth() * scale));
    height = static_cast<uint32_t> (std::lround (bounds.getHeight() * scale));
    return true;
}

bool ClapEditor::setSize (uint32_t width, uint32_t height)
{
    if (editor == nullptr)
        return false;
    if (! canResize())
    {
        // A fixed-size editor accepts only the size it already has.
        uint32_t currentWidth = 0, currentHeight = 0;
        return getSize (currentWidth, currentHeight) && currentWidth == width && currentHeight == height;
    }
    const auto bounds = constrainedLogical (width, height);
    // Raised before the holder is sized, as resized passes the bounds to the editor only while it
    // is set; it drops back on return.
    const juce::ScopedValueSetter<bool> applying (holder->applyingHostSize, true);
    holder->setSize (bounds.getWidth(), bounds.getHeight());
    brisquel::appkit::support::JuceInternals::flushX11();
    return true;
}

bool ClapEditor::setParent (const clap_window_t& window)
{
    if (holder == nullptr || window.api == nullptr || std::strcmp (window.api, CLAP_WINDOW_API_X11) != 0
        || window.x11 == 0)
        return false;
    holder->addToDesktop (0, reinterpret_cast<void*> (window.x11));
    brisquel::appkit::support::JuceInternals::flushX11();
    // The peer stands for the window just made, so its presence decides the result.
    return holder->getPeer() != nullptr;
}

bool ClapEditor::setVisible (bool shouldBeVisible)
{
    if (holder == nullptr)
        return false;
    holder->setVisible (shouldBeVisible);
    brisquel::appkit::support::JuceInternals::flushX11();
    return true;
}
} // namespace verdell::clap
