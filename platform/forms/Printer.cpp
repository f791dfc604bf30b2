/*
 * Collects drawing in a page-sized bitmap and turns each finished page into an image on one page
 * of a PDF that cairo builds in memory. The first use of the DC starts the page, and the document
 * too when none is open; ending a page copies the bitmap into the PDF and leaves bitmap and DC for
 * the next page of the same size. pageDrawn_ links the steps: while it is set, the bitmap holds a
 * page not yet in the PDF, and new paper settings wait. EndDoc takes the document out of the
 * printer, resets the printer, then writes the bytes to the file.
 */
#include "platform/forms/Printer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/TempFile.h"
#include "platform/ThreadExit.h"
#include "platform/draw/DrawObjects.h"

namespace zrv::forms {

using namespace zrv::gdi;

namespace {
constexpr int32_t kPrinterError = 482;
constexpr int32_t kMinPaper = 1440;     // one inch
constexpr int32_t kMaxPaper = 144000;   // 100 inches
}  // namespace

// The PDF being written: cairo's document in memory until EndDoc puts it into its file.
struct Printer::Document {
  std::vector<uint8_t> bytes;
  cairo_surface_t* pdf = nullptr;
  // Destroying an unfinished surface makes cairo finish it, which may still call append; bytes is
  // alive then, because members go after the destructor's body.
  ~Document() {
    if (pdf != nullptr) cairo_surface_destroy(pdf);
  }
  // Cairo hands over the PDF piece by piece. The closure is the Document itself, so it must keep
  // its address while the surface lives, which the unique_ptr holding it ensures.
  static cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<Document*>(closure);
    self->bytes.insert(self->bytes.end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  }
};

ZRV_CLASS(Printer, "zrv_forms", ClassKind::NotCreatable, "") {
  addSurfaceMembers(c, SurfaceKind::Printer);
  addScaleMembers(c);
  c.get("Page", &Printer::Page);
  c.method("NewPage", &Printer::NewPage);
  c.method("EndDoc", &Printer::EndDoc);
  c.method("KillDoc", &Printer::KillDoc);
  c.prop("ColorMode", &Printer::ColorMode, &Printer::setColorMode);
  c.prop("Orientation", &Printer::Orientation, &Printer::setOrientation);
  c.prop("Width", &Printer::Width, &Printer::setWidth);
  c.prop("Height", &Printer::Height, &Printer::setHeight);
  c.get("TwipsPerPixelX", &Printer::TwipsPerPixelX);
  c.get("TwipsPerPixelY", &Printer::TwipsPerPixelY);
  c.get("DeviceName", &Printer::DeviceName);
}

Printer::Printer() : DrawSurface(static_cast<SurfaceHost&>(*this)) {
  applyPaper();
  initColors(0, 0xFFFFFF);
  FontDesc f;
  f.name = "Arial";
  f.size = 10;
  setFont(f);
}

Printer::~Printer() {
  // A program that ends without EndDoc still gets its pages, as on the platform.
  try {
    EndDoc();
  } catch (...) {  // NOLINT: nothing may leave a destructor; the document is lost then
  }
  // EndDoc keeps the bitmap and DC for a next document, so they are released here.
  releasePage();
}

Ref<Printer> Printer::current() {
  thread_local ThreadObject<Ref<Printer>> printer;
  if (!*printer) *printer = make<Printer>();
  return *printer;
}

// Rounds to the nearest whole pixel: A4 portrait, 11906 x 16838 twips at 4.8 a pixel, gives 2480 x
// 3508.
void Printer::applyPaper() {
  space_.setPixelSize(static_cast<int32_t>(paperWidth() / kTwipsPerPixel + 0.5),
                      static_cast<int32_t>(paperHeight() / kTwipsPerPixel + 0.5));
}

int32_t Printer::Width() const { return paperWidth(); }
int32_t Printer::Height() const { return paperHeight(); }

// The stored sizes are those of the portrait sheet, so with Orientation 2 the width goes to
// paperHeight_, where paperWidth() reads it back.
void Printer::setWidth(int32_t v) {
  if (v < kMinPaper || v > kMaxPaper) raise(err::InvalidPropertyValue);
  (orientation_ == 2 ? paperHeight_ : paperWidth_) = v;
  if (!pageDrawn_) applyPaper();
}
void Printer::setHeight(int32_t v) {
  if (v < kMinPaper || v > kMaxPaper) raise(err::InvalidPropertyValue);
  (orientation_ == 2 ? paperWidth_ : paperHeight_) = v;
  if (!pageDrawn_) applyPaper();
}
// The stored sizes stay as they are and just swap roles: A4 turned to 2 reports a Width of 16838.
void Printer::setOrientation(int16_t v) {
  if (v != 1 && v != 2) raise(err::InvalidPropertyValue);
  orientation_ = v;
  if (!pageDrawn_) applyPaper();
}
// The mode is read when a page ends, so a change also counts for what is already drawn on the
// present page.
void Printer::setColorMode(int16_t v) {
  if (v != 1 && v != 2) raise(err::InvalidPropertyValue);
  colorMode_ = v;
}

// Asking for the DC counts as drawing: from here on, new paper settings wait for the next page.
HDC Printer::directDC() {
  if (!pageDrawn_) startPage();
  return pageDC_;
}

void Printer::startPage() {
  // The document reaches doc_ once its surface is known to be good, so a failure leaves none open.
  if (!doc_) {
    auto doc = std::make_unique<Document>();
    // The size given here is provisional; endPage sets the real one before it draws each page.
    doc->pdf = cairo_pdf_surface_create_for_stream(&Document::append, doc.get(), 595.0, 842.0);
    if (cairo_surface_status(doc->pdf) != CAIRO_STATUS_SUCCESS) raise(kPrinterError, "Printer", "Printer error");
    doc_ = std::move(doc);
  }
  // Takes up the paper settings made while the previous page was already drawn on.
  applyPaper();
  const int w = space_.pixelWidth(), h = space_.pixelHeight();
  if (!pagePixels_ || pagePixels_->width() != w || pagePixels_->height() != h) {
    releasePage();
    pagePixels_ = draw::Surface::create(w, h);
    if (!pagePixels_) raise(err::OutOfMemory);
    pageBitmap_ = draw::createBitmapFromSurface(pagePixels_);
    pageDC_ = CreateCompatibleDC(0);
    pageOldBitmap_ = SelectObject(pageDC_, pageBitmap_);
  }
  // A reused bitmap still shows the page before, so it is cleared to white.
  pagePixels_->fill(draw::pixelFromColor(0xFFFFFF));
  pageDrawn_ = true;
}

void Printer::releasePage() {
  if (pageDC_ != 0) {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(pageDC_, pageOldBitmap_);
    DeleteDC(pageDC_);
    DeleteObject(pageBitmap_);
  }
  pageDC_ = 0;
  pageBitmap_ = 0;
  pageOldBitmap_ = 0;
  pagePixels_.reset();
}

// Needs a started page: both doc_ and pagePixels_ are used unchecked. When it raises, pageDrawn_
// stays set.
void Printer::endPage() {
  const int w = pagePixels_->width(), h = pagePixels_->height();
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    raise(err::OutOfMemory);
  }
  // Cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards.
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    const draw::Pixel* in = pagePixels_->row(y);
    if (colorMode_ == 1) {
      for (int x = 0; x < w; ++x) {
        const uint32_t p = in[x];
        // The weights add up to 256, so the shift keeps the range: white stays 255, pure red gives
        // 255 * 77 >> 8 = 76.
        const uint32_t grey = (((p >> 16) & 0xFF) * 77 + ((p >> 8) & 0xFF) * 150 + (p & 0xFF) * 29) >> 8;
        out[x] = (grey << 16) | (grey << 8) | grey;
      }
    } else {
      std::memcpy(out, in, static_cast<size_t>(w) * 4);
    }
  }
  cairo_surface_mark_dirty(image);
  // PDF pages are measured in points, 72 to the inch.
  const double scale = 72.0 / kDotsPerInch;
  // The size must be set before anything is drawn on the page: 2480 x 3508 pixels become 595.2 x
  // 841.92 points.
  cairo_pdf_surface_set_size(doc_->pdf, w * scale, h * scale);
  cairo_t* cr = cairo_create(doc_->pdf);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_show_page(cr);
  // A cairo context keeps its first error, so one look after the last call covers the drawing; it
  // must come before the context is destroyed.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(image);
  if (status != CAIRO_STATUS_SUCCESS) raise(kPrinterError, "Printer", "Printer error");
  ++pagesEnded_;
  pageDrawn_ = false;
}

