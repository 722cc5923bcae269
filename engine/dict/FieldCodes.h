#pragma once
// The field-name table of dictionary descriptions: each field an entry can show has a name (used
// in descriptions) and a one-byte code (used in layouts and as the key of "#item" templates).

#include <string_view>

inline constexpr int kFieldEntr = 0x0B;
inline constexpr int kFieldEqui = 0x1C; // "entr" .. "equi" are 0x0B .. 0x1C in table order
inline constexpr int kFieldNumb = 0x1E;
inline constexpr int kFieldWfrq = 0x1F;
inline constexpr int kFieldMtab = 0x20;
inline constexpr int kFieldWsnd = '!';
inline constexpr int kFieldPhrs = '"';
inline constexpr int kFieldMorphTable = 'M'; // "M" and a character: a "#mtra" template

// The code of a field name; -1 when the name is not in the table.
int DictFieldCode(std::string_view name);
// The name of a field code; empty when no field has that code.
std::string_view DictFieldName(int code);
