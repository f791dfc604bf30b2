// The texture classes: frames and their rebuild, the frame list's time selection, textures,
// texture sets and the texture manager (cls_GETexture.h).
#include <cmath>
#include <limits>

#include "classlib/data/ReadStop.h"
#include "classlib/data/mdl_package.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsBitmap.h"
#include "engineclasses/Library.h"
#include "engineclasses/cls_GETexture.h"
#include "engineclasses/frm_Resource.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/draw/PictureObject.h"

namespace zrv::lomast {

using stavik::ownedBy;
using stavik::tmp_Data;
using stavik::tmp_FileIO;

namespace {

// Keeps textures as nested collections: a manager holds texture sets, a set holds textures, and a
// texture holds points and a list of timed frames. A frame's packed pictures are its lasting
// state, and its drawable image is rebuilt from them whenever a picture is set, read, copied or
// unpacked. A texture picks a frame by position or by time and hands out its picture or image.
// Storing and packing run down the same nesting, and each reader must take the fields in the order
// its writer put them.
constexpr int32_t kFrameHimetric = 8;
constexpr int32_t kFramePixels = 3;
// The red and blue parts are equal, so the value means the same colour in either byte order.
constexpr int32_t kFrameMagenta = 0x800080;  // colour 5 of the classic 16-colour palette

// Raises ObjectNotSet when the graphics service offers no packer of this class, so callers can use
// the reference without a test.
stavik::cls_GraphicsBitmap& framePacker() {
  auto tool = std::dynamic_pointer_cast<stavik::cls_GraphicsBitmap>(stavik::mdl_Global::hGraphics()->BITMAP());
  if (!tool) raise(err::ObjectNotSet);
  return *tool;
}

// An empty picture (what a frame without a picture gives as BITMAP) packs as no picture: its
// package would come back as a picture of no pixels, which no image can be made of.
std::string framePackage(const ObjectRef& pPicture) {
  if (!pPicture || dispatch::get(pPicture, "Handle").toLong() == 0) return {};
  return framePacker().PACK(pPicture).toString();
}

// The picture's size in pixels as pic_Scale converts its HIMETRIC size, each side rounded.
// A package that holds an empty picture counts as one that holds none.
void framePixelSize(const ObjectRef& pPicture, const ObjectRef& pBox, int32_t& w, int32_t& h) {
  if (!pPicture || dispatch::get(pPicture, "Handle").toLong() == 0) raise(err::ObjectNotSet);
  const double hw = dispatch::get(pPicture, "Width").toDouble();
  const double hh = dispatch::get(pPicture, "Height").toDouble();
  // Both scales are passed explicitly, so the result does not depend on the box's current
  // ScaleMode. HIMETRIC counts hundredths of a millimetre: at 96 dots per inch a width of 2540 is
  // one inch and gives 96 pixels.
  const double pw = dispatch::invoke(pBox, "ScaleX", hw, kFrameHimetric, kFramePixels).toDouble();
  const double ph = dispatch::invoke(pBox, "ScaleY", hh, kFrameHimetric, kFramePixels).toDouble();
  // In the default rounding mode nearbyint takes halves to the even neighbour: 16.5 gives 16 and
  // 17.5 gives 18.
  w = Variant(std::nearbyint(pw)).toLong();
  h = Variant(std::nearbyint(ph)).toLong();
}

// The picture as an empty w x h image named "Frame", filled through pic_Scale.
void frameTransfer(cls_GERes& pTarget, const ObjectRef& pPicture, const ObjectRef& pBox, int32_t w, int32_t h) {
  pTarget.CREATE(ID_ResType_Bitmap, "Frame", w, h, 0);
  // The box is shared by all frames and by both the bitmap and the alpha map, so picture and modes
  // are set anew for each transfer. READ has to come last, as it takes what the box holds at that
  // moment.
  dispatch::set(pBox, "Picture", pPicture);
  dispatch::let(pBox, "AutoRedraw", Variant(true));
  dispatch::let(pBox, "AutoSize", Variant(true));
  dispatch::let(pBox, "ScaleMode", Variant(kFramePixels));
  pTarget.READ(pBox);
}

// The dynamic_cast gives null for an object of another class. Both dataCopy methods that use this
// call it first, so a wrong source raises TypeMismatch before anything is changed.
template <class T>
T& textureOther(const Ref<tmp_Data>& pOther) {
  auto* other = dynamic_cast<T*>(stavik::objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  return *other;
}

// Narrows a 64-bit intermediate result and raises instead of wrapping: 2147483647 passes,
// 2147483648 raises Overflow.
int32_t frameLong(int64_t v) {
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) raise(err::Overflow);
  return static_cast<int32_t>(v);
}

}  // namespace

// ---- cls_GETextureFrame ------------------------------------------------------------------------

ZRV_CLASS(cls_GETextureFrame, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GETextureFrame;
  c.field("DURATION", &C::DURATION);
  c.field("RESOURCE", &C::RESOURCE);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("BITMAP", &C::BITMAP, &C::letBITMAP);
  c.prop("ID", &C::ID, &C::letID);
  c.field("TRANSCULENT", &C::TRANSCULENT);
  c.field("DRAWMODE", &C::DRAWMODE);
  c.field("TRANSPARENCY", &C::TRANSPARENCY);
  c.field("TAG", &C::TAG);
  c.propSet("ALPHAMAP", &C::ALPHAMAP, &C::letALPHAMAP);
  c.implements("tmp_Data");
}

cls_GETextureFrame::cls_GETextureFrame() = default;

// The picture is packed and then unpacked again by rebuild, so the frame ends up with its own
// picture and not the caller's object. A null or empty picture leaves an empty package, which
// gives the placeholder image.
void cls_GETextureFrame::letBITMAP(const ObjectRef& pPicture) {
  vBitmapPackage = framePackage(pPicture);
  rebuild();
}

// The package decides, not the picture: rebuild does not reset vAlphaPicture when the alpha map is
// taken away, so the picture alone could be an old one.
ObjectRef cls_GETextureFrame::ALPHAMAP() const { return vAlphaPackage.empty() ? nullptr : vAlphaPicture; }

// Rebuilds the whole image and not just its alpha channel, so removing the map brings back the
// plain bitmap.
void cls_GETextureFrame::letALPHAMAP(const ObjectRef& pPicture) {
  vAlphaPackage = framePackage(pPicture);
  rebuild();
}

// Derives the image and the pictures from the two packages, so it must run after either package
// changes. An existing RESOURCE is cleared and refilled in place, so code that holds a reference
// to it sees the new image.
void cls_GETextureFrame::rebuild() {
  if (!RESOURCE) RESOURCE = make<cls_GERes>();
  RESOURCE->CLEAR();
  if (vBitmapPackage.empty()) {
    // A frame without a picture still gets a usable image, a 16 x 16 magenta square.
    RESOURCE->CREATE(ID_ResType_Bitmap, "Frame", 16, 16, 0);
    RESOURCE->FILL(kFrameMagenta, -1, -1, -1);
    // An empty picture has no handle, so framePackage turns it back into an empty package. That is
    // how copying a frame without a picture gives another frame without one.
    vBitmapPicture = draw::LoadPicture("");
    return;
  }
  const ObjectRef box = frm_Resource::current()->pic_Scale().self();
  vBitmapPicture = framePacker().UNPACK(vBitmapPackage);
  int32_t w = 0, h = 0;
  framePixelSize(vBitmapPicture, box, w, h);
  frameTransfer(*RESOURCE, vBitmapPicture, box, w, h);
  if (vAlphaPackage.empty()) return;
  auto alpha = make<cls_GERes>();
  vAlphaPicture = framePacker().UNPACK(vAlphaPackage);
  // Overwrites w and h, so the alpha image is made in the map's own size, not the bitmap's.
  framePixelSize(vAlphaPicture, box, w, h);
  frameTransfer(*alpha, vAlphaPicture, box, w, h);
  // Only the red channel of the map counts; in a grey map that equals its brightness. This has to
  // follow the bitmap transfer, which creates the image anew.
  RESOURCE->CHANNELCOPYEXT(alpha, ID_Channel_Red, ID_Channel_Alpha);
  alpha->CLEAR();
}

// Stores the packages, not the pictures, since the rest can be rebuilt from them. The order after
// the version must match the 1.1 branch of dataRead.
void cls_GETextureFrame::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant items[] = {Variant("1.1"),        DATA()->ID(),         Variant(vBitmapPackage), Variant(vAlphaPackage),
                     Variant(DURATION),     Variant(TRANSCULENT), Variant(DRAWMODE),       Variant(TRANSPARENCY),
                     Variant(TAG)};
  pFile->STORE(items);
}

