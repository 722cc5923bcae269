#pragma once
// The ids of the words that a search over a direction's morphology reports (similar words, the
// keypad): the words are collected through the morphology context's output callback and looked
// up in every slot of the direction.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct DictContext;
struct DictionarySet;
struct MorphContext;

// Runs `search` over the morphology of the context's direction (nothing without one) and appends
// the ids of the words it reports, up to `capacity`.
void MorphologyWordIds(DictContext& context, DictionarySet& set,
    const std::function<void(MorphContext&)>& search, std::vector<std::uint32_t>& ids,
    std::size_t capacity);
