/*
 * Builds the text form of a language, with the nested locale flattened to a form such as "en_US".
 */
#include "domain/language.h"

#include "core/ordered_json.h"
#include "domain/record_text.h"

QString Language::toString() const {
    return RecordText(u"Language")
        .field(u"code", code)
        .field(u"name", name)
        .field(u"nativeName", nativeName)
        .field(u"flag", flag)
        .field(u"locale", locale.toString())
        .toString();
}