void cls_GETextureFrame::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version = upper(pFile->READFNC().toString());
  // Version 1.0 records hold only ID, bitmap and duration. The alpha package and the other fields
  // keep the values the frame already had.
  if (version == "1.0") {
    DATA()->letID(pFile->READFNC());
    Variant items[] = {Variant::ref(vBitmapPackage), Variant::ref(DURATION)};
    pFile->READ(items);
  } else if (version == "1.1") {
    DATA()->letID(pFile->READFNC());
    Variant items[] = {Variant::ref(vBitmapPackage), Variant::ref(vAlphaPackage), Variant::ref(DURATION),
                       Variant::ref(TRANSCULENT),    Variant::ref(DRAWMODE),      Variant::ref(TRANSPARENCY),
                       Variant::ref(TAG)};
    pFile->READ(items);
  } else {
    // With an unknown version no fields are read; the rebuild below then works from the packages
    // the frame already had.
    stavik::readstop::mark();
  }
  rebuild();
}

void cls_GETextureFrame::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto& other = textureOther<cls_GETextureFrame>(pOther);
  pcDone = true;
  if (&other == this) return;
  DATA()->letID(other.DATA()->ID());
  // Both setters pack the other frame's picture into this frame's own package and rebuild, so the
  // two frames do not share a RESOURCE.
  letBITMAP(other.BITMAP());
  letALPHAMAP(other.ALPHAMAP());
  DURATION = other.DURATION;
  TRANSCULENT = other.TRANSCULENT;
  DRAWMODE = other.DRAWMODE;
  TRANSPARENCY = other.TRANSPARENCY;
  TAG = other.TAG;
  rebuild();
}

