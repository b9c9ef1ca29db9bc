#pragma once

#include "toml/Value.h"

#include <string>
#include <vector>

namespace verdell::test
{
/** A named document that the writer can write. */
struct CorpusDocument
{
    std::string name;
    toml::Table document;
};

/** Documents over every kind, form and edge the canonical writer handles. */
const std::vector<CorpusDocument>& writableCorpus();

/** A typical preset document. */
toml::Table presetDocument();
} // namespace verdell::test
