#pragma once
// The error of the cycle design. Every failure of the design that is not a CO2
// state error (CO2Error) is a CycleError carrying the one message the user reads.
#include <exception>
#include <string>

struct CycleError : std::exception {
    std::string message;

    explicit CycleError(std::string text) : message(std::move(text)) {}

    const char* what() const noexcept override { return message.c_str(); }
};