void cls_GETextureFrame::dataPack(std::string& pcPackage) {
  Variant items[] = {DATA()->ID(),         Variant(vBitmapPackage), Variant(vAlphaPackage), Variant(DURATION),
                     Variant(TRANSCULENT), Variant(DRAWMODE),       Variant(TRANSPARENCY),  Variant(TAG)};
  pcPackage = stavik::mdl_package::pack(items);
}

// Works on locals that start with the current values, so an unpack that raises leaves the frame
// unchanged. The targets stand in the order of dataPack, which writes no version.
void cls_GETextureFrame::dataUnpack(std::string& prPackage) {
  int32_t id = 0, duration = DURATION, transculent = TRANSCULENT, drawMode = DRAWMODE, transparency = TRANSPARENCY,
          tag = TAG;
  std::string bitmap = vBitmapPackage, alpha = vAlphaPackage;
  Variant targets[] = {Variant::ref(id),          Variant::ref(bitmap),   Variant::ref(alpha),
                       Variant::ref(duration),    Variant::ref(transculent), Variant::ref(drawMode),
                       Variant::ref(transparency), Variant::ref(tag)};
  stavik::mdl_package::unpack(prPackage, targets);
  // The packages are assigned directly and not through letBITMAP and letALPHAMAP, so the image is
  // rebuilt once, at the end, with both in place.
  vBitmapPackage = std::move(bitmap);
  vAlphaPackage = std::move(alpha);
  DURATION = duration;
  TRANSCULENT = transculent;
  DRAWMODE = drawMode;
  TRANSPARENCY = transparency;
  TAG = tag;
  DATA()->letID(Variant(id));
  rebuild();
}

void cls_GETextureFrame::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_GETextureFrame>(); }

// ---- cls_GETextureFrames -----------------------------------------------------------------------

