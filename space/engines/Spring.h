#pragma once

namespace brisquel::space::engines
{
/** The spring-tank reverb. */
class Spring
{
};
} // namespace brisquel::space::engines
