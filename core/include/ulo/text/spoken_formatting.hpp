#pragma once
// Spoken formatting commands: the punctuation and layout a French speaker
// dictates ("virgule", "point à la ligne", "ouvrez les guillemets" ...)
// written as marks, with a capital after a sentence end. A command word used
// as content ("la virgule est mal placée", "deux virgule cinq", "un point de
// vue", an address) stays a word; a text without any command is returned
// exactly as given.

#include <string>
#include <string_view>

namespace ulo::spoken_formatting {

// Never fails. Ill-formed UTF-8 comes out as U+FFFD.
std::string apply(std::string_view text);

}  // namespace ulo::spoken_formatting
