#pragma once

namespace toml
{
} // namespace toml
