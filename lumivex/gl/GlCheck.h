#pragma once

namespace lumivex::gl
{
// The process-wide GL-check countdown. GL errors are read only during the first two full
// frames of the process, whichever renderer draws them: reading errors stalls the GPU,
// and a renderer that was sound for two frames stays so. The countdown is shared by every
// GL thread of the process.

/** True while GL errors are still read (the countdown is above 0). */
[[nodiscard]] bool glCheckActive() noexcept;

/** One full frame is done: the countdown drops by 1 and stops at 0. Safe from any thread. */
void countDownGlCheck() noexcept;

/** Sets the countdown again, to 2 by default. For tests: one test executable draws many
    first frames. */
void resetGlCheckCountdown (int frames = 2) noexcept;
} // namespace lumivex::gl
