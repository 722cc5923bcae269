#pragma once
// The abstract base of the XML parsers.

class CKvXMLParser {
public:
    virtual ~CKvXMLParser() = default;
};
