#pragma once

// The TOML subset of preset files: document model, parser, canonical writer and
// compiled documents. Plain C++, no framework.

#include "toml/CompiledDocument.h"
#include "toml/CompiledNode.h"
#include "toml/Decimal.h"
#include "toml/Limits.h"
#include "toml/ParseError.h"
#include "toml/ParseResult.h"
#include "toml/Parser.h"
#include "toml/Position.h"
#include "toml/Table.h"
#include "toml/Value.h"
#include "toml/Writer.h"
