#!/usr/bin/env bash
# Fails when a source file includes one from a layer above its own. The layers, from the bottom:
#   platform/ (the runtime)  <  platform/draw/  <  platform/window/  <  platform/forms/
#   <  platform/net/  <  platform/devices/  <  engine/ (the graphics engine)
#   <  engine/bridge/ (the engine bridge, above every folder of the engine)  <  platform/tools/ (programs)
#   <  classlib/<folder> in the order of classlib/LAYERS
#   <  engineclasses/ (the graphics-engine classes, which bind the engine bridge by name and
#      include nothing of engine/)
#   <  controls/<folder> in the order of controls/LAYERS
# and the native support libraries include nothing of the project outside their own folder.
# The dialog library lies above the class library and the control library: its factory at the
# root of dialogs/, then common/ < files/ < transfers/ < rights/ (forms register with the factory
# by name, so the factory includes none of them).
set -euo pipefail
cd "$(dirname "$0")/.."
python3 - <<'PY'
import os, re, sys

order = [l.strip() for l in open("classlib/LAYERS") if l.strip() and not l.startswith("#")]
rank = {name: i for i, name in enumerate(order)}
# The control library's folders, above every folder of the class library.
control_order = [l.strip() for l in open("controls/LAYERS") if l.strip() and not l.startswith("#")]
control_rank = {name: len(order) + 1 + i for i, name in enumerate(control_order)}
# The platform's own folders, below everything of the class library.
platform_rank = {"": -50, "draw": -40, "window": -30, "forms": -20, "net": -15, "devices": -12, "tools": -10}
# The dialog library's folders, above everything of the class and control libraries.
dialog_rank = {"": 1000, "common": 1001, "files": 1002, "transfers": 1003, "rights": 1004}
# The popup menu window and the monitor chooser build on common/ only.
dialog_rank["menu"] = 1001.5
dialog_rank["monitor"] = 1001.5
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
bad = []

def layer(path):
    """(kind, rank) of a project path, or None for a path outside the layered code."""
    parts = path.split("/")
    if parts[0] == "platform":
        sub = parts[1] if len(parts) > 2 else ""
        return ("platform", platform_rank.get(sub, platform_rank[""]))
    if parts[0] == "native":
        return ("native", -100)
    if parts[0] == "engine":
        if len(parts) > 2 and parts[1] == "bridge":
            return ("engine", -10.5)
        return ("engine", -11)
    if parts[0] == "classlib":
        if len(parts) == 2:
            return ("classlib", rank["core"])
        if parts[1] not in rank:
            bad.append(f"classlib/{parts[1]}/ is not listed in classlib/LAYERS")
            return ("classlib", len(order))
        return ("classlib", rank[parts[1]])
    if parts[0] == "engineclasses":
        return ("engineclasses", len(order) + 0.5)
    if parts[0] == "controls":
        if len(parts) == 2:
            return ("controls", control_rank[control_order[0]])
        if parts[1] not in control_rank:
            bad.append(f"controls/{parts[1]}/ is not listed in controls/LAYERS")
            return ("controls", len(order) + 1 + len(control_order))
        return ("controls", control_rank[parts[1]])
    if parts[0] == "dialogs":
        sub = parts[1] if len(parts) > 2 else ""
        if sub not in dialog_rank:
            bad.append(f"dialogs/{sub}/ is not a folder of the dialog library's layers")
            return ("dialogs", dialog_rank[""])
        return ("dialogs", dialog_rank[sub])
    return None

for top in ("platform", "native", "engine", "engineclasses", "classlib", "controls", "dialogs"):
    for root, _, files in os.walk(top):
        for name in files:
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            src = os.path.join(root, name)
            own = layer(src)
            text = open(src, encoding="latin-1").read()
            for target in include.findall(text):
                if own[0] == "native":
                    # Native libraries stand alone: only their own folder's headers.
                    if "/" in target and not target.startswith(root + "/"):
                        bad.append(f"{src}: includes {target} (native libraries use nothing of the project)")
                    continue
                other = layer(target)
                if other is None:
                    continue
                if other[0] == "native" and own[0] != "native":
                    continue  # headers of the native exports: declarations only
                if own[0] == "engineclasses" and other[0] == "engine":
                    bad.append(f"{src}: includes {target} (the engine classes reach the engine only through the bridge, by name)")
                    continue
                if other[1] > own[1]:
                    bad.append(f"{src}: includes {target}, which is in a higher layer")
if bad:
    print("\n".join(sorted(set(bad))))
    sys.exit(1)
print("layers: ok")
PY
