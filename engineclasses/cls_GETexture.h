// Textures: a frame (a picture, an optional alpha map and the engine image made of them), the
// frame list with its choice of a frame by elapsed time, the texture (a name, its source file, a
// vector collection and its frames), the texture set and the texture manager.
//
// A frame keeps its picture and its alpha map as packed texts (the graphics service's bitmap
// packer: a property bag with the property "Picture"), which is what it stores, packs and copies;
// the decoded pictures and the engine image follow from the texts by the rebuild, which runs after
// every write of BITMAP or ALPHAMAP, after a read, an unpack and a copy, never at construction.
// The rebuild reuses the image object in RESOURCE, so whoever holds it sees the current image.
//
// Records (versions compared in upper case; an unknown version reads nothing more and marks the
// stop for the LOAD around it):
//   frame "1.1": "1.1", DATA.ID as it is, the picture text, the alpha text, DURATION, TRANSCULENT,
//     DRAWMODE, TRANSPARENCY, TAG; "1.0" (read only): "1.0", DATA.ID, the picture text, DURATION.
//   texture "1.0": "1.0", DATA.ID, NAME, SOURCEFILE, the POINTS record, ANIMATED, the FRAMES record.
//   set "1.0": "1.0", DATA.ID, NAME, FILE, CHANGED, DESCRIPTION, AUTHOR, COPYRIGHT, the count and
//     each texture's record. Frame list and manager: "1.0", DATA.ID, the count, the entries.
// Packages: frame DATA.ID, the two texts, the five numbers; texture DATA.ID, NAME, SOURCEFILE, the
// package of POINTS, ANIMATED, the package of FRAMES; set DATA.ID, the entry array, NAME, FILE,
// CHANGED, DESCRIPTION, AUTHOR, COPYRIGHT. Frames, textures and sets take their identifier back as
// a whole number, the frame list and the manager as a text.
#pragma once

#include <cstdint>
#include <string>

#include "engineclasses/KeyedCollection.h"
#include "engineclasses/cls_GERes.h"
#include "engineclasses/cls_GEVectors.h"

namespace zrv::lomast {

class cls_GETextureFrame : public Object, public stavik::DataOwner {
  ZRV_OBJECT(cls_GETextureFrame)
 public:
  cls_GETextureFrame();

  int32_t DURATION = 100;
  Ref<cls_GERes> RESOURCE;
  int32_t TRANSCULENT = 0;
  int32_t DRAWMODE = 0;
  int32_t TRANSPARENCY = 0;
  int32_t TAG = 0;

  // The picture the last rebuild decoded (a new object, not the one written); Nothing before the
  // first rebuild. Writing packs the picture (Nothing: no picture) and rebuilds.
  ObjectRef BITMAP() const { return vBitmapPicture; }
  void letBITMAP(const ObjectRef& pPicture);
  // The alpha map likewise; Nothing while the frame holds no alpha map.
  ObjectRef ALPHAMAP() const;
  void letALPHAMAP(const ObjectRef& pPicture);
  int32_t ID() { return numericId(DATA()->ID()); }
  void letID(int32_t pValue) { DATA()->letID(Variant(pValue)); }

  const std::string& bitmapPackage() const { return vBitmapPackage; }
  const std::string& alphaPackage() const { return vAlphaPackage; }

 protected:
  void dataStore(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataRead(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<stavik::tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<stavik::tmp_Data>& pcNewInstance) override;

 private:
  void rebuild();
  std::string vBitmapPackage;
  std::string vAlphaPackage;
  ObjectRef vBitmapPicture;
  ObjectRef vAlphaPicture;
};

class cls_GETextureFrames : public KeyedCollection<cls_GETextureFrames, cls_GETextureFrame> {
  ZRV_OBJECT(cls_GETextureFrames)
 public:
  // A new frame of the picture and the duration, stored as a copy; returns the stored copy.
  Ref<cls_GETextureFrame> CREATE(const ObjectRef& pBitmap, int32_t pDuration = 0);
  // The sum of the durations (6 when it leaves the 32-bit range).
  int32_t DURATION();
  // The frame shown at a time: the stored entry (9 on an empty list).
  Ref<cls_GETextureFrame> TIMESELECT(int32_t pTime);
  int32_t TIMEINDEX(int32_t pTime);
};

class cls_GETexture : public Object, public stavik::DataOwner {
  ZRV_OBJECT(cls_GETexture)
 public:
  cls_GETexture();