ZRV_CLASS(cls_GETextureFrames, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GETextureFrames;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("COUNT", ownedBy<C>(&C::COUNT));
  // The pForceIndex defaults differ: true for ITEM, false for REMOVE. Callers that pass only pID
  // depend on them.
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("ADD", ownedBy<C>(&C::ADD), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {"pBitmap", opt("pDuration", 0)});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("DURATION", &C::DURATION);
  c.method("TIMESELECT", &C::TIMESELECT, {"pTime"});
  c.method("TIMEINDEX", &C::TIMEINDEX, {"pTime"});
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

// The frame is filled before it is added, so a picture that raises leaves the list as it was.
Ref<cls_GETextureFrame> cls_GETextureFrames::CREATE(const ObjectRef& pBitmap, int32_t pDuration) {
  auto frame = make<cls_GETextureFrame>();
  frame->letBITMAP(pBitmap);
  frame->DURATION = pDuration;
  DATABASE()->add(frame);
  return lastEntry();
}

// The running sum is checked after each frame, so it raises Overflow as soon as it leaves the
// 32-bit range. An empty list gives 0.
int32_t cls_GETextureFrames::DURATION() {
  int64_t total = 0;
  for (const ObjectRef& e : stored()) total = frameLong(total + static_cast<cls_GETextureFrame&>(*e).DURATION);
  return static_cast<int32_t>(total);
}

// Wraps the time around the total length and walks the frames until the rest fits. With two frames
// of 100, time 150 leaves 50 after the first and gives 2; time 250 wraps to 50 and gives 1. The
// result is a position counted from 1.
int32_t cls_GETextureFrames::TIMEINDEX(int32_t pTime) {
  const int32_t total = DURATION();
  const int32_t n = size();
  // Also keeps the remainder below from dividing by zero. An empty list has a total of 0 and so
  // gives 1, a position it does not have; TIMESELECT checks for that.
  if (n == 1 || total == 0) return 1;
  // Truncating division: the remainder has the sign of the time.
  int64_t rest = static_cast<int64_t>(pTime) % total;
  const auto& items = stored();
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t d = static_cast<cls_GETextureFrame&>(*items[static_cast<size_t>(i - 1)]).DURATION;
    // The boundary belongs to the earlier frame: with two frames of 100, time 100 still gives 1. A
    // negative time leaves a rest of zero or less, so with durations of zero or more it gives the
    // first frame.
    if (d >= rest) return i;
    rest = frameLong(rest - d);
  }
  // Reached only when negative durations make the total negative; with a positive total the last
  // frame at the latest covers the rest.
  return n;
}

Ref<cls_GETextureFrame> cls_GETextureFrames::TIMESELECT(int32_t pTime) {
  const int32_t position = TIMEINDEX(pTime);
  // Catches the empty list, where the position is 1 and the size 0.
  if (position > size()) raise(err::Subscript);
  return ITEM(Variant(position), true);
}

// ---- cls_GETexture -----------------------------------------------------------------------------

ZRV_CLASS(cls_GETexture, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GETexture;
  c.field("NAME", &C::NAME);
  c.field("SOURCEFILE", &C::SOURCEFILE);
  c.field("ANIMATED", &C::ANIMATED);
  c.propSet("POINTS", &C::POINTS, &C::setPOINTS);
  c.propSet("FRAMES", &C::FRAMES, &C::setFRAMES);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.get("BITMAP", &C::BITMAP, {opt("pSelection", -1.0), opt("pSelectByTime", true)});
  c.get("RESOURCE", &C::RESOURCE, {opt("pSelection", -1.0), opt("pSelectByTime", true)});
  c.prop("ID", &C::ID, &C::letID);
  c.implements("tmp_Data");
}

cls_GETexture::cls_GETexture() = default;

// Made on first request, so reading, copying and unpacking can fill the points without testing for
// them.
Ref<cls_GEVectors> cls_GETexture::POINTS() {
  if (!vPoints) vPoints = make<cls_GEVectors>();
  return vPoints;
}

Ref<cls_GETextureFrames> cls_GETexture::FRAMES() {
  if (!vFrames) vFrames = make<cls_GETextureFrames>();
  return vFrames;
}

