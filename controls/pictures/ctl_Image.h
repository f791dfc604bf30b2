// The picture control ("ZRV_Kavrin.ctl_Image"): one picture, a library icon named by its path
// (PICTUREICON) or a picture object (PICTUREICONPIC, which wins), scaled by PictureFactor, with one
// key colour (PictureTransparent) left out of the control's shape. The control gives itself the
// scaled size, in its parent's units, and publishes it in PictureWidth and PictureHeight, which
// other controls read to lay themselves out. A click raises Click.
//
// The resolved picture is kept between redraws, so a resize or a new key colour or factor does not
// look the icon up again; a new path or picture drops it (and so does a stored design or a style
// that names another one). The face is drawn once into the persistent image, which then serves as
// picture and mask, so the platform repaints it without the control and clicks on key-colour
// pixels reach what lies below. The measuring needs no window: a control not yet shown has its
// size at once and paints when its window exists.
//
// With RamSensitive on a machine below 32 MB no picture is looked up: the control is filled with
// the key colour and keeps its size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/chrome/ChromeFrame.h"

namespace zrv::draw {
class Surface;
}

namespace zrv::kavrin {

class ctl_Image : public ChromeControl {
  ZRV_OBJECT(ctl_Image)
 public:
  static constexpr int32_t kMagenta = 0xFF00FF;
  static constexpr const char* kDefaultIcon = "Ico\\32\\Computer\\Signs\\Ok.ico";

  ctl_Image();
  ~ctl_Image() override;

  int32_t PictureTransparent() const { return transparent_; }
  void letPictureTransparent(int32_t pValue);
  ObjectRef PICTUREICONPIC() const { return iconPic_; }
  // Set and Let alike: a picture empties the path, Nothing keeps it.
  void setPICTUREICONPIC(const ObjectRef& pValue);
  bool PictureCache() const { return cache_; }
  void letPictureCache(bool pValue);
  // Reports and redraws at once: switched off on a small machine, the picture shows.
  void letRamSensitive(bool pValue);
  std::string PICTUREICON() const { return icon_; }
  // A non-empty path drops the picture object; "" keeps it.
  void letPICTUREICON(const std::string& pValue);
  double PictureFactor() const { return factor_; }
  void letPictureFactor(double pValue);
  void ctrlSaveStyle(const std::string& pFile);
  void ctrlLoadStyle(const std::string& pFile);
  // The last drawn size in the parent's units; writing changes nothing drawn.
  int32_t PictureWidth() const { return pictureWidth_; }
  void letPictureWidth(int32_t pValue) { pictureWidth_ = pValue; }
  int32_t PictureHeight() const { return pictureHeight_; }
  void letPictureHeight(int32_t pValue) { pictureHeight_ = pValue; }

  // The stored design, in the writer's and the reader's orders; each value is read on its own.
  void readBag(forms::PropertyBagRef& bag);
  void writeBag(forms::PropertyBagRef& bag);

  // The whole redraw: measure, size to the picture, paint (or wait for the window).
  void hRedraw();


  // For tests and benchmarks: the picture kept between redraws, how often the resource service was
  // asked for it and to cache a path, and how often a face was painted.
  const ObjectRef& resolvedPicture() const { return vPicture_; }
  int32_t lookups() const { return lookups_; }
  int32_t cacheCalls() const { return cacheCalls_; }
  int32_t paints() const { return paints_; }

  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Resize() override;
  void UserControl_Click() override;
  std::vector<std::string> propertyPages() const override;

 protected:
  // Step 10 of the redraw, or the low-memory fill; runs once the window exists.
  void drawFace() override;

 private:
  // The library's queue calls it through tmp_Callback: "D" and "DRAWALL" redraw, every other topic
  // is ignored; the answer is Empty.
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
  void changed(const char* key);
  bool lowMemory();
  void measure();
  // Whether the persistent image holds the pixels it held at the last paint (and keeps them).
  bool sameAsLastFace(const draw::Surface& pixels);

  int32_t transparent_ = kMagenta;
  std::string icon_ = kDefaultIcon;
  ObjectRef iconPic_;
  double factor_ = 1;
  bool cache_ = false;
  int32_t pictureWidth_ = 0;
  int32_t pictureHeight_ = 0;
  ObjectRef vPicture_;
  std::string vCachedIcon_;
  bool vDrawing_ = false;
  // The scaled size in the control's (the parent's) units, as the last measure left it.
  double drawnWidth_ = 0;
  double drawnHeight_ = 0;
  int32_t lookups_ = 0;
  int32_t cacheCalls_ = 0;
  int32_t paints_ = 0;
  std::vector<uint32_t> lastFace_;
  int32_t keyBrush_ = 0;  // the key colour's brush, made again when the colour changes
  uint32_t keyBrushColor_ = 0;
  int lastFaceWidth_ = -1;
};

}  // namespace zrv::kavrin
