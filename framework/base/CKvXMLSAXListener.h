#pragma once
// A receiver of the XML parser's events. startElement gets the address of the parser's attribute
// map: a handler may take the map over by setting the pointer to nullptr (it then owns and
// deletes the map); otherwise the parser empties it after the event. Character runs are not
// terminated: start is always 0 and length counts units (or bytes).

#include "platform/base/WinTypes.h"

class CKvMapStringToString;

class CKvXMLSAXListener {
public:
    virtual ~CKvXMLSAXListener() = default;
    virtual void startElement(const WCHAR* name, CKvMapStringToString** attributes) = 0;
    virtual void endElement(const WCHAR* name) = 0;
    virtual void characters(const WCHAR* text, INT start, INT length) = 0;
    virtual void charactersNarrow(const char* text, INT start, INT length) = 0;
};
