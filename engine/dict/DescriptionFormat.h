#pragma once
// The binary dictionary description: a typed data file of type "LE"
// (engine/files/DataFileFormat.h). Read by engine/dict/DescriptionFile.h, written by
// tools/descwriter/. Little-endian.
//
// Header fields besides the common ones:
//   OFFSET  SIZE  FIELD
//      128     4  body size in bytes (at most the file's size less the header)
//      134     2  number of groups
//      136     2  number of titles
//      138     2  number of views
//      140     2  number of help records
// The body follows the header: groups, help records, titles, views, one after another. Every
// text is packed text (engine/text/PackedText.h, initial class 0), one after another.
//   group:  u8 flags; name; u8 n + n localised names ("en:Name|Alt"); lang1; lang2;
//           list1 (flags & 1); list2 (flags & 2)
//   help:   u8 flags; name; u8 n + n texts; mask; language code; u8 ucmd; ukey (flags & 1)
//   title:  u8 flags; name; u8 n + n localised names; u8 n + n view names; icon;
//           wave (flags & 1); pict (flags & 2); copy (flags & 0x10)
//   view:   u8 flags A; u8 flags B; name; u8 options ('M' bit 0, 'H' bit 4);
//           u8 n + n layouts in the order head, sens, grps, deri, phrs, hdex;
//           u8 n + n templates, each "<section><key>:<template>" with the section character
//           '%' "#item", '#' "#mtra", '[' "#emph", ']' "#list" (any other character keeps the
//           previous section and is part of the key);
//           indt; u8 length + colour table (four bytes a colour: letter, red, green, blue;
//           at most 100 bytes are kept); u8 n + n tab texts;
//           aggr, vlnk, sep1, sep2 by flags A bits 0-3; rsens, rcoll, rsamp, ridis by flags B
//           bits 0-3
// Layouts, "aggr", "vlnk" and "#item" keys hold field names ("%entr"), converted to field codes
// on load as the text form is: the codes themselves cannot be packed.
// A title's name is its mask; a title read from this form has no options.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kLeBodySizeField = 128;
inline constexpr std::size_t kLeGroupCountField = 134;
inline constexpr std::size_t kLeTitleCountField = 136;
inline constexpr std::size_t kLeViewCountField = 138;
inline constexpr std::size_t kLeHelpCountField = 140;

inline constexpr std::uint8_t kLeGroupList1 = 0x01;
inline constexpr std::uint8_t kLeGroupList2 = 0x02;
inline constexpr std::uint8_t kLeHelpUkey = 0x01;
inline constexpr std::uint8_t kLeTitleWave = 0x01;
inline constexpr std::uint8_t kLeTitlePict = 0x02;
inline constexpr std::uint8_t kLeTitleCopy = 0x10;
// View flags A bits 0-3: aggr, vlnk, sep1, sep2; flags B bits 0-3: rsens, rcoll, rsamp, ridis.
inline constexpr int kLeViewOptionalTexts = 4;
inline constexpr char kLeSectionChars[] = "%#[]";
inline constexpr char kLeTemplateSeparator = ':';
inline constexpr std::size_t kLeMaxColourBytes = 100;