void Printer::NewPage() {
  // With nothing drawn yet this makes a blank page.
  if (!pageDrawn_) startPage();
  endPage();
  ++page_;
  setCurrentX(space_.left());
  setCurrentY(space_.top());
  // The next page starts with its first drawing, so paper settings made now still count for it.
}

// Also EndDoc's way back to the starting state; applyPaper brings in settings that were waiting
// for a next page.
void Printer::KillDoc() {
  doc_.reset();
  pageDrawn_ = false;
  pagesEnded_ = 0;
  page_ = 1;
  setCurrentX(space_.left());
  setCurrentY(space_.top());
  applyPaper();
}

// An empty variable counts as unset, and a registry value of another type, or one that maps to no
// host path, falls through to the documents folder.
std::string Printer::outputFile() {
  if (const char* env = std::getenv("ZRV_PRINTER_FILE"); env != nullptr && *env != '\0') return env;
  reg::HKey key = 0;
  if (reg::openKey(reg::CurrentUser, "Software\\Talvor\\Core\\Printer", key) == reg::Success) {
    reg::Value value;
    const bool found = reg::queryValue(key, "File", value) == reg::Success &&
                       (value.type == reg::TypeSz || value.type == reg::TypeExpandSz);
    reg::closeKey(key);
    if (found) {
      const std::string host = path::toHost(reg::textOf(value.data));
      if (!host.empty()) return host;
    }
  }
  return folders::hostPath(SpecialFolder::Documents) + "Printout.pdf";
}

