#include "verdell/Updates.h"

namespace verdell
{
Updates::Updates() = default;
Updates::~Updates() = default;
} // namespace verdell
