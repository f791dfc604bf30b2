// The 3D functions: points arrive as loose doubles and are built into the engine's vectors and
// matrices on the stack for the one call.
#include "engine/bridge/Convert.h"
#include "engine/bridge/Vessik.h"
#include "engine/data/Vector.h"

using namespace zrv::nerrix;
using namespace zrv::vessik;

namespace {

// The faces the bridge draws carry no normal; -100 for facing and tilt means "not given".
constexpr double kNoFacing = -100.0;

}  // namespace

extern "C" {

// The lambdas here and below that capture do so by reference, so onNode and onNodes have to run
// them before returning; one kept for later would read dead parameters.
void GE_Resource_X3DCreate(int32_t handle, int32_t width, int32_t height) {
  onNode(handle, [&](RESOURCE& n) { n.X3DCREATE(width, height); });
}
// All three values go through colourArg, light and depthRange as well as colour; a raw value here
// would reach the node unconverted.
void GE_Resource_X3DClear(int32_t handle, int32_t colour, int32_t light, int32_t depthRange) {
  onNode(handle, [&](RESOURCE& n) { n.X3DCLEAR(colourArg(colour), colourArg(light), colourArg(depthRange)); });
}
void GE_Resource_X3DClearZ(int32_t handle) {
  onNode(handle, [](RESOURCE& n) { n.X3DCLEARZ(); });
}
void GE_Resource_X3DNext(int32_t handle) {
  onNode(handle, [](RESOURCE& n) { n.X3DNEXT(); });
}
// Two nodes take part, and the lambda receives them in the order of the handles: n for handle,
// target for targetHandle. Of the fade values only fadeColor is converted.
void GE_Resource_X3DRender(int32_t handle, int32_t targetHandle, int32_t mode, int32_t fadeDivide,
                           int32_t fadeOffset, int32_t fadeColor) {
  onNodes(handle, targetHandle, [&](RESOURCE& n, RESOURCE& target) {
    n.X3DRENDER(target, mode, fadeDivide, fadeOffset, colourArg(fadeColor));
  });
}

// Corner i belongs to texture point i, so the two arrays below must be filled in the same order.
void GE_Resource_X3DTexture3Skin(int32_t handle, int32_t textureHandle, double x1, double y1, double z1, double x2,
                                 double y2, double z2, double x3, double y3, double z3, double s1, double t1,
                                 double s2, double t2, double s3, double t3, int32_t visibleFront,
                                 int32_t visibleBack, int32_t drawMode, int32_t keyColour, int32_t transparency,
                                 int32_t split) {
  onNodes(handle, textureHandle, [&](RESOURCE& n, RESOURCE& texture) {
    VECTOR points[3] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}};
    // Texture points share the VECTOR type with the corners but arrive with two coordinates, so
    // the third is set to 0.
    VECTOR texturePoints[3] = {{s1, t1, 0}, {s2, t2, 0}, {s3, t3, 0}};
    // visibleBack is reduced to a plain bool, so 1, 2 and -1 count the same, while visibleFront
    // goes through truthArg. split follows the two facing values here, although it comes straight
    // after transparency in the exported list.
    n.X3DTEXTURE3SKIN(texture, points, texturePoints, truthArg(visibleFront), visibleBack != 0, drawMode,
                      colourArg(keyColour), alphaArg(transparency), nullptr, kNoFacing, kNoFacing, split);
  });
}

// Takes the same path as the three-corner call. The corners are passed on in the order given,
// without sorting or checking.
void GE_Resource_X3DTexture4Skin(int32_t handle, int32_t textureHandle, double x1, double y1, double z1, double x2,
                                 double y2, double z2, double x3, double y3, double z3, double x4, double y4,
                                 double z4, double s1, double t1, double s2, double t2, double s3, double t3,
                                 double s4, double t4, int32_t visibleFront, int32_t visibleBack, int32_t drawMode,
                                 int32_t keyColour, int32_t transparency, int32_t split) {
  onNodes(handle, textureHandle, [&](RESOURCE& n, RESOURCE& texture) {
    const VECTOR points[4] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}, {x4, y4, z4}};
    const VECTOR texturePoints[4] = {{s1, t1, 0}, {s2, t2, 0}, {s3, t3, 0}, {s4, t4, 0}};
    n.X3DTEXTURE4SKIN(texture, points, texturePoints, truthArg(visibleFront), visibleBack != 0, drawMode,
                      colourArg(keyColour), alphaArg(transparency), nullptr, kNoFacing, kNoFacing, split);
  });
}

// Unlike GE_Resource_X3DTexture4Skin this takes no texture points; how the texture lies on the
// face is left to X3DTEXTURE4.
void GE_Resource_X3DTexture4(int32_t handle, int32_t textureHandle, double x1, double y1, double z1, double x2,
                             double y2, double z2, double x3, double y3, double z3, double x4, double y4, double z4,
                             int32_t visibleFront, int32_t visibleBack, int32_t drawMode, int32_t keyColour,
                             int32_t transparency, int32_t split) {
  onNodes(handle, textureHandle, [&](RESOURCE& n, RESOURCE& texture) {
    const VECTOR points[4] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}, {x4, y4, z4}};
    n.X3DTEXTURE4(texture, points, truthArg(visibleFront), visibleBack != 0, drawMode, colourArg(keyColour),
                  alphaArg(transparency), nullptr, kNoFacing, kNoFacing, split);
  });
}

