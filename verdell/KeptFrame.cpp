/*
 * Decides whether a kept picture can be drawn at all.
 */
#include "verdell/KeptFrame.h"

namespace verdell
{
bool KeptFrame::isValid() const noexcept
{
    return image.isValid() && width > 0 && height > 0 && scale > 0.0f;
}
} // namespace verdell
