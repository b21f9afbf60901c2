/*
 * Picks at compile time the libxml2 calls that fit LIBXML_VERSION, so callers see one interface.
 * The context that new_context makes is what the other functions work on; parse_utf8 drives it,
 * and results leave through its SAX handler, not as a returned tree.
 */
#include "lookup/html/libxml_compat.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlversion.h>

#include <stdexcept>
#include <utility>

namespace lirvanto::html::compat {

htmlParserCtxtPtr new_context(htmlSAXHandler* sax, void* user_data) {
#if LIBXML_VERSION >= 21100
    return htmlNewSAXParserCtxt(sax, user_data);
#else
    htmlParserCtxtPtr ctxt = htmlNewParserCtxt();
    if (ctxt) {
        *ctxt->sax = *sax;
        // The callbacks get this as their first argument; a new context otherwise passes itself.
        ctxt->userData = user_data;
    }
    return ctxt;
#endif
}

std::size_t parse_position(htmlParserCtxtPtr ctxt) {
#if LIBXML_VERSION >= 21500
    unsigned long position = 0;
    if (xmlCtxtGetInputPosition(ctxt, 0, nullptr, nullptr, nullptr, &position) < 0) return 0;
    return position;
#else
    const long position = xmlByteConsumed(ctxt);
    // Failure comes back as -1, which would turn into a huge offset if cast, so it reads as 0.
    return position < 0 ? 0 : static_cast<std::size_t>(position);
#endif
}

xmlDictPtr parser_dict(htmlParserCtxtPtr ctxt) {
#if LIBXML_VERSION >= 21400
    return xmlCtxtGetDict(ctxt);
#else
    return ctxt->dict;
#endif
}

void parse_utf8(htmlParserCtxtPtr ctxt, xmlInputReadCallback read, xmlInputCloseCallback close,
                void* read_context, int options) {
#if LIBXML_VERSION >= 21300
    xmlDocPtr own = htmlCtxtReadIO(ctxt, read, close, read_context, nullptr, "UTF-8", options);
    // Any tree built along the way is unwanted and belongs to this function.
    if (own) xmlFreeDoc(own);
#else
    // Before 2.13, naming an encoding to htmlCtxtReadIO installs a converter even for
    // UTF-8, and an unnamed one is guessed; an input stream can say UTF-8 instead.
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateIO(read, close, read_context, XML_CHAR_ENCODING_UTF8);
    if (!buffer) throw std::runtime_error("HTML parser failed");
    xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_UTF8);
    if (!input) {
        // No stream has taken the buffer yet, so it must be freed separately; below, freeing the
        // stream frees both.
        xmlFreeParserInputBuffer(buffer);
        throw std::runtime_error("HTML parser failed");
    }
    if (inputPush(ctxt, input) < 0) {
        xmlFreeInputStream(input);
        throw std::runtime_error("HTML parser failed");
    }
    htmlCtxtUseOptions(ctxt, options);
    // Not among the options this release's HTML parser takes over.
    ctxt->options |= options & XML_PARSE_HUGE;
    htmlParseDocument(ctxt);
    // Clearing myDoc keeps the context from holding a dangling pointer.
    if (ctxt->myDoc) xmlFreeDoc(std::exchange(ctxt->myDoc, nullptr));
#endif
}

}  // namespace lirvanto::html::compat
