#pragma once

namespace brisquel::space::engines
{
/** The cage on the springs: locking fades the tank out over 60 ms, then it is fully locked
    (silent, and its owner clears it); unlocking fades it back in over as long. The fade's
    gain, 1 - smoothstep (position), scales the tank's feed and the output while it runs.

    Use: prepare (rate); setLocked when the setting changes; reset to jump to the setting;
    step once a sample while isFading. Nothing here allocates. */
class LockFade
{
public:
    /** Takes the rate (the fade's step per sample); the setting and the position stay. */
    void prepare (double sampleRate) noexcept;

    /** Takes the lock setting: a fade starts toward it, and unlocking ends "fully locked" at once. */
    void setLocked (bool lock) noexcept;

    /** Ends any fade at the setting: fully locked with gain 0, or open with gain 1. */
    void reset() noexcept;

    /** One sample of the fade (call only while isFading); true at the sample where a lock
        completes, when the owner clears the tank. */
    [[nodiscard]] bool step() noexcept;

    /** 1-based sample within the next `limit` steps at which a lock completes, or 0: the
        same float steps as step takes, without taking them. */
    [[nodiscard]] int samplesUntilLocked (int limit) const noexcept;

    /** The lock setting. */
    [[nodiscard]] bool isLocked() const noexcept { return locked; }
    /** True while the fade runs. */
    [[nodiscard]] bool isFading() const noexcept { return fading; }
    /** True once a lock has completed, until unlocking. */
    [[nodiscard]] bool isFullyLocked() const noexcept { return fullyLocked; }
    /** The gain the fade applies: 1 open, 0 fully locked. */
    [[nodiscard]] float gain() const noexcept { return gainNow; }
    /** The fade's position: 0 open, 1 locked. */
    [[nodiscard]] float position() const noexcept { return positionNow; }

private:
    bool locked = false;
    float positionNow = 0.0f, target = 0.0f, gainNow = 1.0f, stepSize = 0.0f;
    bool fading = false;
    bool fullyLocked = false;
};
} // namespace brisquel::space::engines
