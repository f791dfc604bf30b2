#include "dialogs/rights/frm_ResourceRightsystem.h"

#include <exception>
#include <vector>

#include "classlib/core/ThreadForm.h"
#include "platform/Text.h"
#include "platform/forms/ImageCombo.h"
#include "platform/forms/ImageList.h"

namespace zrv::gorvan {

namespace {

struct ListDesign {
  const char* name;
  int size;
  std::vector<const char*> keys;
};

const std::vector<ListDesign>& listDesigns() {
  static const std::vector<ListDesign> lists = {
      {"img_Containers",
       20,
       {"folder", "workstation", "nethood", "user", "users", "checklist", "company", "internet", "lock", "ok", "trash",
        "options", "printer", "save", "search", "desktop"}},
      {"img_Elements", 20, {"group", "male", "female", "module", "system", "service"}},
      {"img_Rights", 16, {"unset", "set", "inherit", "folder"}},
      {"img_Users", 20, {"male", "female"}},
      {"img_Special", 20, {"system", "service", "module"}},
  };
  return lists;
}

std::string resourceDesign() {
  std::string d =
      "ZRVFORM 1\n"
      "Begin Form frm_ResourceRightsystem\n"
      "  Caption = \"Rechtesystem-Ressourcen\"\n"
      "  ShowInTaskbar = False\n";
  for (const ListDesign& l : listDesigns()) {
    const std::string size = std::to_string(l.size);
    d += std::string("  Begin MSComctlLib.ImageList ") + l.name + "\n    ImageWidth = " + size +
         "\n    ImageHeight = " + size + "\n    MaskColor = &H00FF00FF&\n    UseMaskColor = True\n";
    int i = 1;
    for (const char* key : l.keys) {
      d += std::string("    Begin ListImage ") + l.name + "_" + std::to_string(i++) + "\n      Key = \"" + key +
           "\"\n      Picture = picture(\"Pic\\Rights\\" + size + "\\" + key + ".bmp\")\n    End\n";
    }
    d += "  End\n";
  }
  d += "End\n";
  return d;
}

bool hasKey(forms::ImageList& pList, const std::string& pKey) {
  if (pKey.empty()) return false;
  try {
    return pList.find(pKey) != nullptr;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

ZRV_CLASS(frm_ResourceRightsystem, "ZRV_Gorvan", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

const char* frm_ResourceRightsystem::design() {
  static const std::string d = resourceDesign();
  return d.c_str();
}

frm_ResourceRightsystem::frm_ResourceRightsystem() : Form(design()) {}

forms::ImageList& frm_ResourceRightsystem::img_Containers() { return control<forms::ImageList>("img_Containers"); }
forms::ImageList& frm_ResourceRightsystem::img_Elements() { return control<forms::ImageList>("img_Elements"); }
forms::ImageList& frm_ResourceRightsystem::img_Rights() { return control<forms::ImageList>("img_Rights"); }
forms::ImageList& frm_ResourceRightsystem::img_Users() { return control<forms::ImageList>("img_Users"); }
forms::ImageList& frm_ResourceRightsystem::img_Special() { return control<forms::ImageList>("img_Special"); }

Ref<frm_ResourceRightsystem> rightsResources() { return stavik::threadForm<frm_ResourceRightsystem>(); }

std::string hImageKey(const std::string& pKey, forms::ImageList& pImageList, const std::string& pFallback) {
  const std::string candidate = pKey.empty() ? pFallback : pKey;
  for (const std::string& k : {candidate, lower(candidate), upper(candidate), pFallback, std::string("error")})
    if (hasKey(pImageList, k)) return k;
  return std::string();
}

std::string hImageKey(const std::string& pKey, const ObjectRef& pImageList, const std::string& pFallback) {
  auto* list = dynamic_cast<forms::ImageList*>(pImageList.get());
  return list == nullptr ? std::string() : hImageKey(pKey, *list, pFallback);
}

void hFillSymbolCombo(forms::ImageCombo& pCombo, forms::ImageList& pImageList, const std::string& pSymbol) {
  pCombo.setImageListObject(pImageList.self());
  for (int32_t i = 1; i <= pImageList.count(); ++i) {
    const std::string key = pImageList.image(Variant(i))->Key();
    if (key.empty()) continue;
    pCombo.add(Variant::missing(), Variant(upper(key)), std::string(), Variant(key), Variant(key), Variant::missing());
  }
  try {
    if (!pSymbol.empty()) pCombo.item(Variant(upper(pSymbol)))->setSelected(true);
  } catch (const std::exception&) {
    // No entry of that symbol: the first one stands for it.
  }
  try {
    if (!pCombo.SelectedItem() && pCombo.count() > 0) pCombo.item(Variant(int32_t{1}))->setSelected(true);
  } catch (const std::exception&) {
  }
}

}  // namespace zrv::gorvan
