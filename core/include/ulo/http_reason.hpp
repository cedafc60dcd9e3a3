#pragma once
// Standard reason phrases of HTTP statuses. HTTP/2 carries none on the wire,
// so messages that name a status take the phrase from here.

#include <string_view>

namespace ulo {

// The phrase for `code` ("Not Found" for 404), empty for an unlisted code.
std::string_view http_reason_phrase(long code);

}  // namespace ulo
