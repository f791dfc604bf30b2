// Stands in for the raster layer until it lands, so the window layer's target can be built.
namespace zrv::gdi {
int drawPlaceholder() { return 0; }
}  // namespace zrv::gdi
