#pragma once

#include <string_view>

namespace lirvanto {

// The decoder's name for an encoding label as browsers read labels (the WHATWG Encoding
// Standard's table), for every encoding the decoder can read: "koi8-ru" is KOI8-U,
// "utf-16" is UTF-16LE, "latin1" is windows-1252. `label` is lower case and trimmed; an
// empty result means the table does not list it.
std::string_view decoder_name_for_label(std::string_view label);

}  // namespace lirvanto
