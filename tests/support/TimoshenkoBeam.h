#ifndef TARNWICK_TESTS_SUPPORT_TIMOSHENKOBEAM_H
#define TARNWICK_TESTS_SUPPORT_TIMOSHENKOBEAM_H

#include <vector>

// An independent estimate of a uniform bar's bending modes: the free-free
// Timoshenko beam (shear deformation and rotary inertia), solved on a fine
// mesh of two-node beam elements (linear deflection and rotation, the shear
// integrated at the element's middle, consistent mass), refined twice and
// extrapolated (Richardson, second order), so that its own error is far
// below a cent.

namespace TestSupport {

struct CTimoshenkoBeam {
  double length;                         // metres
  double width;                          // metres
  double thickness;                      // metres: the bending is through it
  double young;                          // pascals: along the length
  double shear;                          // pascals: in the plane of the length and the thickness
  double density;                        // kg/m^3
  double shear_coefficient = 5.0 / 6.0;  // of the rectangle
};

// The count lowest bending frequencies in hertz, lowest first (the two rigid
// modes left out).
std::vector<double> TimoshenkoFreeFreeFrequencies(const CTimoshenkoBeam& beam, int count);

}  // namespace TestSupport

#endif
