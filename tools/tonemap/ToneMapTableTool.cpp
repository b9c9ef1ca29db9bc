// Bakes the tone-mapping table: a 64³ table of our view transform, laid out as the
// renderer reads it, written as a 512 × 512 RGB PNG with 16 bits a channel.
//
//   ToneMapTableTool <output .png>
//
// The output depends on nothing but this program, so two runs give the same bytes.

#include "tools/tonemap/ToneMapCurve.h"

#include <cstdio>
#include <string>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: ToneMapTableTool <output .png>\n");
        return 2;
    }
    std::string error;
    if (! verdell::tools::writePng (verdell::tools::tonemap::bakeTable(), argv[1], error))
    {
        std::fprintf (stderr, "ToneMapTableTool: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
