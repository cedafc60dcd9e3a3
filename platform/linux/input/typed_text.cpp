/*
 * Filters code points in order, counting every control character it drops or replaces.
 */
#include "typed_text.hpp"

namespace ulo::platform::x11 {
namespace {

bool is_control(char32_t point) { return point < 0x20 || (point >= 0x7F && point <= 0x9F); }

}  // namespace

TypeableText typeable_text(const std::vector<char32_t>& points, bool terminal) {
  TypeableText typeable;
  typeable.points.reserve(points.size());
  for (const char32_t point : points) {
    if (!is_control(point)) {
      typeable.points.push_back(point);
      continue;
    }
    const bool layout = point == U'\n' || point == U'\t';
    if (layout && !terminal) {
      typeable.points.push_back(point);
      continue;
    }
    // A replaced character counts too: for a terminal, a line feed then U+0007 adds one space and
    // 2 to `dropped`.
    ++typeable.dropped;
    if (layout) typeable.points.push_back(U' ');
  }
  return typeable;
}

}  // namespace ulo::platform::x11