// A selection of -1 means no choice: it gives the first frame, or null when there is none. It is
// tested before pSelectByTime, so -1 is not taken as a time. Selecting by time from an empty list
// raises Subscript instead of giving null.
Ref<cls_GETextureFrame> cls_GETexture::chosen(double pSelection, bool pSelectByTime) {
  auto frames = FRAMES();
  if (pSelection == -1) {
    if (frames->COUNT() < 1) return nullptr;
    return frames->ITEM(Variant(1), true);
  }
  // Times are rounded to whole numbers first, halves to even, so 2.5 selects at time 2.
  if (pSelectByTime) return frames->TIMESELECT(Variant(std::nearbyint(pSelection)).toLong());
  return frames->ITEM(Variant(pSelection), true);
}

ObjectRef cls_GETexture::BITMAP(double pSelection, bool pSelectByTime) {
  auto frame = chosen(pSelection, pSelectByTime);
  return frame ? frame->BITMAP() : nullptr;
}

// Hands out the frame's own image, not a copy; a later rebuild of the frame changes it for its
// holders.
Ref<cls_GERes> cls_GETexture::RESOURCE(double pSelection, bool pSelectByTime) {
  auto frame = chosen(pSelection, pSelectByTime);
  return frame ? frame->RESOURCE : nullptr;
}

// The points and frames write their own records in the middle of this one, so the sequence of
// head, points, ANIMATED and frames is the format and dataRead must follow it step by step.
void cls_GETexture::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant head[] = {Variant("1.0"), DATA()->ID(), Variant(NAME), Variant(SOURCEFILE)};
  pFile->STORE(head);
  POINTS()->DATA()->STORE(pFile);
  Variant animated(ANIMATED);
  pFile->STORE(ParamArray(&animated, 1));
  FRAMES()->DATA()->STORE(pFile);
}

void cls_GETexture::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (!stavik::data_record::readVersion(*pFile, "1.0")) return;
  DATA()->letID(pFile->READFNC());
  Variant names[] = {Variant::ref(NAME), Variant::ref(SOURCEFILE)};
  pFile->READ(names);
  POINTS()->DATA()->READ(pFile);
  // ANIMATED lies between the two nested records, so it cannot be read together with the names.
  Variant animated[] = {Variant::ref(ANIMATED)};
  pFile->READ(animated);
  FRAMES()->DATA()->READ(pFile);
}

void cls_GETexture::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto& other = textureOther<cls_GETexture>(pOther);
  pcDone = true;
  if (&other == this) return;
  DATA()->letID(other.DATA()->ID());
  NAME = other.NAME;
  SOURCEFILE = other.SOURCEFILE;
  // Copies the contents into this texture's own points, so the two textures do not come to share
  // one object. The frames below are handled the same way.
  POINTS()->DATA()->COPY(other.POINTS());
  ANIMATED = other.ANIMATED;
  FRAMES()->DATA()->COPY(other.FRAMES());
}

void cls_GETexture::dataPack(std::string& pcPackage) {
  Variant items[] = {DATA()->ID(),     Variant(NAME),   Variant(SOURCEFILE), Variant(POINTS()->DATA()->PACKAGE()),
                     Variant(ANIMATED), Variant(FRAMES()->DATA()->PACKAGE())};
  pcPackage = stavik::mdl_package::pack(items);
}

// Points and frames arrive as packages inside the package. They are first taken as plain strings
// and handed to their owners once the outer unpack has succeeded.
void cls_GETexture::dataUnpack(std::string& prPackage) {
  int32_t id = 0;
  std::string name = NAME, source = SOURCEFILE, points, frames;
  bool animated = ANIMATED;
  Variant targets[] = {Variant::ref(id),       Variant::ref(name),     Variant::ref(source),
                       Variant::ref(points),   Variant::ref(animated), Variant::ref(frames)};
  stavik::mdl_package::unpack(prPackage, targets);
  DATA()->letID(Variant(id));
  NAME = std::move(name);
  SOURCEFILE = std::move(source);
  POINTS()->DATA()->letPACKAGE(points);
  ANIMATED = animated;
  FRAMES()->DATA()->letPACKAGE(frames);
}

