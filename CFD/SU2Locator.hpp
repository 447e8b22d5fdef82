#pragma once
// Finding the solver executable SU2_CFD. Only an absolute path to a regular,
// executable file counts; nothing is looked up through PATH or a shell.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace SU2Locator {

// In order: the configured path ("~" expanded to the home folder), the given
// helpers folder, the folder in SU2_RUN, /usr/local/bin, /usr/bin and
// ~/SU2/bin, each with "SU2_CFD" and only when absolute.
std::vector<std::filesystem::path> candidates(const std::optional<std::string>& configured,
                                              const std::optional<std::filesystem::path>& helpersFolder);

// The first candidate that is an executable regular file, or none.
std::optional<std::filesystem::path> locate(const std::optional<std::string>& configured,
                                            const std::optional<std::filesystem::path>& helpersFolder);

bool isExecutableFile(const std::filesystem::path& path);

// The user's home folder: HOME when absolute, else the password database; empty when neither.
std::filesystem::path homeFolder();

} // namespace SU2Locator
