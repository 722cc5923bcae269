#pragma once
// Packed text as the data files store it: the codes of TextPack up to and including the end
// code, without the zero byte TextPack writes behind them.

#include <cstdint>
#include <string>
#include <vector>

std::vector<std::uint8_t> PackField(const std::string& text, int initialClass);
