/* Engine bridge ZRV_Vessik: the graphics engine ZRV_Nerrix as plain C functions over 32-bit handles.
 *
 * The engine classes and any C or C++ program call these functions instead of the engine's classes:
 * every engine object crosses as a handle, text as Windows-1252 bytes, vectors and matrices as loose
 * doubles. Colour arithmetic, picture transfer, the display resolution, byte scrambling and the
 * password hash are computed here; every other function forwards to one member of an engine object.
 * The class library binds the functions by name at the first call (platform/NativeLibrary.h), so
 * each export has a function type, <name>Fn, that such a caller declares its pointer with.
 *
 * Handles. A handle is an entry of the process's handle table (platform/HandleTable.h), never an
 * address:
 *   - resource handle: a node made by GE_Resource_Create, owned by the caller until
 *     GE_Resource_Delete;
 *   - child handle: a node inside a tree (GE_Resource_GetName/GetIndex/GetOffset), owned by its
 *     parent; it reaches nothing once the node is destroyed (the parent cleared, re-created,
 *     copied or loaded over, the child removed, an ancestor deleted);
 *   - screen handle: the display server's screen image (GE_Server_Screen);
 *   - string handle: an engine string made by GE_String_Create, owned until GE_String_Delete;
 *   - stream handle: a QZFILE that a C++ program registers itself, as
 *     HandleTable::instance().addShared<QZFILE>(...) or addWeak<QZFILE>(...).
 * A node has one handle for its life, so asking for the same child twice gives the same number and
 * a lookup that answers "the node itself" gives back the handle passed in. A handle that is 0,
 * stale or of another kind makes a function do nothing and return 0; GE_Resource_Delete of a child
 * or screen handle and GE_String_Delete of anything it did not make do nothing.
 *
 * Values. Integers are signed 32-bit; colours are engine colours 0xAARRGGBB. Truth values arrive
 * in 32-bit slots (the lowest byte counts, 0 false) and leave as one byte, 0 or 1. Draw parameters
 * are draw mode, key colour and transparency (the lowest byte of its slot counts). Texts are
 * zero-terminated 1252 bytes read only during the call; a null text reads as empty. Output buffers
 * are the caller's and get no terminator. Pixel buffers of the picture transfer are memory handles
 * of the handle table (a DIB section's pixel address from CreateDIBSection is one): rows that do
 * not lie wholly inside the registered block are not touched.
 *
 * Threads: none of its own; the engine is not reentrant, so one thread calls the bridge. */
#ifndef ZRV_ENGINE_BRIDGE_VESSIK_H
#define ZRV_ENGINE_BRIDGE_VESSIK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZRV_VESSIK_LIBRARY "ZRV_Vessik"

#if defined(ZRV_VESSIK_BUILDING)
#define ZRV_VESSIK_API __attribute__((visibility("default")))
#else
#define ZRV_VESSIK_API
#endif

/* ---- library ------------------------------------------------------------------------------ */

/* Answers 42; nothing uses it. */
typedef int32_t fnVBDLLFn(void);
ZRV_VESSIK_API fnVBDLLFn fnVBDLL;
/* Holds 0; nothing changes it. */
ZRV_VESSIK_API extern int32_t nVBDLL;

/* ---- display server and input (all on the engine's one server) ------------------------------ */

/* Takes a window of the program (its hwnd) as owner of engine messages and sound. */
typedef void GE_InitFn(int32_t hwnd);
/* Sets the window size and title, full screen on and stay-on-top off, the screen image's width
 * and height fields, then opens the display. A display started here is always full screen. */
