/*
 * Completes a button's face record in place, in two stages: the button number first writes its own
 * colours or texts, then a common tail gives defaults to whatever is still unset. The stages must
 * keep this order, as the tail's text colours would otherwise count as set and keep the preset's
 * out. Nothing is kept between calls.
 */
#include "controls/foundation/mdl_Designs.h"

#include "controls/foundation/mdl_Colors.h"

namespace zrv::kavrin::mdl_Designs {

namespace {

constexpr int32_t kWhite = 16777215;

// One caption literal is split after \xE4 because a hex escape takes in every hex digit that
// follows, and the next letter, c, is one.
struct CaptionPreset {
  int32_t button;
  const char* caption;
  const char* icon;
};

// Texts in 1252.
constexpr CaptionPreset kCaptions[] = {
    {20, "&OK", "Ico\\20\\Computer\\Signs\\OK.ico"},
    {21, "&Abbruch", "Ico\\20\\Computer\\Signs\\Abort.ico"},
    {22, "&Hilfe", "Ico\\20\\Computer\\Signs\\Help.ico"},
    {23, "&N\xE4" "chstes", "Ico\\20\\Computer\\Signs\\Next.ico"},
    {24, "&Vorheriges", "Ico\\20\\Computer\\Signs\\Previous.ico"},
    {30, "&Hinzuf\xFCgen", "Ico\\20\\Computer\\Signs\\New.ico"},
    {31, "&Entfernen", "Ico\\20\\Computer\\Signs\\Paste.ico"},
    {32, "&Bearbeiten", "Ico\\20\\Computer\\Signs\\Copy.ico"},
    {33, "&Kopieren", "Ico\\20\\Computer\\Signs\\Copy.ico"},
    {34, "Einf\xFCgen", "Ico\\20\\Computer\\Signs\\Paste.ico"},
    {35, "E&xport", "Ico\\20\\Computer\\Signs\\export.ico"},
    {36, "&Import", "Ico\\20\\Computer\\Signs\\Import.ico"},
};

int32_t scheme(int32_t n, int32_t index) { return mdl_Colors::hSchemeColor(n, index).toLong(); }

}  // namespace

void hApplyDesign(FaceStyle& pRecord, int32_t pDesign, int32_t pSelector, int32_t pDesignButton) {
  if (pDesign != 1 || pSelector != 1) return;
  pRecord.BorderColorBrightness = 0;
  pRecord.BorderColorBrightness2 = 0;

  if (pDesignButton >= 10 && pDesignButton <= 13) {
    constexpr int32_t kSchemeOf[] = {3, 4, 5, 2};
    const int32_t n = kSchemeOf[pDesignButton - 10];
    // Both border colours replace even what the caller set, unlike the two text colours below.
    // Button 10 takes kSchemeOf[0], scheme 3.
    pRecord.BorderColor = scheme(n, 0);
    pRecord.BorderColor2 = scheme(n, -2);
    if (pRecord.TextColor == kUnsetColor) pRecord.TextColor = kWhite;
    if (pRecord.TextBorderColor == kUnsetColor) pRecord.TextBorderColor = scheme(n, 1);
  } else {
    for (const CaptionPreset& p : kCaptions) {
      if (p.button != pDesignButton) continue;
      if (pRecord.Text.empty()) pRecord.Text = p.caption;
      // A picture object counts as an icon too, so the path is filled in only when both are
      // missing.
      if (!pRecord.PictureIconPic && pRecord.PictureIcon.empty()) pRecord.PictureIcon = p.icon;
      break;
    }
  }

  if (pRecord.BorderColor == kUnsetColor) pRecord.BorderColor = scheme(1, -1);
  // Needs BorderColor settled by the line above. Scheme 1's (193, 204, 216) lightened by 20
  // percent gives 232, 245 and 259, the last clamped to 255.
  if (pRecord.BorderColor2 == kUnsetColor) pRecord.BorderColor2 = mdl_Colors::hLighten(pRecord.BorderColor, 20);
  if (pRecord.BorderFill == 0) pRecord.BorderFill = 3;     // vertical fade
  if (pRecord.BorderStyle == 0) pRecord.BorderStyle = 70;  // round button
  if (pRecord.TextColor == kUnsetColor) pRecord.TextColor = 0;
  if (pRecord.TextBorderColor == kUnsetColor) pRecord.TextBorderColor = scheme(1, -1);
}

}  // namespace zrv::kavrin::mdl_Designs
