#pragma once

#include "verdell/VerdellProcessor.h"

namespace verdell
{
/** The update store and checker an editor asks the processor for. Until the update
    checker exists this holds nothing; the processor already owns it by pointer. */
class VerdellProcessor::Updates
{
};
} // namespace verdell