namespace {
// Writes the bytes beside the target and renames them over it.
void writeReplacing(const std::string& target, const std::vector<uint8_t>& bytes) {
  // The temporary file goes into the target's own folder because a rename replaces a file in one
  // step just within one file system.
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  temp::TempFile file = temp::createIn(folder, ".zrv-print-", ".tmp");
  size_t done = 0;
  // write may take fewer bytes than offered, so the loop goes on from done. An interrupted call is
  // repeated; another failure leaves done short, which clears ok.
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = done == bytes.size() && ::fsync(file.fd()) == 0;
  // The document is as private as a user's file: the usual permissions, less the umask.
  const mode_t mask = ::umask(0);
  // The umask can be read just by setting it, so the old value is put back at once.
  static_cast<void>(::umask(mask));
  ::fchmod(file.fd(), 0666 & ~mask);
  file.close();
  // On failure the temporary file is removed and the target keeps its old content.
  if (!ok || std::rename(file.host().c_str(), target.c_str()) != 0) {
    std::remove(file.host().c_str());
    raise(kPrinterError, "Printer", "Printer error: the document could not be written");
  }
}
}  // namespace

void Printer::EndDoc() {
  if (!doc_) return;
  std::unique_ptr<Document> doc;
  try {
    if (pageDrawn_) endPage();
    // Moved out so that KillDoc can reset the printer while the bytes live on in the local.
    doc = std::move(doc_);
    // Finishing sends the rest of the PDF through append; bytes is incomplete before it.
    cairo_surface_finish(doc->pdf);
    if (cairo_surface_status(doc->pdf) != CAIRO_STATUS_SUCCESS) raise(kPrinterError, "Printer", "Printer error");
  } catch (...) {
    KillDoc();
    throw;
  }
  KillDoc();
  // Written after the reset, so when this raises the printer is already back at page 1 without a
  // document.
  writeReplacing(outputFile(), doc->bytes);
}

}  // namespace zrv::forms
