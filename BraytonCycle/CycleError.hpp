#pragma once
// The error of the cycle design. Every failure of the design that is not a CO2
// state error (CO2Error) is a CycleError carrying the one message the user
// reads; its numbers keep their quantities, so a page shows it in its units.
#include "EngineeringUnits/UnitMessage.hpp"

#include <exception>
#include <string>

struct CycleError : std::exception, UnitMessageError {
    UnitMessage messageInUnits;
    std::string message; // the SI text

    explicit CycleError(UnitMessage text)
        : messageInUnits(std::move(text)), message(messageInUnits.text(UnitSystem::si)) {}

    const char* what() const noexcept override { return message.c_str(); }
    const UnitMessage& unitMessage() const noexcept override { return messageInUnits; }
};
