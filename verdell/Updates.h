#pragma once

namespace verdell
{
/** The update store and checker an editor asks the processor for. Until the update
    checker exists this holds nothing; the processor already owns it by pointer, made when
    an editor first asks. */
class Updates
{
public:
    Updates();
    ~Updates();
};
} // namespace verdell
