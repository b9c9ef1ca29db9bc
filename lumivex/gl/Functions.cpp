#include "lumivex/gl/Functions.h"

#include <cstring>

namespace lumivex::gl
{
namespace
{
// Turns the object pointer a lookup returns into the entry's function pointer type. Both
// are the same size on every platform with GL; the copy avoids a cast the language only
// conditionally supports.
template <typename FunctionPointer>
void assign (FunctionPointer& entry, void* address)
{
    static_assert (sizeof (FunctionPointer) == sizeof (void*));
    std::memcpy (&entry, &address, sizeof (entry));
}
} // namespace

bool Functions::load (const ProcLookup& lookup, std::string& missing)
{
    missing.clear();
    if (! lookup)
    {
        missing = "(no lookup)";
        return false;
    }

#define LUMIVEX_GL_LOAD_REQUIRED(ret, name, params)         \
    assign (name, lookup ("gl" #name));                     \
    if (name == nullptr)                                    \
        missing += (missing.empty() ? "" : " ") + std::string ("gl" #name);
#define LUMIVEX_GL_LOAD_OPTIONAL(ret, name, params) assign (name, lookup ("gl" #name));

    LUMIVEX_GL_REQUIRED_FUNCTIONS (LUMIVEX_GL_LOAD_REQUIRED)
    LUMIVEX_GL_OPTIONAL_FUNCTIONS (LUMIVEX_GL_LOAD_OPTIONAL)

#undef LUMIVEX_GL_LOAD_REQUIRED
#undef LUMIVEX_GL_LOAD_OPTIONAL
    return missing.empty();
}

bool Functions::complete() const
{
#define LUMIVEX_GL_CHECK_SET(ret, name, params) \
    if (name == nullptr)                        \
        return false;
    LUMIVEX_GL_REQUIRED_FUNCTIONS (LUMIVEX_GL_CHECK_SET)
#undef LUMIVEX_GL_CHECK_SET
    return true;
}
} // namespace lumivex::gl