// The last three integers are unnamed and have no influence on the result, but they belong to the
// exported signature. C linkage carries no parameter types, so removing them would still link with
// callers that pass them.
void GE_Resource_X3DTextureFat3(int32_t handle, int32_t textureHandle, double x1, double y1, double z1, double x2,
                                double y2, double z2, double x3, double y3, double z3, int32_t mirror, int32_t,
                                int32_t, int32_t) {
  onNodes(handle, textureHandle, [&](RESOURCE& n, RESOURCE& texture) {
    const VECTOR points[3] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}};
    // The corners come before the texture here, the reverse of the skin calls above.
    n.X3DFAT(points, texture, truthArg(mirror));
  });
}

void GE_Resource_X3DTextureFat4(int32_t handle, int32_t textureHandle, double x1, double y1, double z1, double x2,
                                double y2, double z2, double x3, double y3, double z3, double x4, double y4,
                                double z4, int32_t mirror, int32_t, int32_t, int32_t) {
  onNodes(handle, textureHandle, [&](RESOURCE& n, RESOURCE& texture) {
    const VECTOR points[4] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}, {x4, y4, z4}};
    n.X3DFAT4(points, texture, truthArg(mirror));
  });
}

// The position is a temporary that ends with this statement, so a node that keeps the light has to
// keep its own copy of the vector.
void GE_Resource_X3DLight(int32_t handle, double x, double y, double z, double radius, int32_t colour) {
  onNode(handle, [&](RESOURCE& n) { n.X3DLIGHT(VECTOR(x, y, z), radius, colourArg(colour)); });
}
void GE_Resource_X3DFlashlight(int32_t handle, double x, double y, double z, double radius, int32_t colour) {
  onNode(handle, [&](RESOURCE& n) { n.X3DFLASHLIGHT(VECTOR(x, y, z), radius, colourArg(colour)); });
}

// Looks up the nodes, builds the matrices and the position, then draws and hands the position
// back. x, y and z are both input and output. If one of them is null, or the target or one of the
// fourteen map handles finds no node, the function returns before drawing and the caller's
// position stays as it was.
void GE_Resource_X3DTerrain(int32_t handle, double* x, double* y, double* z, double v0, double v1, double v2,
                            double v3, double v4, double v5, double v6, double v7, double v8, double v9, double v10,
                            double v11, double v12, double v13, double v14, double v15, double c0, double c1,
                            double c2, double c3, double c4, double c5, double c6, double c7, double c8, double c9,
                            double c10, double c11, double c12, double c13, double c14, double c15,
                            int32_t mapGeo1, int32_t mapTexture1, int32_t mapRotate1, int32_t mapGeo2,
                            int32_t mapTexture2, int32_t mapRotate2, int32_t mapGeo3, int32_t mapTexture3,
                            int32_t mapRotate3, int32_t mapGeoT, int32_t mapTextureT, int32_t mapRotateT,
                            int32_t mapView, int32_t textures, int32_t tileX, int32_t tileY, int32_t tileZ,
                            int32_t tileOversize, int32_t viewDistance, int32_t viewAngle, int32_t viewStand) {
  if (!x || !y || !z) return;
  auto target = nodeOf(handle);
  if (!target) return;
  // The order is a contract with the call below, which picks the maps by index: 0 is mapGeo1, 3 is
  // mapGeo2, 12 is mapView and 13 is textures. The entries share one type, so a handle put in the
  // wrong place compiles without complaint.
  const int32_t handles[14] = {mapGeo1, mapTexture1, mapRotate1, mapGeo2,    mapTexture2, mapRotate2, mapGeo3,
                               mapTexture3, mapRotate3, mapGeoT, mapTextureT, mapRotateT, mapView, textures};
  RESOURCE* maps[14];
  for (int i = 0; i < 14; ++i) {
    maps[i] = nodeOf(handles[i]);
    // The pointers are dereferenced below without another test, so one missing map has to stop the
    // call here.
    if (!maps[i]) return;
  }
  const double viewValues[16] = {v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13, v14, v15};
  const double conValues[16] = {c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15};
  MATRIX view, viewCon;
  // Copies in flat order, v5 to view.m[5] and c5 to viewCon.m[5], without transposing, so the
  // caller must supply the values in the layout of MATRIX.
  for (int i = 0; i < 16; ++i) {
    view.m[i] = viewValues[i];
    viewCon.m[i] = conValues[i];
  }
  // The call gets this local vector, not the caller's doubles; those are overwritten only after it
  // has returned.
  VECTOR position(*x, *y, *z);
  target->X3DTERRAIN(position, view, viewCon, *maps[0], *maps[1], *maps[2], *maps[3], *maps[4], *maps[5], *maps[6],
                     *maps[7], *maps[8], *maps[9], *maps[10], *maps[11], *maps[12], *maps[13], tileX, tileY, tileZ,
                     tileOversize, viewDistance, viewAngle, viewStand);
  *x = position.x;
  *y = position.y;
  *z = position.z;
}

}  // extern "C"
