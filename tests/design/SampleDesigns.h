#ifndef TARNWICK_TESTS_DESIGN_SAMPLEDESIGNS_H
#define TARNWICK_TESTS_DESIGN_SAMPLEDESIGNS_H

#include <string>
#include <vector>

#include "design/DesignFile.h"

// Bars whose drawings must read back to their points: the window's initial bar in
// millimetres, a bar in metres far from the origin with coordinates that have no
// short decimal form, and a many-cornered outline in the model's units.
struct SampleDesign {
  std::string name;  // a file name stem
  Design::BarDesign design;
};

std::vector<SampleDesign> SampleDesigns();

#endif
