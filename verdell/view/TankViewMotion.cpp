// The springs' motion in the picture. It follows the engine's probe once the motion code
// joins; until then the springs rest.

#include "verdell/view/TankView.h"

namespace verdell::view
{
void TankView::stepMotion (float) {}
} // namespace verdell::view