  std::string NAME;
  std::string SOURCEFILE;
  bool ANIMATED = false;

  // Made on first read; an assigned collection is kept itself.
  Ref<cls_GEVectors> POINTS();
  void setPOINTS(const Ref<cls_GEVectors>& pValue) { vPoints = pValue; }
  Ref<cls_GETextureFrames> FRAMES();
  void setFRAMES(const Ref<cls_GETextureFrames>& pValue) { vFrames = pValue; }
  // The chosen frame's picture or image: -1 the first frame; otherwise by time (rounded, a half
  // to the even neighbour) or, with pSelectByTime False, by position. Nothing without such a frame.
  ObjectRef BITMAP(double pSelection = -1, bool pSelectByTime = true);
  Ref<cls_GERes> RESOURCE(double pSelection = -1, bool pSelectByTime = true);
  int32_t ID() { return numericId(DATA()->ID()); }
  void letID(int32_t pValue) { DATA()->letID(Variant(pValue)); }

 protected:
  void dataStore(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataRead(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<stavik::tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<stavik::tmp_Data>& pcNewInstance) override;

 private:
  Ref<cls_GETextureFrame> chosen(double pSelection, bool pSelectByTime);
  Ref<cls_GEVectors> vPoints;
  Ref<cls_GETextureFrames> vFrames;
};

class cls_GETextures : public KeyedCollection<cls_GETextures, cls_GETexture> {
  ZRV_OBJECT(cls_GETextures)
 public:
  std::string NAME;
  std::string FILE;
  bool CHANGED = false;
  std::string DESCRIPTION;
  std::string AUTHOR;
  std::string COPYRIGHT;
  static constexpr auto kFields =
      std::make_tuple(&cls_GETextures::NAME, &cls_GETextures::FILE, &cls_GETextures::CHANGED,
                      &cls_GETextures::DESCRIPTION, &cls_GETextures::AUTHOR, &cls_GETextures::COPYRIGHT);

  int32_t ID() { return numericId(DATA()->ID()); }
  void letID(int32_t pValue) { DATA()->letID(Variant(pValue)); }
  // A texture of one frame (duration 100) of the picture file, under FREEID; returns the stored
  // copy. The picture loader's error when it cannot read the file; nothing is added then.
  Ref<cls_GETexture> CREATE(const std::string& pFile, const std::string& pName);

 protected:
  void databaseSearch(int32_t& rRet, const Variant& pID) override { searchNames(rRet, pID); }
  void databaseImport(const Ref<stavik::tmp_Data>& pEntry, const Variant& pID) override;
  void databaseRemove(int32_t pIndex) override;
  void databaseClear() override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
};

class cls_GETextureMan : public KeyedCollection<cls_GETextureMan, cls_GETextures> {
  ZRV_OBJECT(cls_GETextureMan)
 public:
  // A new empty set, stored as ADD stores one; returns the stored copy.
  Ref<cls_GETextures> CREATE(const Variant& pID = Variant::missing());
  // A set read from a file, added itself (no copy) under its identifier, or under FREEID when its
  // identifier is 0 and taken. Nothing when the file does not load or a set of its non-zero
  // identifier is present.
  Ref<cls_GETextures> IMPORT(const std::string& pTexFile);

 protected:
  void databaseSearch(int32_t& rRet, const Variant& pID) override { searchNames(rRet, pID); }
};

}  // namespace zrv::lomast
