/*
 * Finds what is drawn under a window pixel with OpenGL's selection mode. BeginPick narrows the
 * view to a small region and makes drawing record hits, the caller draws, and EndPick switches
 * back and has the filled buffer decoded, sorted and unprojected. Between the two calls the state
 * lives in the GL context and the caller's buffer.
 */
#include "view/Picking.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <type_traits>

namespace Com {
namespace View {

static_assert(std::is_same<GLuint, unsigned int>::value, "selection buffers are unsigned int");

namespace {

// OpenGL scales selection depths 0..1 to 0..2^32 - 1.
constexpr double kSelectionDepthScale = 4.656612873077393e-10;  // 2^-31

}  // namespace

bool BeginPick(int buffer_size, unsigned int* buffer, int x, int y, int pick_width, int pick_height,
               const CViewCamera& camera) {
  if (buffer == nullptr || buffer_size <= 0 || pick_width <= 0 || pick_height <= 0) return false;
  // A second BeginPick before EndPick would push the projection twice.
  GLint render_mode = 0;
  glGetIntegerv(GL_RENDER_MODE, &render_mode);
  if (render_mode != GL_RENDER) return false;

  glSelectBuffer(buffer_size, buffer);
  // The buffer has to be set before this switch: OpenGL refuses to enter selection mode without
  // one, and refuses to replace it once there.
  glRenderMode(GL_SELECT);

  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Cleared only now because OpenGL ignores name stack calls outside selection mode. The stack
  // starts empty, so the caller must push a name before loading one.
  glInitNames();

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Multiplied in before the camera's projection, so it acts after it and stretches the pick
  // region over the whole viewport. OpenGL counts y from the bottom: y = 10 in a viewport 100 high
  // becomes 90.
  gluPickMatrix(x, viewport[3] - y, pick_width, pick_height, viewport);
  camera.ApplyProjection();

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  camera.ApplyViewTransform();
  return true;
}

std::vector<CPickedObject> EndPick(unsigned int* buffer, int x, int y, const CViewCamera& camera) {
  // Only end a pick that BeginPick started on this buffer: otherwise popping the
  // projection would take the caller's matrix.
  GLint render_mode = 0;
  glGetIntegerv(GL_RENDER_MODE, &render_mode);
  GLvoid* selection_buffer = nullptr;
  glGetPointerv(GL_SELECTION_BUFFER_POINTER, &selection_buffer);
  if (render_mode != GL_SELECT || buffer == nullptr || selection_buffer != buffer) return {};
  GLint buffer_size = 0;
  glGetIntegerv(GL_SELECTION_BUFFER_SIZE, &buffer_size);

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);

  // Leaving selection mode is what yields the number of hit records, negative when the buffer
  // overflowed.
  const GLint hit_count = glRenderMode(GL_RENDER);
  if (hit_count <= 0) return {};
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  return DecodePick(buffer, buffer_size, hit_count, x, y, viewport, camera);
}

std::vector<CSelectionHit> DecodeSelectionBuffer(const unsigned int* buffer, int buffer_size, int hit_count) {
  std::vector<CSelectionHit> hits;
  if (buffer == nullptr || hit_count <= 0 || buffer_size <= 0) return hits;
  const long long size = buffer_size;
  long long pos = 0;
  for (int i = 0; i < hit_count; ++i) {
    if (size - pos < 3) break;
    const unsigned int name_count = buffer[pos];
    // The check above keeps the left side from going negative before the cast. With size 8, a
    // first record of 2 names ends at 5; a second one claiming 1 name has 0 entries left for it
    // and ends the loop.
    if (static_cast<unsigned long long>(size - pos - 3) < name_count) break;

    CSelectionHit hit = {};
    hit.name_count = static_cast<int>(name_count);
    hit.depth_min = buffer[pos + 1] * kSelectionDepthScale;
    hit.depth_max = buffer[pos + 2] * kSelectionDepthScale;
    // Names past kMaxNames are skipped; the record's end still follows its own count.
    const unsigned int kept = std::min<unsigned int>(name_count, CSelectionHit::kMaxNames);
    for (unsigned int k = 0; k < kept; ++k) hit.names[k] = buffer[pos + 3 + k];
    hits.push_back(hit);
    pos += 3 + static_cast<long long>(name_count);
  }
  return hits;
}

void SortHitsByDepth(std::vector<CSelectionHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(),
                   [](const CSelectionHit& a, const CSelectionHit& b) { return a.depth_min < b.depth_min; });
}

std::vector<CPickedObject> DecodePick(const unsigned int* buffer, int buffer_size, int hit_count, int x, int y,
                                      const int viewport[4], const CViewCamera& camera) {
  std::vector<CSelectionHit> hits = DecodeSelectionBuffer(buffer, buffer_size, hit_count);
  SortHitsByDepth(hits);

  std::vector<CPickedObject> picked;
  picked.reserve(hits.size());
  for (const CSelectionHit& hit : hits) {
    CPickedObject object;
    object.name_count = CPickedObject::kNameSlots;
    for (int k = 0; k < CPickedObject::kNameSlots; ++k) object.names[k] = hit.names[k];
    // The stored depth runs to almost 2, so half of it is the 0..1 window depth that unprojection
    // expects.
    camera.UnProjectWindowPoint(x, viewport[3] - y, hit.depth_min * 0.5, viewport, object.point);
    picked.push_back(object);
  }
  return picked;
}

}  // namespace View
}  // namespace Com
