#pragma once
// Conversions between the engine's glm values and Bullet's. Both use the same axes and units.

#include <LinearMath/btTransform.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline btVector3 to_bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat to_glm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform to_bt(glm::quat r, glm::vec3 p) { return btTransform(to_bt(r), to_bt(p)); }

}  // namespace engine
