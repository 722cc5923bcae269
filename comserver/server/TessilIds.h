#pragma once
// What the lookup server and its hosts share: the class, its ProgID, the dispatch members and the
// product's registry key.

#include "platform/com/Guid.h"

inline constexpr CLSID CLSID_PdkWord {
    0xDA4A39DB, 0x7940, 0x4009, {0x98, 0x29, 0x99, 0xF9, 0x07, 0x9C, 0xE3, 0xE9}};
inline constexpr IID IID_IPdkWordDispatch {
    0x662C1280, 0x7C35, 0x4946, {0x80, 0x1E, 0x79, 0x03, 0x92, 0x8E, 0x98, 0x9D}};
inline constexpr const char16_t* kPdkWordProgId = u"Tessil.PdkWord";
inline constexpr const char16_t* kPdkWordClassKey
    = u"CLSID\\{DA4A39DB-7940-4009-9829-99F9079CE3E9}";
inline constexpr const char16_t* kProductKey = u"SOFTWARE\\Kelvor\\Pandrik\\5.0";

// The dispatch members, numbered as every host knows them.
enum PdkWordMember : long {
    kInitData = 1,
    kDoneData = 2,
    kLangRsrc = 3,
    kDirPdk = 4,
    kEntrFind = 5,
    kWordRead = 6,
    kTranList = 7,
    kPosInfo = 8,
    kRunPandrik = 9,
    kInitView = 10,
    kDoneView = 11,
    kUpdateView = 12,
    kMoveWindow = 13,
    kShowWindow = 14,
};

// Limits of the out strings (units, the terminator included).
inline constexpr std::size_t kHeadwordOutUnits = 257;
inline constexpr std::size_t kTranslationOutUnits = 2049;