void cls_GETexture::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_GETexture>(); }

// ---- cls_GETextures ----------------------------------------------------------------------------

ZRV_CLASS(cls_GETextures, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GETextures;
  c.field("NAME", &C::NAME);
  c.field("FILE", &C::FILE);
  c.field("CHANGED", &C::CHANGED);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("AUTHOR", &C::AUTHOR);
  c.field("COPYRIGHT", &C::COPYRIGHT);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.prop("ID", &C::ID, &C::letID);
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("COUNT", ownedBy<C>(&C::COUNT));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("ADD", ownedBy<C>(&C::ADD), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {"pFile", "pName"});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("FREEID", ownedBy<C>(&C::FREEID));
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

Ref<cls_GETexture> cls_GETextures::CREATE(const std::string& pFile, const std::string& pName) {
  const int32_t n = FREEID();
  auto texture = make<cls_GETexture>();
  texture->NAME = pName;
  texture->SOURCEFILE = pFile;
  // The texture starts with one frame of duration 100. TIMEINDEX gives 1 for a single frame
  // whatever the time, so the value affects selection only once more frames are added. A picture
  // that fails to load with an error leaves the set unchanged, because ADD comes afterwards.
  texture->FRAMES()->CREATE(draw::LoadPicture(pFile), 100);
  return ADD(texture, Variant(n));
}

// CHANGED is set after the base class has done its work, so an import that raises does not mark
// the set. Removing and clearing keep the same order, and none of the three resets the flag.
void cls_GETextures::databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) {
  KeyedCollection::databaseImport(pEntry, pID);
  CHANGED = true;
}

void cls_GETextures::databaseRemove(int32_t pIndex) {
  KeyedCollection::databaseRemove(pIndex);
  CHANGED = true;
}

void cls_GETextures::databaseClear() {
  KeyedCollection::databaseClear();
  CHANGED = true;
}

// Puts the ID first and the entries second, with the set's own fields appended after them;
// dataUnpack relies on this layout.
void cls_GETextures::dataPack(std::string& pcPackage) {
  std::vector<Variant> values{DATA()->ID(), entryArray()};
  stavik::data_record::appendPacked(*this, values);
  pcPackage = stavik::mdl_package::pack(values);
}

void cls_GETextures::dataUnpack(std::string& prPackage) {
  // Runs before any field is touched. The 1 matches the place of the entry array behind the ID in
  // dataPack.
  refuseForeignEntries(prPackage, 1);
  Variant list;
  const std::string key = stavik::data_record::unpackFields(*this, prPackage, &list, true);
  // The ID is converted before the entries are taken over, so a conversion that raises leaves the
  // old entries in place.
  const int32_t id = packedNumber(key);
  takeEntryArray(list);
  DATA()->letID(Variant(id));
}

// ---- cls_GETextureMan --------------------------------------------------------------------------

ZRV_CLASS(cls_GETextureMan, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GETextureMan;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("COUNT", ownedBy<C>(&C::COUNT));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("ADD", ownedBy<C>(&C::ADD), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {opt("pID")});
  c.method("IMPORT", &C::IMPORT, {"pTexFile"});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("FREEID", ownedBy<C>(&C::FREEID));
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

Ref<cls_GETextures> cls_GETextureMan::CREATE(const Variant& pID) { return ADD(make<cls_GETextures>(), pID); }

// Gives null when the file does not load or its number is already taken, and the manager's entries
// then stay as they were. A set numbered 7 is refused if 7 exists, while a set numbered 0 is given
// a free number when 0 is taken.
Ref<cls_GETextures> cls_GETextureMan::IMPORT(const std::string& pTexFile) {
  auto set = make<cls_GETextures>();
  if (!set->LOAD(pTexFile, "")) return nullptr;
  const int32_t id = set->ID();
  if (EXISTS(Variant(id))) {
    if (id != 0) return nullptr;
    set->letID(FREEID());
  }
  // The number is asked for again because letID may have changed it since id was read.
  DATABASE()->IMPORT(set, Variant(set->ID()));
  return set;
}

}  // namespace zrv::lomast
