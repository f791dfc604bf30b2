// The shared frame of the two component windows (the component manager and the dependency
// window): a control on the left (the group tree or the ranked main list), the component list
// lst_Coms on the upper right, the details panel of the selected component below it, and the two
// splitter bars between the three areas, dragged on the window's own surface.
//
// Both windows derive from this class. It owns the behaviour they share: the layout rule with its
// clamps (each placement done by itself, a refused one skipped), the splitter drag modes, sorting
// a list by the clicked column, the details panel read afresh from the description file at every
// selection, the hand-over of the list selection to the centre's operations object (SELECTED,
// CURRENT), Enter (the properties of the selection) and Escape (close), and VISIBLE of the
// operations object counting the component windows open on the centre.
//
// A window without a centre, or a centre without an operations object, shows its lists and
// hands nothing over.
//
// Splitter positions are kept in twips; the tolerances, gaps and clamps are screen pixels turned
// into twips with the screen's factor of the axis concerned.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListView.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/StdControls.h"

namespace zrv::stavik {

class cls_COMCenter;
class cls_COMInfo;
class cls_COMObjects;

class ComListWindow : public forms::Form {
 public:
  // The centre whose store the window shows; set by the opener before the window loads. The
  // window does not own it (the centre's operations object keeps windows of its own).
  Ref<cls_COMCenter> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_COMCenter>& pValue) { parent_ = pValue; }

  virtual void UPDATE() = 0;
  virtual void COMMAND(const std::string& pCommand, const Variant& pValue1, const Variant& pValue2,
                       const Variant& pValue3, const Variant& pValue4) = 0;

  forms::ListView& lst_Coms() { return control<forms::ListView>("lst_Coms"); }
  forms::PictureBox& bar_Details() { return control<forms::PictureBox>("bar_Details"); }
  forms::PictureBox& bar_Details2() { return control<forms::PictureBox>("bar_Details2"); }
  forms::PictureBox& pic_Icon() { return control<forms::PictureBox>("pic_Icon"); }
  // A value label of the details panel ("txt_Name", "txt_Version", ...).
  forms::Label& detailLabel(std::string_view pName) { return control<forms::Label>(pName); }
  forms::ImageList& img_Groups() { return control<forms::ImageList>("img_Groups"); }
  forms::ImageList& img_COMs() { return control<forms::ImageList>("img_COMs"); }
  forms::ImageList& img_COMs32() { return control<forms::ImageList>("img_COMs32"); }
  forms::ImageList& img_Default32() { return control<forms::ImageList>("img_Default32"); }

  // The splitter state: bar positions in twips of the client area, the drag mode (0 none, 1 the
  // vertical bar, 2 the horizontal bar).
  int32_t splitX() const { return vSplitX_; }
  int32_t splitY() const { return vSplitY_; }
  int32_t dragMode() const { return vDragMode_; }

  // Sorts a list view by the clicked column (1-based): a click on the sort column flips the order,
  // a click on another column sorts by it ascending.
  static void sortByColumn(forms::ListView& pList, int32_t pColumn);

  // The described controls both windows share: the component list with the given column captions,
  // the details panel and the image lists. The window's description includes it.
  static std::string sharedDesign(const std::string& pColumn1, const std::string& pColumn2,
                                  const std::string& pColumn3);

 protected:
  // pDesign is the window's own description (see sharedDesign for the shared controls);
  // pStartSplitX the vertical bar's start position in pixels.
  ComListWindow(std::string_view pDesign, int32_t pStartSplitX);

  // The window's own parts of the frame.
  virtual forms::Control& leftControl() = 0;
  // The height in twips of the area above the three panes (0 when there is none).
  virtual float topAreaHeight() { return 0; }
  // Placement steps of the window's own, run after the clamps and before the left control.
  virtual void layoutBeforeLeft() {}
  // Runs right after the left control was placed (its columns follow its width).
  virtual void leftControlPlaced() {}
  // The window's own filling when it loads, before the details panel is filled.
  virtual void fillWindow() = 0;

  // The shared operations.
  void hUpdateDetails();
  void hShowProperties();
  void hUpdateSelection();
  // Clears a list and its two picture lists and puts the default pictures in as image 1.
  void resetList(forms::ListView& pList, forms::ImageList& pSmall, forms::ImageList& pLarge);
  // Adds a description's icon to both picture lists and answers its index (the default's, 1,
  // when the description has no icon).
  int32_t addPicture(forms::ImageList& pSmall, forms::ImageList& pLarge, const Ref<cls_COMInfo>& pInfo);
  // The operations object's SELECTED emptied (nothing when the centre has no operations object).
  void clearSelected();
  // The centre's operations object, or Nothing.
  Ref<cls_COMObjects> operations() const;
  // An operations object the host set in place of the library's own (reached by member names), or
  // Nothing.
  ObjectRef hostOperations() const;
  // Runs the layout rule.
  void layout();
  // Places a control; a placement the platform refuses is skipped.
  static void place(forms::Control& pControl, float pLeft, float pTop, float pWidth, float pHeight);
  // Sets a list view's column widths from its width in twips, less 26 pixels, by percentages.
  void fitColumns(forms::ListView& pList, std::initializer_list<int32_t> pPercents);

  // Pixels of the screen in twips, horizontally and vertically.
  float twipsX(float pPixels) const;
  float twipsY(float pPixels) const;

  void Form_Load() override;
  void Form_Resize() override;
  void Form_Unload(int16_t& Cancel) override;
  // Connects the shared handlers; a window that overrides it calls it first.
  void connectControl(forms::Control& pControl) override;
  // Connects the left control's shared handler (the pointer back to the arrow over it); the window
  // calls it from connectControl for its left control.
  void connectLeftControl(forms::Control& pControl);

 private:
  void splitterMove(float pX, float pY);
  void splitterDown(float pX, float pY);
  void splitterUp();
  void addToVisible(int32_t pDelta);
  void countOpen(bool pOpen);
  // The group pictures and the default large picture, drawn once per load.
  void fillPictures();
  static ObjectRef windowIcon();

  WeakLink<cls_COMCenter> parent_;
  int32_t startSplitX_ = 0;
  int32_t vSplitX_ = 0;
  int32_t vSplitY_ = 0;
  int32_t vDragMode_ = 0;
  int32_t vDragStartX_ = 0;
  int32_t vDragSplitX_ = 0;
  int32_t vDragStartY_ = 0;
  int32_t vDragSplitY_ = 0;
  bool counted_ = false;  // this load added the window to VISIBLE
};

// The members of a component window's class table: the form's, then PARENT, UPDATE and COMMAND.
template <class C>
void declareComWindowMembers(ClassBuilder<C>& c) {
  forms::declareFormMembers(c);
  c.propSet("PARENT", forms::asMember<C>(&ComListWindow::PARENT), forms::asMember<C>(&ComListWindow::setPARENT));
  c.method("UPDATE", forms::asMember<C>(&ComListWindow::UPDATE));
  c.method("COMMAND", forms::asMember<C>(&ComListWindow::COMMAND),
           {"pCommand", opt("pValue1"), opt("pValue2"), opt("pValue3"), opt("pValue4")});
}

}  // namespace zrv::stavik
