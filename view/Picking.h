#ifndef TARNWICK_VIEW_PICKING_H
#define TARNWICK_VIEW_PICKING_H

#include <vector>

#include "com/Vector3D.h"
#include "view/ViewCamera.h"

namespace Com {
namespace View {

// One decoded selection hit, as handed to the analysis (nearest first).
class CPickedObject {
 public:
  static constexpr int kNameSlots = 3;

  CPickedObject() : name_count(kNameSlots), names{0, 0, 0} {}

  int name_count;                  // always kNameSlots, whatever the hit's own count
  unsigned int names[kNameSlots];  // the hit's first names; slots past its own count are 0
  Com::CVector3D point;            // the hit's nearest point, in world coordinates
};

// One raw record of an OpenGL selection buffer, before sorting and unprojection.
struct CSelectionHit {
  static constexpr int kMaxNames = 5;

  int name_count;                 // the record's own name count
  unsigned int names[kMaxNames];  // its first names (past name_count: 0)
  double depth_min;               // depths scaled by 2^-31, so in 0..2
  double depth_max;
};

// PICKING WITH OPENGL (a current GL context is needed)

// Prepares a pick at window pixel (x, y), y counted from the top, in a region of
// pick_width x pick_height pixels, through camera: selection buffer, selection mode,
// name stack, pick matrix times the camera's projection (the caller's projection is
// pushed), model-view = the camera's view. The caller then draws with names and calls
// EndPick. buffer holds buffer_size unsigned ints and must outlive EndPick. Returns
// false and changes no GL state for a null buffer, a non-positive buffer or pick size,
// or while a pick is already in progress.
bool BeginPick(int buffer_size, unsigned int* buffer, int x, int y, int pick_width, int pick_height,
               const CViewCamera& camera);

// Ends the pick BeginPick started on buffer with the same (x, y) and camera: restores
// the projection, leaves the model-view matrix selected and rendering on, and decodes
// the hits with DecodePick in the current viewport. Empty when there was no hit, the
// buffer overflowed, or no pick into buffer was in progress (then no GL state changes).
std::vector<CPickedObject> EndPick(unsigned int* buffer, int x, int y, const CViewCamera& camera);

// DECODING (no GL context needed)

// Reads hit_count records from buffer (buffer_size unsigned ints): name count k, minimum
// and maximum depth, then k names, of which the first kMaxNames are kept. Stops before
// a record that does not fit in the buffer. Empty for hit_count <= 0 (no hit, overflow).
std::vector<CSelectionHit> DecodeSelectionBuffer(const unsigned int* buffer, int buffer_size, int hit_count);

// Orders hits by depth_min, nearest first; hits of equal depth keep their buffer order.
void SortHitsByDepth(std::vector<CSelectionHit>& hits);

// Decodes and sorts the buffer, then makes one CPickedObject per hit: the first
// kNameSlots names and the point unprojected from window (x, viewport[3] - y,
// depth_min / 2) through camera and viewport (x, y, width, height). A point that cannot
// be unprojected (empty viewport, singular camera) is left at (0, 0, 0).
std::vector<CPickedObject> DecodePick(const unsigned int* buffer, int buffer_size, int hit_count, int x, int y,
                                      const int viewport[4], const CViewCamera& camera);

}  // namespace View
}  // namespace Com

#endif
