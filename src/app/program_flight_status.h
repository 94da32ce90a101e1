#pragma once
// What pilot input reads of the program's state: the control switch and the drone's flying bit.

#include "app/types_and_vars.h"
#include "input/pilot_input.h"

namespace ornix {

class ProgramFlightStatus final : public FlightStatus {
 public:
  explicit ProgramFlightStatus(const TypesAndVars& vars) : vars_(vars) {}
  bool ControlEnabled() const override { return vars_.controlEnabled; }
  bool Flying() const override { return vars_.navdata.State().Flying(); }

 private:
  const TypesAndVars& vars_;
};

}  // namespace ornix
