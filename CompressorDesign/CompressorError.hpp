#pragma once
// The compressor designer's error: one case, `invalid`, carrying the sentence
// the user reads.
#include <string>
#include <utility>

#include "MachineCommon/MachineRecords.hpp"

class CompressorError : public MachineError {
public:
    explicit CompressorError(std::string message) : MachineError(std::move(message)) {}
    static CompressorError invalid(std::string message) { return CompressorError(std::move(message)); }
};
