#pragma once
// The entry window's text for a group of full-text hits (a hit id: an entry id with the special
// bit, the group in bits 8 to 15 and the hit type in the low byte). Each entry that holds hits of
// the id's type is written through the hit template of the slot's entry-window view, a copy of it
// whose first "@" stands for the type's code letter; a type without a letter cuts the copy at the
// "@". Consecutive hits on the same row and attribute write that row once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct LookupContext;
struct DictView;

// The hit template of `view` made for hit type `type` (a field number or its code letter): the
// first "@" replaced by the code letter, or the template cut there when the type has none.
// Empty when the view has no hit template.
std::string HitTemplateFor(const DictView* view, std::uint32_t type);

// Formats the hit id into `out` (cut inside it, terminated). Views without a hit template show
// the group as the engine's hit display does. Returns the length; 0 for an id that names no
// group the context holds, or a slot without a view.
std::size_t TessilFormatHitEntry(LookupContext& context, std::uint32_t id, std::span<char16_t> out);