typedef void GE_Server_StartFn(int32_t width, int32_t height, const char* title, int32_t hInstance);
/* Closes the display; as in the engine, this ends the process. */
typedef void GE_Server_EndFn(void);
typedef void GE_Server_DoEventsFn(void);
typedef void GE_Server_RenderFn(void);
/* The screen handle. */
typedef int32_t GE_Server_ScreenFn(void);
typedef int32_t GE_Keyboard_LastFn(void);
typedef int32_t GE_Keyboard_CurrentFn(void);
/* Whether the key is down; 0 for codes outside 0..1999. */
typedef uint8_t GE_Keyboard_PressedFn(int32_t keyCode);
typedef int32_t GE_Mouse_XFn(void);
typedef int32_t GE_Mouse_YFn(void);
typedef int32_t GE_Mouse_DXFn(void);
typedef int32_t GE_Mouse_DYFn(void);
/* 1 left, 2 right, 4 Shift held. */
typedef int32_t GE_Mouse_ButtonFn(void);
typedef uint8_t GE_Mouse_OverFn(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
typedef uint8_t GE_Mouse_DownFn(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
typedef void GE_Mouse_RangeFn(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
typedef void GE_Mouse_SetFn(int32_t x, int32_t y);

ZRV_VESSIK_API GE_InitFn GE_Init;
ZRV_VESSIK_API GE_Server_StartFn GE_Server_Start;
ZRV_VESSIK_API GE_Server_EndFn GE_Server_End;
ZRV_VESSIK_API GE_Server_DoEventsFn GE_Server_DoEvents;
ZRV_VESSIK_API GE_Server_RenderFn GE_Server_Render;
ZRV_VESSIK_API GE_Server_ScreenFn GE_Server_Screen;
ZRV_VESSIK_API GE_Keyboard_LastFn GE_Keyboard_Last;
ZRV_VESSIK_API GE_Keyboard_CurrentFn GE_Keyboard_Current;
ZRV_VESSIK_API GE_Keyboard_PressedFn GE_Keyboard_Pressed;
ZRV_VESSIK_API GE_Mouse_XFn GE_Mouse_X;
ZRV_VESSIK_API GE_Mouse_YFn GE_Mouse_Y;
ZRV_VESSIK_API GE_Mouse_DXFn GE_Mouse_DX;
ZRV_VESSIK_API GE_Mouse_DYFn GE_Mouse_DY;
ZRV_VESSIK_API GE_Mouse_ButtonFn GE_Mouse_Button;
ZRV_VESSIK_API GE_Mouse_OverFn GE_Mouse_Over;
ZRV_VESSIK_API GE_Mouse_DownFn GE_Mouse_Down;
ZRV_VESSIK_API GE_Mouse_RangeFn GE_Mouse_Range;
ZRV_VESSIK_API GE_Mouse_SetFn GE_Mouse_Set;

/* ---- resource trees and files ---------------------------------------------------------------- */

/* A new node built by CREATE (type, name, a, b, c): its resource handle, 0 when it cannot be made.
 * For a String node (type 5) a is a memory handle of the text (0: empty), since no address fits a
 * 32-bit slot here. */
typedef int32_t GE_Resource_CreateFn(int32_t type, const char* name, int32_t a, int32_t b, int32_t c);
/* CREATE on an existing node (children and data dropped); a as for GE_Resource_Create. */
typedef void GE_Resource_ReCreateFn(int32_t handle, int32_t type, const char* name, int32_t a, int32_t b,
                                    int32_t c);
/* The target becomes a deep copy of the source: note the order, source first. */
typedef void GE_Resource_CopyFn(int32_t sourceHandle, int32_t targetHandle);
typedef void GE_Resource_ClearFn(int32_t handle);
typedef void GE_Resource_RenameFn(int32_t handle, const char* name);
typedef void GE_Resource_ResizeFn(int32_t handle, int32_t bytes);
/* Resource files by Windows path, and over a stream handle; result codes are dropped. */
typedef void GE_Resource_SaveFileFn(int32_t handle, const char* path);
typedef void GE_Resource_LoadFileFn(int32_t handle, const char* path);
typedef void GE_Resource_SaveFn(int32_t handle, int32_t streamHandle);
typedef void GE_Resource_LoadFn(int32_t handle, int32_t streamHandle);
/* The child's index, -1 when none. */
typedef int32_t GE_Resource_FindFn(int32_t handle, const char* name);
typedef uint8_t GE_Resource_ExistsFn(int32_t handle, const char* name);
/* Appends a deep copy of the child node, keeping its name. */
typedef void GE_Resource_AddFn(int32_t handle, int32_t childHandle);
/* The child's handle, or handle itself when there is no such child. */
typedef int32_t GE_Resource_GetNameFn(int32_t handle, const char* name);
typedef int32_t GE_Resource_GetIndexFn(int32_t handle, int32_t index);
typedef int32_t GE_Resource_GetOffsetFn(int32_t handle, const char* name, int32_t offset);
/* 1 removed, 0 none. */
typedef int32_t GE_Resource_RemoveNameFn(int32_t handle, const char* name);
typedef int32_t GE_Resource_RemoveIndexFn(int32_t handle, int32_t index);
typedef int32_t GE_Resource_GetXFn(int32_t handle);
typedef int32_t GE_Resource_GetYFn(int32_t handle);
typedef int32_t GE_Resource_GetCountFn(int32_t handle);
/* Destroys a node made by GE_Resource_Create with its subtree; 0, child and screen handles are
 * ignored. */
typedef void GE_Resource_DeleteFn(int32_t handle);

ZRV_VESSIK_API GE_Resource_CreateFn GE_Resource_Create;
ZRV_VESSIK_API GE_Resource_ReCreateFn GE_Resource_ReCreate;
ZRV_VESSIK_API GE_Resource_CopyFn GE_Resource_Copy;
ZRV_VESSIK_API GE_Resource_ClearFn GE_Resource_Clear;
ZRV_VESSIK_API GE_Resource_RenameFn GE_Resource_Rename;
ZRV_VESSIK_API GE_Resource_ResizeFn GE_Resource_Resize;
ZRV_VESSIK_API GE_Resource_SaveFileFn GE_Resource_SaveFile;
ZRV_VESSIK_API GE_Resource_LoadFileFn GE_Resource_LoadFile;
ZRV_VESSIK_API GE_Resource_SaveFn GE_Resource_Save;
ZRV_VESSIK_API GE_Resource_LoadFn GE_Resource_Load;
ZRV_VESSIK_API GE_Resource_FindFn GE_Resource_Find;
ZRV_VESSIK_API GE_Resource_ExistsFn GE_Resource_Exists;
ZRV_VESSIK_API GE_Resource_AddFn GE_Resource_Add;
ZRV_VESSIK_API GE_Resource_GetNameFn GE_Resource_GetName;
ZRV_VESSIK_API GE_Resource_GetIndexFn GE_Resource_GetIndex;
ZRV_VESSIK_API GE_Resource_GetOffsetFn GE_Resource_GetOffset;
ZRV_VESSIK_API GE_Resource_RemoveNameFn GE_Resource_RemoveName;
ZRV_VESSIK_API GE_Resource_RemoveIndexFn GE_Resource_RemoveIndex;
ZRV_VESSIK_API GE_Resource_GetXFn GE_Resource_GetX;
ZRV_VESSIK_API GE_Resource_GetYFn GE_Resource_GetY;
ZRV_VESSIK_API GE_Resource_GetCountFn GE_Resource_GetCount;
ZRV_VESSIK_API GE_Resource_DeleteFn GE_Resource_Delete;

/* ---- pixels, picture files and text ------------------------------------------------------------ */

typedef void GE_Resource_PixelFn(int32_t handle, int32_t x, int32_t y, int32_t colour, int32_t drawMode,
                                 int32_t keyColour, int32_t transparency);
/* The pixel's colour, 0 outside the image. */
typedef int32_t GE_Resource_PointFn(int32_t handle, int32_t x, int32_t y);
typedef int32_t GE_Resource_AlphaFn(int32_t handle, int32_t x, int32_t y);
typedef void GE_Resource_FillFn(int32_t handle, int32_t colour, int32_t drawMode, int32_t keyColour,
                                int32_t transparency);
/* The image's memory device context, 0 without one. */
typedef int32_t GE_Resource_DCFn(int32_t handle);
/* BMP files: 1 done, 0 not. */
typedef int32_t GE_Resource_ImportFn(int32_t handle, const char* path);
typedef int32_t GE_Resource_ImportAlphaFn(int32_t handle, const char* path, const char* alphaPath);
typedef int32_t GE_Resource_ExportFn(int32_t handle, const char* path);
typedef int32_t GE_Resource_CombineFn(int32_t handle, int32_t bitmapHandle, int32_t alphaHandle);
typedef void GE_Resource_SaveJPEGFn(int32_t handle, const char* path, int32_t quality);
typedef void GE_Resource_LoadJPEGFn(int32_t handle, const char* path);
/* Encodes into buffer, which must hold width x height x 4 + 1024 bytes (nothing is written past
 * them); answers the bytes written, 0 when nothing was (a null buffer included). */
typedef int32_t GE_Resource_StoreJPEGFn(int32_t handle, char* buffer, int32_t quality);
typedef void GE_Resource_ReadJPEGFn(int32_t handle, const char* buffer, int32_t length);
/* Platform text into the image's device context (platform colours 0x00BBGGRR). */
typedef void GE_Resource_TxOutFn(int32_t handle, int32_t x, int32_t y, const char* text);
typedef void GE_Resource_TextOutFn(int32_t handle, int32_t x, int32_t y, const char* text, int32_t colour,
                                   const char* fontName, double fontSize, int32_t align, int32_t italic,
                                   int32_t bold, int32_t outline, int32_t outlineColour, int32_t angle,
                                   int32_t antiAlias);

ZRV_VESSIK_API GE_Resource_PixelFn GE_Resource_Pixel;
ZRV_VESSIK_API GE_Resource_PointFn GE_Resource_Point;
ZRV_VESSIK_API GE_Resource_AlphaFn GE_Resource_Alpha;
ZRV_VESSIK_API GE_Resource_FillFn GE_Resource_Fill;
ZRV_VESSIK_API GE_Resource_DCFn GE_Resource_DC;
ZRV_VESSIK_API GE_Resource_ImportFn GE_Resource_Import;
ZRV_VESSIK_API GE_Resource_ImportAlphaFn GE_Resource_ImportAlpha;
ZRV_VESSIK_API GE_Resource_ExportFn GE_Resource_Export;
ZRV_VESSIK_API GE_Resource_CombineFn GE_Resource_Combine;
ZRV_VESSIK_API GE_Resource_SaveJPEGFn GE_Resource_SaveJPEG;
ZRV_VESSIK_API GE_Resource_LoadJPEGFn GE_Resource_LoadJPEG;
ZRV_VESSIK_API GE_Resource_StoreJPEGFn GE_Resource_StoreJPEG;
ZRV_VESSIK_API GE_Resource_ReadJPEGFn GE_Resource_ReadJPEG;
ZRV_VESSIK_API GE_Resource_TxOutFn GE_Resource_TxOut;
ZRV_VESSIK_API GE_Resource_TextOutFn GE_Resource_TextOut;

/* ---- drawing ----------------------------------------------------------------------------------- */

typedef void GE_Resource_LineFn(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour,
                                int32_t drawMode, int32_t keyColour, int32_t transparency);
typedef void GE_Resource_LineAAFn(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour,
                                  int32_t transparency);
/* A horizontal line: the row comes first. */
typedef void GE_Resource_LineXFn(int32_t handle, int32_t y, int32_t x1, int32_t x2, int32_t colour, int32_t clip,
                                 int32_t drawMode, int32_t keyColour, int32_t transparency);
typedef void GE_Resource_BoxFn(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour,
                               int32_t filled, int32_t drawMode, int32_t keyColour, int32_t transparency);
typedef void GE_Resource_BorderDottedFn(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                        int32_t colour1, int32_t colour2, int32_t drawMode, int32_t keyColour,
                                        int32_t transparency);
typedef void GE_Resource_CircleFn(int32_t handle, int32_t x, int32_t y, int32_t radius, int32_t colour,
                                  int32_t filled, int32_t drawMode, int32_t keyColour, int32_t transparency);
typedef void GE_Resource_PolyFn(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                int32_t y3, int32_t colour, int32_t drawMode, int32_t keyColour,
                                int32_t transparency);
typedef void GE_Resource_Poly4Fn(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                 int32_t y3, int32_t x4, int32_t y4, int32_t colour, int32_t drawMode,
                                 int32_t keyColour, int32_t transparency);
typedef void GE_Resource_PolyClipFn(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                    int32_t y3, int32_t colour, int32_t clipX1, int32_t clipY1, int32_t clipX2,
                                    int32_t clipY2, int32_t drawMode, int32_t keyColour, int32_t transparency);
typedef void GE_Resource_PolyClip4Fn(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                     int32_t y3, int32_t x4, int32_t y4, int32_t colour, int32_t clipX1,
                                     int32_t clipY1, int32_t clipX2, int32_t clipY2, int32_t drawMode,
                                     int32_t keyColour, int32_t transparency);
typedef void GE_Resource_GradientFn(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double angle,
                                    int32_t colour1, int32_t colour2, int32_t drawMode, int32_t keyColour,
                                    int32_t transparency);
typedef void GE_Resource_GradientXFn(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                     int32_t colour1, int32_t colour2, int32_t drawMode, int32_t keyColour,
                                     int32_t transparency);
typedef void GE_Resource_GradientYFn(int32_t handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                     int32_t colour1, int32_t colour2, int32_t drawMode, int32_t keyColour,
                                     int32_t transparency);
typedef void GE_Resource_TextureFn(int32_t handle, int32_t sourceHandle, int32_t x1, int32_t y1, int32_t x2,
                                   int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4, int32_t offsetX,
                                   int32_t offsetY, int32_t drawMode, int32_t keyColour, int32_t transparency);
typedef void GE_Resource_MaskFn(int32_t handle, int32_t maskFromHandle, int32_t steps, int32_t currentStep,
                                int32_t colour1, int32_t colour2, int32_t drawMode, int32_t keyColour,
                                int32_t transparency);

ZRV_VESSIK_API GE_Resource_LineFn GE_Resource_Line;
ZRV_VESSIK_API GE_Resource_LineAAFn GE_Resource_LineAA;
ZRV_VESSIK_API GE_Resource_LineXFn GE_Resource_LineX;
ZRV_VESSIK_API GE_Resource_BoxFn GE_Resource_Box;
ZRV_VESSIK_API GE_Resource_BorderDottedFn GE_Resource_BorderDotted;
ZRV_VESSIK_API GE_Resource_CircleFn GE_Resource_Circle;
ZRV_VESSIK_API GE_Resource_PolyFn GE_Resource_Poly;
ZRV_VESSIK_API GE_Resource_Poly4Fn GE_Resource_Poly4;
ZRV_VESSIK_API GE_Resource_PolyClipFn GE_Resource_PolyClip;
ZRV_VESSIK_API GE_Resource_PolyClip4Fn GE_Resource_PolyClip4;
ZRV_VESSIK_API GE_Resource_GradientFn GE_Resource_Gradient;
ZRV_VESSIK_API GE_Resource_GradientXFn GE_Resource_GradientX;
ZRV_VESSIK_API GE_Resource_GradientYFn GE_Resource_GradientY;
ZRV_VESSIK_API GE_Resource_TextureFn GE_Resource_Texture;
ZRV_VESSIK_API GE_Resource_MaskFn GE_Resource_Mask;

/* ---- copies and geometry ---------------------------------------------------------------------- */

typedef void GE_Resource_StampFn(int32_t handle, int32_t x, int32_t y, double angle, double scale,
                                 int32_t sourceHandle, int32_t drawMode, int32_t keyColour, int32_t transparency,
                                 int32_t antiAlias);
/* The rectangle copies; each passes 0 as the engine's silhouette colour. */
typedef void GE_Resource_ClipFn(int32_t handle, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2,
                                int32_t sourceHandle, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                                int32_t drawMode, int32_t keyColour, int32_t transparency);
typedef void GE_Resource_Clip2Fn(int32_t handle, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2,
                                 int32_t sourceHandle, int32_t sx1, int32_t sy1, int32_t drawMode, int32_t keyColour,
                                 int32_t transparency);
typedef void GE_Resource_Clip3Fn(int32_t handle, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2,
                                 int32_t sourceHandle, int32_t drawMode, int32_t keyColour, int32_t transparency);
typedef void GE_Resource_Clip4Fn(int32_t handle, int32_t dx, int32_t dy, int32_t sourceHandle, int32_t sx1,
                                 int32_t sy1, int32_t sx2, int32_t sy2, int32_t drawMode, int32_t keyColour,
                                 int32_t transparency);
typedef void GE_Resource_Clip5Fn(int32_t handle, int32_t dx, int32_t dy, int32_t sourceHandle, int32_t sx,
                                 int32_t sy, int32_t drawMode, int32_t keyColour, int32_t transparency);
typedef void GE_Resource_Clip6Fn(int32_t handle, int32_t dx, int32_t dy, int32_t sourceHandle, int32_t drawMode,
                                 int32_t keyColour, int32_t transparency);
typedef void GE_Resource_Clip7Fn(int32_t handle, int32_t sourceHandle, int32_t drawMode, int32_t keyColour,
                                 int32_t transparency);
typedef void GE_Resource_Clip8Fn(int32_t handle, int32_t sourceHandle);
typedef void GE_Resource_TurnLeftFn(int32_t handle, int32_t sourceHandle);
typedef void GE_Resource_TurnRightFn(int32_t handle, int32_t sourceHandle);
typedef void GE_Resource_TurnFn(int32_t handle, int32_t sourceHandle);
typedef void GE_Resource_FlipXFn(int32_t handle, int32_t sourceHandle);
typedef void GE_Resource_FlipYFn(int32_t handle, int32_t sourceHandle);
typedef void GE_Resource_ScaleFn(int32_t handle, int32_t sourceHandle);

ZRV_VESSIK_API GE_Resource_StampFn GE_Resource_Stamp;
ZRV_VESSIK_API GE_Resource_ClipFn GE_Resource_Clip;
ZRV_VESSIK_API GE_Resource_Clip2Fn GE_Resource_Clip2;
ZRV_VESSIK_API GE_Resource_Clip3Fn GE_Resource_Clip3;
ZRV_VESSIK_API GE_Resource_Clip4Fn GE_Resource_Clip4;
ZRV_VESSIK_API GE_Resource_Clip5Fn GE_Resource_Clip5;
ZRV_VESSIK_API GE_Resource_Clip6Fn GE_Resource_Clip6;
ZRV_VESSIK_API GE_Resource_Clip7Fn GE_Resource_Clip7;
ZRV_VESSIK_API GE_Resource_Clip8Fn GE_Resource_Clip8;
ZRV_VESSIK_API GE_Resource_TurnLeftFn GE_Resource_TurnLeft;
ZRV_VESSIK_API GE_Resource_TurnRightFn GE_Resource_TurnRight;
ZRV_VESSIK_API GE_Resource_TurnFn GE_Resource_Turn;
ZRV_VESSIK_API GE_Resource_FlipXFn GE_Resource_FlipX;
ZRV_VESSIK_API GE_Resource_FlipYFn GE_Resource_FlipY;
ZRV_VESSIK_API GE_Resource_ScaleFn GE_Resource_Scale;

/* ---- filters ---------------------------------------------------------------------------------- */

typedef void GE_Resource_ChangeHSVFn(int32_t handle, double hFactor, double hOffset, double sFactor,
                                     double sOffset, double vFactor, double vOffset, int32_t drawMode,
                                     int32_t keyColour, int32_t transparency);
/* Three tables of 256 bytes each. */
typedef void GE_Resource_GammaFn(int32_t handle, const char* redTable, const char* greenTable,
                                 const char* blueTable, int32_t drawMode, int32_t keyColour, int32_t transparency);
typedef void GE_Resource_GammaCurveRGBFn(int32_t handle, double red, double green, double blue, int32_t drawMode,
                                         int32_t keyColour, int32_t transparency);
typedef void GE_Resource_GammaCurveFn(int32_t handle, double value, int32_t drawMode, int32_t keyColour,
                                      int32_t transparency);
typedef GE_Resource_GammaCurveRGBFn GE_Resource_ContrastRGBFn;
typedef GE_Resource_GammaCurveFn GE_Resource_ContrastFn;
typedef GE_Resource_GammaCurveRGBFn GE_Resource_BrightnessRGBFn;
typedef GE_Resource_GammaCurveFn GE_Resource_BrightnessFn;
typedef GE_Resource_GammaCurveRGBFn GE_Resource_IntensityRGBFn;
typedef GE_Resource_GammaCurveFn GE_Resource_IntensityFn;
typedef void GE_Resource_InvertRGBFn(int32_t handle, int32_t red, int32_t green, int32_t blue, int32_t drawMode,
                                     int32_t keyColour, int32_t transparency);
typedef void GE_Resource_InvertFn(int32_t handle, int32_t drawMode, int32_t keyColour, int32_t transparency);
typedef void GE_Resource_StepsRGBFn(int32_t handle, int32_t levelsR, int32_t levelsG, int32_t levelsB,
                                    int32_t drawMode, int32_t keyColour, int32_t transparency);
typedef void GE_Resource_StepsFn(int32_t handle, int32_t levels, int32_t drawMode, int32_t keyColour,
                                 int32_t transparency);
/* The ranges of hue, saturation and value over the image, into six caller cells. */
typedef void GE_Resource_GetHSVFn(int32_t handle, double* hMin, double* hMax, double* sMin, double* sMax,
                                  double* vMin, double* vMax);
typedef void GE_Resource_ChannelSwapFn(int32_t handle, int32_t channel1, int32_t channel2);
typedef void GE_Resource_ChannelCopyFn(int32_t handle, int32_t fromChannel, int32_t toChannel);
/* Swaps this image's channel with the other image's channel. */
typedef void GE_Resource_ChannelSwapExtFn(int32_t handle, int32_t myChannel, int32_t otherHandle,
                                          int32_t otherChannel);
/* Copies the source's channel into the target's: the first handle is the source. */
typedef void GE_Resource_ChannelCopyExtFn(int32_t sourceHandle, int32_t fromChannel, int32_t targetHandle,
                                          int32_t toChannel);
/* A convolution; kernel byte i stands for the value byte - 128 (128 is 0). */
typedef void GE_Resource_EffectFn(int32_t handle, const char* kernelBytes, int32_t kernelWidth,
                                  int32_t kernelHeight, int32_t divisor);
typedef void GE_Resource_AddImageFn(int32_t handle, int32_t myOffset, int32_t myFactor, int32_t otherHandle,
                                    int32_t otherOffset, int32_t otherFactor, int32_t divisor);
typedef void GE_Resource_TranslateFn(int32_t handle, int32_t redOffset, int32_t redFactor, int32_t greenOffset,
                                     int32_t greenFactor, int32_t blueOffset, int32_t blueFactor, int32_t divisor);
typedef void GE_Resource_MosaicFn(int32_t handle, int32_t cellWidth, int32_t cellHeight);

ZRV_VESSIK_API GE_Resource_ChangeHSVFn GE_Resource_ChangeHSV;
ZRV_VESSIK_API GE_Resource_GammaFn GE_Resource_Gamma;
ZRV_VESSIK_API GE_Resource_GammaCurveRGBFn GE_Resource_GammaCurveRGB;
ZRV_VESSIK_API GE_Resource_GammaCurveFn GE_Resource_GammaCurve;
ZRV_VESSIK_API GE_Resource_ContrastRGBFn GE_Resource_ContrastRGB;
ZRV_VESSIK_API GE_Resource_ContrastFn GE_Resource_Contrast;
ZRV_VESSIK_API GE_Resource_BrightnessRGBFn GE_Resource_BrightnessRGB;
ZRV_VESSIK_API GE_Resource_BrightnessFn GE_Resource_Brightness;
ZRV_VESSIK_API GE_Resource_IntensityRGBFn GE_Resource_IntensityRGB;
ZRV_VESSIK_API GE_Resource_IntensityFn GE_Resource_Intensity;
ZRV_VESSIK_API GE_Resource_InvertRGBFn GE_Resource_InvertRGB;
ZRV_VESSIK_API GE_Resource_InvertFn GE_Resource_Invert;
ZRV_VESSIK_API GE_Resource_StepsRGBFn GE_Resource_StepsRGB;
ZRV_VESSIK_API GE_Resource_StepsFn GE_Resource_Steps;
ZRV_VESSIK_API GE_Resource_GetHSVFn GE_Resource_GetHSV;
ZRV_VESSIK_API GE_Resource_ChannelSwapFn GE_Resource_ChannelSwap;
ZRV_VESSIK_API GE_Resource_ChannelCopyFn GE_Resource_ChannelCopy;
ZRV_VESSIK_API GE_Resource_ChannelSwapExtFn GE_Resource_ChannelSwapExt;
ZRV_VESSIK_API GE_Resource_ChannelCopyExtFn GE_Resource_ChannelCopyExt;
ZRV_VESSIK_API GE_Resource_EffectFn GE_Resource_Effect;
ZRV_VESSIK_API GE_Resource_AddImageFn GE_Resource_AddImage;
ZRV_VESSIK_API GE_Resource_TranslateFn GE_Resource_Translate;
ZRV_VESSIK_API GE_Resource_MosaicFn GE_Resource_Mosaic;

/* ---- bitmap fonts ----------------------------------------------------------------------------- */

typedef void GE_Resource_FontSetFn(int32_t fontHandle, int32_t spacingX, int32_t spacingY, int32_t proportional);
typedef void GE_Resource_FontSetSimpleFn(int32_t fontHandle, int32_t spacing, int32_t proportional);
typedef void GE_Resource_FontPrintFn(int32_t handle, int32_t fontHandle, int32_t x, int32_t y, const char* text,
                                     int32_t zoomPercent, int32_t transparency);
/* The built-in dot font. */
typedef void GE_Resource_FontPrintSimpleFn(int32_t handle, int32_t x, int32_t y, const char* text, int32_t colour,
                                           int32_t size);
typedef int32_t GE_Resource_FontWidthFn(int32_t handle, int32_t fontHandle, const char* text, int32_t zoomPercent);
typedef int32_t GE_Resource_FontHeightFn(int32_t handle, int32_t fontHandle, const char* text,
                                         int32_t zoomPercent);
typedef int32_t GE_Resource_FontGetCharFn(int32_t handle, int32_t fontHandle, int32_t x, int32_t y,
                                          const char* text, int32_t zoomPercent, int32_t hitX, int32_t hitY);
/* Where character charIndex of the printed text lands: its x (GetPosX) or y (GetPosY). */
typedef int32_t GE_Resource_FontGetPosXFn(int32_t handle, int32_t fontHandle, int32_t x, int32_t y,
                                          const char* text, int32_t zoomPercent, int32_t charIndex);
typedef GE_Resource_FontGetPosXFn GE_Resource_FontGetPosYFn;

ZRV_VESSIK_API GE_Resource_FontSetFn GE_Resource_FontSet;
ZRV_VESSIK_API GE_Resource_FontSetSimpleFn GE_Resource_FontSetSimple;
ZRV_VESSIK_API GE_Resource_FontPrintFn GE_Resource_FontPrint;
ZRV_VESSIK_API GE_Resource_FontPrintSimpleFn GE_Resource_FontPrintSimple;
ZRV_VESSIK_API GE_Resource_FontWidthFn GE_Resource_FontWidth;
ZRV_VESSIK_API GE_Resource_FontHeightFn GE_Resource_FontHeight;
ZRV_VESSIK_API GE_Resource_FontGetCharFn GE_Resource_FontGetChar;
ZRV_VESSIK_API GE_Resource_FontGetPosXFn GE_Resource_FontGetPosX;
ZRV_VESSIK_API GE_Resource_FontGetPosYFn GE_Resource_FontGetPosY;

/* ---- 3D: points as loose doubles, built into vectors for the engine ----------------------------- */

typedef void GE_Resource_X3DCreateFn(int32_t handle, int32_t width, int32_t height);
typedef void GE_Resource_X3DClearFn(int32_t handle, int32_t colour, int32_t light, int32_t depthRange);
typedef void GE_Resource_X3DClearZFn(int32_t handle);
typedef void GE_Resource_X3DNextFn(int32_t handle);
typedef void GE_Resource_X3DRenderFn(int32_t handle, int32_t targetHandle, int32_t mode, int32_t fadeDivide,
                                     int32_t fadeOffset, int32_t fadeColor);
/* A textured triangle: three points, three texture points (s, t); no normal, facing and tilt
 * -100; visibleBack counts as true when non-zero. */
typedef void GE_Resource_X3DTexture3SkinFn(int32_t handle, int32_t textureHandle, double x1, double y1, double z1,
                                           double x2, double y2, double z2, double x3, double y3, double z3,
                                           double s1, double t1, double s2, double t2, double s3, double t3,
                                           int32_t visibleFront, int32_t visibleBack, int32_t drawMode,
                                           int32_t keyColour, int32_t transparency, int32_t split);
typedef void GE_Resource_X3DTexture4SkinFn(int32_t handle, int32_t textureHandle, double x1, double y1, double z1,
                                           double x2, double y2, double z2, double x3, double y3, double z3,
                                           double x4, double y4, double z4, double s1, double t1, double s2,
                                           double t2, double s3, double t3, double s4, double t4,
                                           int32_t visibleFront, int32_t visibleBack, int32_t drawMode,
                                           int32_t keyColour, int32_t transparency, int32_t split);
typedef void GE_Resource_X3DTexture4Fn(int32_t handle, int32_t textureHandle, double x1, double y1, double z1,
                                       double x2, double y2, double z2, double x3, double y3, double z3, double x4,
                                       double y4, double z4, int32_t visibleFront, int32_t visibleBack,
                                       int32_t drawMode, int32_t keyColour, int32_t transparency, int32_t split);
/* Billboards; the three trailing arguments are accepted and ignored. */
typedef void GE_Resource_X3DTextureFat3Fn(int32_t handle, int32_t textureHandle, double x1, double y1, double z1,
                                          double x2, double y2, double z2, double x3, double y3, double z3,
                                          int32_t mirror, int32_t unused1, int32_t unused2, int32_t unused3);
typedef void GE_Resource_X3DTextureFat4Fn(int32_t handle, int32_t textureHandle, double x1, double y1, double z1,
                                          double x2, double y2, double z2, double x3, double y3, double z3,
                                          double x4, double y4, double z4, int32_t mirror, int32_t unused1,
                                          int32_t unused2, int32_t unused3);
typedef void GE_Resource_X3DLightFn(int32_t handle, double x, double y, double z, double radius, int32_t colour);
typedef GE_Resource_X3DLightFn GE_Resource_X3DFlashlightFn;
/* The terrain; the two matrices take their 16 values row by row. The position cells receive the
 * position as the engine left it (it stands the viewer on the ground). Nothing is drawn when any
 * of the 15 handles reaches nothing. */
typedef void GE_Resource_X3DTerrainFn(
    int32_t handle, double* x, double* y, double* z, double v0, double v1, double v2, double v3, double v4,
    double v5, double v6, double v7, double v8, double v9, double v10, double v11, double v12, double v13,
    double v14, double v15, double c0, double c1, double c2, double c3, double c4, double c5, double c6, double c7,
    double c8, double c9, double c10, double c11, double c12, double c13, double c14, double c15,
    int32_t mapGeo1, int32_t mapTexture1, int32_t mapRotate1, int32_t mapGeo2, int32_t mapTexture2,
    int32_t mapRotate2, int32_t mapGeo3, int32_t mapTexture3, int32_t mapRotate3, int32_t mapGeoT,
    int32_t mapTextureT, int32_t mapRotateT, int32_t mapView, int32_t textures, int32_t tileX, int32_t tileY,
    int32_t tileZ, int32_t tileOversize, int32_t viewDistance, int32_t viewAngle, int32_t viewStand);

ZRV_VESSIK_API GE_Resource_X3DCreateFn GE_Resource_X3DCreate;
ZRV_VESSIK_API GE_Resource_X3DClearFn GE_Resource_X3DClear;
ZRV_VESSIK_API GE_Resource_X3DClearZFn GE_Resource_X3DClearZ;
ZRV_VESSIK_API GE_Resource_X3DNextFn GE_Resource_X3DNext;
ZRV_VESSIK_API GE_Resource_X3DRenderFn GE_Resource_X3DRender;
ZRV_VESSIK_API GE_Resource_X3DTexture3SkinFn GE_Resource_X3DTexture3Skin;
ZRV_VESSIK_API GE_Resource_X3DTexture4SkinFn GE_Resource_X3DTexture4Skin;
ZRV_VESSIK_API GE_Resource_X3DTexture4Fn GE_Resource_X3DTexture4;
ZRV_VESSIK_API GE_Resource_X3DTextureFat3Fn GE_Resource_X3DTextureFat3;
ZRV_VESSIK_API GE_Resource_X3DTextureFat4Fn GE_Resource_X3DTextureFat4;
ZRV_VESSIK_API GE_Resource_X3DLightFn GE_Resource_X3DLight;
ZRV_VESSIK_API GE_Resource_X3DFlashlightFn GE_Resource_X3DFlashlight;
ZRV_VESSIK_API GE_Resource_X3DTerrainFn GE_Resource_X3DTerrain;

/* ---- sound (the server's sound object) -------------------------------------------------------- */

typedef void GE_Sound_InitFn(void);
typedef void GE_Sound_MidiFn(const char* path, int32_t loops, double playFrom, double playTo);
typedef void GE_Sound_MidiStopFn(void);
typedef void GE_Sound_WaveFn(const char* path);
/* The slot number, or the engine's negative code. */
typedef int32_t GE_Sound_LoadFn(const char* path);
typedef void GE_Sound_PlayFn(int32_t slot, int32_t loop);
typedef void GE_Sound_StopFn(int32_t slot);

ZRV_VESSIK_API GE_Sound_InitFn GE_Sound_Init;
ZRV_VESSIK_API GE_Sound_MidiFn GE_Sound_Midi;
ZRV_VESSIK_API GE_Sound_MidiStopFn GE_Sound_MidiStop;
ZRV_VESSIK_API GE_Sound_WaveFn GE_Sound_Wave;
ZRV_VESSIK_API GE_Sound_LoadFn GE_Sound_Load;
ZRV_VESSIK_API GE_Sound_PlayFn GE_Sound_Play;
ZRV_VESSIK_API GE_Sound_StopFn GE_Sound_Stop;

/* ---- engine strings --------------------------------------------------------------------------- */

/* A new empty string: its handle, 0 when it cannot be made. */
typedef int32_t GE_String_CreateFn(void);
/* The string becomes length bytes (zero bytes included). */
typedef void GE_String_StoreFn(int32_t stringHandle, const char* bytes, int32_t length);
typedef int32_t GE_String_LenFn(int32_t stringHandle);
/* Copies the string's GE_String_Len bytes into buffer, no terminator. */
typedef void GE_String_ReadFn(int32_t stringHandle, char* buffer);
typedef void GE_String_ClearFn(int32_t stringHandle);
/* Appends the other string. */
typedef void GE_String_ConcatFn(int32_t stringHandle, int32_t otherHandle);
typedef void GE_String_DeleteFn(int32_t stringHandle);
/* Keyed byte addition (and subtraction) in place, the key's bytes used cyclically. This is a
 * scrambling that hides nothing from anyone who looks: it is no encryption. */
typedef void GE_String_CryptFn(int32_t stringHandle, int32_t keyHandle);
typedef void GE_String_DecryptFn(int32_t stringHandle, int32_t keyHandle);

ZRV_VESSIK_API GE_String_CreateFn GE_String_Create;
ZRV_VESSIK_API GE_String_StoreFn GE_String_Store;
ZRV_VESSIK_API GE_String_LenFn GE_String_Len;
ZRV_VESSIK_API GE_String_ReadFn GE_String_Read;
ZRV_VESSIK_API GE_String_ClearFn GE_String_Clear;
ZRV_VESSIK_API GE_String_ConcatFn GE_String_Concat;
ZRV_VESSIK_API GE_String_DeleteFn GE_String_Delete;
ZRV_VESSIK_API GE_String_CryptFn GE_String_Crypt;
ZRV_VESSIK_API GE_String_DecryptFn GE_String_Decrypt;

/* The traditional DES-based crypt(3) hash of password with salt, written into out (13 bytes, no
 * terminator; an empty salt writes nothing, a one-character salt that character). Kept for
 * compatibility with stored hashes only: it takes eight 7-bit characters and a 12-bit salt and is
 * far too weak to protect a password today. */
typedef void GE_DESCryptFn(char* out, const char* salt, const char* password);
ZRV_VESSIK_API GE_DESCryptFn GE_DESCrypt;

/* ---- colour arithmetic (pure functions; results have alpha 0 unless said) ------------------- */

typedef int32_t GE_Color_RGBFn(int32_t r, int32_t g, int32_t b);
typedef int32_t GE_Color_ARGBFn(int32_t a, int32_t r, int32_t g, int32_t b);
typedef int32_t GE_Color_ChannelFn(int32_t colour);
typedef GE_Color_ChannelFn GE_Color_AFn, GE_Color_RFn, GE_Color_GFn, GE_Color_BFn;
/* All 32 bits inverted, alpha included. */
typedef int32_t GE_Color_InvertFn(int32_t colour);
typedef int32_t GE_Color_Mix2Fn(int32_t colour1, int32_t weight1, int32_t colour2, int32_t weight2);
typedef int32_t GE_Color_MixFn(int32_t colour1, int32_t weight, int32_t colour2);
typedef int32_t GE_Color_ShadeFn(int32_t colour, int32_t factor);
typedef int32_t GE_Color_LightFn(int32_t colour, int32_t light);
/* (red + green + blue) / 3. */
typedef int32_t GE_Color_BrightFn(int32_t colour);
typedef int32_t GE_Color_AddFn(int32_t colour1, int32_t colour2);
typedef int32_t GE_Color_AddTransFn(int32_t colour, int32_t addColour, int32_t weight);
typedef int32_t GE_Color_SubFn(int32_t colour1, int32_t colour2);
/* The colour with the hue of hueSource. */
typedef int32_t GE_Color_RecolorFn(int32_t colour, int32_t hueSource);
/* Hue in degrees (pure red 360, greys 0), saturation 0..1, value the largest channel. */
typedef void GE_Color_RGB2HSVFn(int32_t r, int32_t g, int32_t b, double* hue, double* saturation, double* value);
typedef void GE_Color_RGB2HSVFncFn(int32_t colour, double* hue, double* saturation, double* value);
typedef void GE_Color_HSV2RGBFn(double hue, double saturation, double value, int32_t* r, int32_t* g, int32_t* b);
typedef int32_t GE_Color_HSV2RGBFncFn(double hue, double saturation, double value);

ZRV_VESSIK_API GE_Color_RGBFn GE_Color_RGB;
ZRV_VESSIK_API GE_Color_ARGBFn GE_Color_ARGB;
ZRV_VESSIK_API GE_Color_AFn GE_Color_A;
ZRV_VESSIK_API GE_Color_RFn GE_Color_R;
ZRV_VESSIK_API GE_Color_GFn GE_Color_G;
ZRV_VESSIK_API GE_Color_BFn GE_Color_B;
ZRV_VESSIK_API GE_Color_InvertFn GE_Color_Invert;
ZRV_VESSIK_API GE_Color_Mix2Fn GE_Color_Mix2;
ZRV_VESSIK_API GE_Color_MixFn GE_Color_Mix;
ZRV_VESSIK_API GE_Color_ShadeFn GE_Color_Shade;
ZRV_VESSIK_API GE_Color_LightFn GE_Color_Light;
ZRV_VESSIK_API GE_Color_BrightFn GE_Color_Bright;
ZRV_VESSIK_API GE_Color_AddFn GE_Color_Add;
ZRV_VESSIK_API GE_Color_AddTransFn GE_Color_AddTrans;
ZRV_VESSIK_API GE_Color_SubFn GE_Color_Sub;
ZRV_VESSIK_API GE_Color_RecolorFn GE_Color_Recolor;
ZRV_VESSIK_API GE_Color_RGB2HSVFn GE_Color_RGB2HSV;
ZRV_VESSIK_API GE_Color_RGB2HSVFncFn GE_Color_RGB2HSVFnc;
ZRV_VESSIK_API GE_Color_HSV2RGBFn GE_Color_HSV2RGB;
ZRV_VESSIK_API GE_Color_HSV2RGBFncFn GE_Color_HSV2RGBFnc;

/* ---- picture transfer and display resolution --------------------------------------------------- */

/* Copies the whole image into a bottom-up buffer of 24 or 32 bits per pixel (blue, green, red; at
 * 32 bits the fourth byte is left alone); image row y goes to buffer row rows - 1 - y. Other
 * depths copy nothing. width is not used. */
typedef void GE_Resource_ToPictureFn(int32_t handle, int32_t pixelAddress, int32_t bitsPerPixel, int32_t width,
                                     int32_t bytesPerRow, int32_t rows);
/* The same for the rectangle between two inclusive corners, clipped to the image. */
typedef void GE_Resource_ToPictureAdvFn(int32_t handle, int32_t pixelAddress, int32_t bitsPerPixel, int32_t width,
                                        int32_t bytesPerRow, int32_t bufferRows, int32_t x1, int32_t y1,
                                        int32_t x2, int32_t y2);
/* Re-creates the node as an image of width x height (no name) and reads the buffer into it with
 * alpha 0. Other depths than 24 and 32 leave the new image zero. */
typedef void GE_Resource_FromPictureFn(int32_t handle, int32_t pixelAddress, int32_t bitsPerPixel, int32_t width,
                                       int32_t bytesPerRow, int32_t height);
/* Records the requested and the current display mode in the server (a request for the current
 * size stores width -1); display modes are not switched on this system. */
typedef void GE_Resolution_ChangeFn(int32_t width, int32_t height);
typedef void GE_Resolution_RestoreFn(void);

ZRV_VESSIK_API GE_Resource_ToPictureFn GE_Resource_ToPicture;
ZRV_VESSIK_API GE_Resource_ToPictureAdvFn GE_Resource_ToPictureAdv;
ZRV_VESSIK_API GE_Resource_FromPictureFn GE_Resource_FromPicture;
ZRV_VESSIK_API GE_Resolution_ChangeFn GE_Resolution_Change;
ZRV_VESSIK_API GE_Resolution_RestoreFn GE_Resolution_Restore;

/* ---- tools ------------------------------------------------------------------------------------ */

/* a + b in 32-bit two's complement, wrapping on overflow. */
typedef int32_t GE_Tool_LongAddFn(int32_t a, int32_t b);
ZRV_VESSIK_API GE_Tool_LongAddFn GE_Tool_LongAdd;

#ifdef __cplusplus
}
#endif

#endif
