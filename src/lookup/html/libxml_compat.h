#pragma once

// The few calls of libxml2's HTML parser whose names or forms differ between the releases
// the program builds against (2.9.14 on).

#include <libxml/HTMLparser.h>
#include <libxml/dict.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlversion.h>

#include <cstddef>

namespace lirvanto::html::compat {

// Whether the parser reads the content of textarea, title, xmp, iframe, noembed, noframes
// and plaintext as text, as a browser does (from 2.14, whose tokenizer is the HTML
// Standard's); older releases parse markup there.
inline constexpr bool READS_TEXT_ELEMENTS_AS_TEXT = LIBXML_VERSION >= 21400;

htmlParserCtxtPtr new_context(htmlSAXHandler* sax, void* user_data);

// How many bytes of the page the parser has read.
std::size_t parse_position(htmlParserCtxtPtr ctxt);

// The parser's dictionary of names.
xmlDictPtr parser_dict(htmlParserCtxtPtr ctxt);

// Parses the page that `read` hands over, as UTF-8, into the SAX handler of `ctxt`.
void parse_utf8(htmlParserCtxtPtr ctxt, xmlInputReadCallback read, xmlInputCloseCallback close,
                void* read_context, int options);

}  // namespace lirvanto::html::compat
