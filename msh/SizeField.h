#ifndef TARNWICK_MSH_SIZEFIELD_H
#define TARNWICK_MSH_SIZEFIELD_H

#include <vector>

#include "cad/Cad2D.h"
#include "com/Vector2D.h"

namespace Msh {

// The element length a 2D mesh wants at each point of the plane (model
// coordinates). CMesher2D::SetSizeField makes its edge division and interior
// refinement follow one; without one they use the uniform element length.
class ISizeField {
 public:
  virtual ~ISizeField() = default;
  // The element length at p: positive and finite.
  virtual double LengthAt(const Com::CVector2D& p) const = 0;
};

// How an outline's size field is graded.
struct COutlineGrading {
  double elem_length = 8.0;   // the length away from every feature (> 0)
  double corner_ratio = 8.0;  // at a re-entrant (reflex) vertex the length is elem_length / corner_ratio
  // The length grows by this much per unit distance from a feature: 0.3 is a
  // geometric grading of about 1.3 from element to element, which brings
  // elem_length / 8 back to elem_length within three element lengths.
  double growth = 0.3;
  // A neck of local width w (measured across the outline, along the inward
  // normal of its side) takes elements of length at most w / elements_across.
  double elements_across = 4.0;
  // Near every side the length is at most elem_length / side_ratio (1: no
  // refinement along the sides).
  double side_ratio = 1.0;
};

// The size field of the CAD loops: the uniform elem_length, shrinking
// towards the loops' re-entrant vertices, towards narrow necks and (with a
// side_ratio above 1) towards their sides, growing back smoothly at the rate
// grading.growth. The loops are read once, at construction (each side as
// the CAD divides it finely, so arcs are followed); the field keeps no
// reference to the CAD model. Loops that cannot be walked add nothing.
class COutlineSizeField : public ISizeField {
 public:
  COutlineSizeField(const Cad::ICad2D& cad, const std::vector<unsigned>& loops, const COutlineGrading& grading);
  double LengthAt(const Com::CVector2D& p) const override;

  // What the field is made of, for its tests: the re-entrant vertices found,
  // and the sample points (on the sides, and half a width inside those in a
  // neck) with the length each asks for there.
  const std::vector<Com::CVector2D>& ReflexVertices() const { return reflex_vertices; }
  struct CSample {
    Com::CVector2D position;
    double length;  // at the sample itself: min(elem_length, width / elements_across, side length)
  };
  const std::vector<CSample>& Samples() const { return samples; }

 private:
  COutlineGrading grading;
  std::vector<Com::CVector2D> reflex_vertices;
  std::vector<CSample> samples;  // only those asking for less than elem_length
};

}  // namespace Msh

#endif
