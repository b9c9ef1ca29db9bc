#pragma once

#include "toml/ParseError.h"
#include "toml/Value.h"

#include <utility>
#include <variant>

namespace toml
{
/** What a parse gives: the document, or its one error. */
class ParseResult
{
public:
    /** A parsed document. */
    explicit ParseResult (Table document) : outcome (std::move (document)) {}
    /** A refused text. */
    explicit ParseResult (ParseError error) : outcome (error) {}

    /** True when the text parsed. */
    [[nodiscard]] bool ok() const noexcept { return std::holds_alternative<Table> (outcome); }

    /** The document, or null when the text was refused. */
    [[nodiscard]] const Table* document() const noexcept { return std::get_if<Table> (&outcome); }
    /** The document, or null when the text was refused. */
    [[nodiscard]] Table* document() noexcept { return std::get_if<Table> (&outcome); }

    /** The error; meaningful only when the text was refused. */
    [[nodiscard]] ParseError error() const noexcept
    {
        const auto* e = std::get_if<ParseError> (&outcome);
        return e != nullptr ? *e : ParseError {};
    }

private:
    std::variant<Table, ParseError> outcome;
};
} // namespace toml
