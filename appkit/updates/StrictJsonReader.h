#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisquel::appkit
{
/** Reads one flat JSON object of plain values, as the maker's update site answers, and
    refuses everything else: nested objects and arrays, more than `maxMembers` members, a
    key given twice, integers beyond ±(2^53 − 1), zero bytes, malformed strings or UTF-8.
    The answer comes from the network, so the reader has no recursion and keeps nothing of
    a refused text. */
class StrictJsonReader
{
public:
    /** What a member's value is. */
    enum class Kind
    {
        string,
        integer,
        otherNumber, ///< a number with a fraction or an exponent; its value is not kept
        boolean,
        null
    };

    /** One member's value. */
    struct Value
    {
        Kind kind = Kind::null;
        std::string text;         ///< a string's decoded UTF-8 bytes
        std::int64_t integer = 0; ///< an integer's value
        bool boolean = false;     ///< a boolean's value
    };

    /** One member, its key decoded to UTF-8 bytes. */
    struct Member
    {
        std::string key;
        Value value;
    };

    /** The members in the order they appeared. */
    using Object = std::vector<Member>;

    /** The most members an object may have. */
    static constexpr std::size_t maxMembers = 32;

    /** The largest integer magnitude kept exactly by every JSON reader: 2^53 − 1. */
    static constexpr std::uint64_t maxIntegerMagnitude = 9007199254740991ull;

    /** The object the body holds, or nothing when the body is refused. */
    [[nodiscard]] static std::optional<Object> readObject (std::string_view body);

    /** The value of the member named `key` (bytes compared), or null when absent. */
    [[nodiscard]] static const Value* find (const Object& object, std::string_view key) noexcept;
};
} // namespace brisquel::appkit
