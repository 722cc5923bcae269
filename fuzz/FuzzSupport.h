#pragma once
// Shared by the fuzz targets: a scratch folder of the process for the readers that take a file
// name, and the folders of the data the build made (sample dictionaries, morphologies).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fuzzsupport {

// The process's own scratch folder (created on first use, under the temporary folder).
const std::string& ScratchFolder();
// `bytes` written as the file `name` of the scratch folder; its full path.
std::string WriteScratch(const std::string& name, std::span<const std::uint8_t> bytes);
// A data file of the build: "data/en-de-sample.lld", "morf/kvmf_de.pdk", ...
std::string BuildFile(const std::string& relative);
// A source file of the project: "sample/morf/kvmf_de.morph", ...
std::string SourceFile(const std::string& relative);
std::string ReadText(const std::string& path);

// The bytes with their data-file header's check bytes recomputed (when they are long enough to
// hold one), so that mutations reach the reader behind the header check.
std::vector<std::uint8_t> SealedCopy(std::span<const std::uint8_t> bytes);

} // namespace fuzzsupport
