#include "app/models/PlainText.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextMarkup.h"

std::u16string PlainMarkupLine(const char16_t* markup)
{
    WCHAR* stripped = StripEntryMarkup(markup, nullptr);
    std::u16string plain = stripped ? stripped : u"";
    KvFree(stripped);
    return plain;
}
