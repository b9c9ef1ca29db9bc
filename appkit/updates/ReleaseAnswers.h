#pragma once

#include "appkit/updates/UpdateChecker.h"

#include <string_view>

namespace brisquel::appkit
{
/** Whether a release page URL may be opened: "https://" and `host` (letter case aside),
    then "/", "?", "#" or the end, only URL-safe ASCII, at most 2048 bytes. A further host
    label, a port, "@" or a plain "http://" fail. An empty host accepts nothing. */
[[nodiscard]] bool isAcceptedPageUrl (std::string_view url, std::string_view host);

/** Whether a site answer's "latest" has the required form: three groups of 1 to 6 digits
    split by ".", no group with a leading zero (a lone 0 is fine), not 0.0.0. */
[[nodiscard]] bool isSiteLatestForm (std::string_view text);

/** Reads the maker's site answer: one strict JSON object with "schema" 1, "latest",
    "outdated" (a boolean) and optionally "url" and "notes" (a string or null). */
[[nodiscard]] UpdateChecker::Result parseSiteAnswer (const UpdateChecker& checker, std::string_view body);

/** Reads a GitHub answer: the latest release, or in list mode the release list from which
    `bestTag` picks by the checker's tag prefix. The body must be strict, shallow JSON
    (`isShallowJson`) before the framework's parser sees it. */
[[nodiscard]] UpdateChecker::Result parseReleases (const UpdateChecker& checker, std::string_view body, bool listMode);
} // namespace brisquel::appkit
