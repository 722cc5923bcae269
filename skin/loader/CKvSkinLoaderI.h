#pragma once
// The skin loader: reads a skin's text as a stream of elements into a CKvSkinBuilder. Each parse
// answers 0 when the whole text was read and every element closed, and -1 when the text could not
// be read or ended with elements still open (with one diagnostic naming the text and the
// innermost open element). The results are the XML parser's (0 and -1), whose ParseText the
// loader's is.

#include "platform/base/WinTypes.h"

class CKvSkinBuilder;

class CKvSkinLoaderI {
public:
    virtual ~CKvSkinLoaderI() = default;
    // A file of the system (its text in the system code page).
    virtual INT ParseFile(const WCHAR* path) = 0;
    // UTF-16 text; encoding is the code of the 8-bit texts it includes.
    virtual INT ParseText(const WCHAR* text, INT encoding) = 0;
    // 8-bit text: the skin's own text, in UTF-8.
    virtual INT ParseNarrowText(const char* text) = 0;
    virtual void SetBuilder(CKvSkinBuilder* builder) = 0;
};
