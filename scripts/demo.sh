#!/usr/bin/env bash
# The update program's demonstration on a built tree: scripts/demo.sh [build tree, default build/release]
#
# In a fresh scratch folder under the tree (its own registry, nothing from the network): installs
# the core, installs and registers the example component 1.0.0, makes a signing key pair whose
# public key becomes the machine's trusted key, puts the component's 1.1.0, a text file and a
# resource archive packed by ZRV_Rastel into <scratch>/update/, each signed, and points the update
# program at that folder (mode 1). ZRV_Pellor then runs headless twice on driver scripts: the first
# run updates ("Ja", then "OK" to the notice that the files were updated), the second finds
# everything current.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-build/release}
# Only the last demonstration is kept.
rm -rf "$tree"/demo-*
scratch=$(mktemp -d "$(cd "$tree" && pwd)/demo-XXXXXX")
export ZRV_REGISTRY_DIR="$scratch/registry"
unset ZRV_REGISTRY_USER ZRV_REGISTRY_MACHINE ZRV_DRIVER_SCRIPT
export ZRV_DISPLAY=headless
# The dialogs answer in German ("Ja"), as the driver scripts expect.
export ZRV_LOCALE=de-DE
# The sanitizers' leak report of a checked tree says nothing about the demonstration.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

bash scripts/install.sh "$scratch" "$tree"
core="$scratch/core"
windows_folder() { printf 'C:%s\\' "$(printf '%s' "$1" | tr '/' '\\')"; }

# The example component as installed before the update.
cp "$tree/bin/libZRV_Demo.so" "$core/"
"$core/regsvr32" /s "$core/libZRV_Demo.so"

# A key pair without password; its public key line is what the machine trusts.
mkdir -p "$scratch/keys"
minisign -G -W -p "$scratch/keys/demo.pub" -s "$scratch/keys/demo.key" >/dev/null
"$core/regset" HKLM 'Software\Talvor\Core\Signature' TrustedPublicKey REG_SZ "$(sed -n 2p "$scratch/keys/demo.pub")"

# What the update folder offers, each file signed.
update="$scratch/update"
mkdir -p "$update" "$scratch/archive"
cp "$tree/demo/1.1.0/libZRV_Demo.so" "$update/"
printf 'Rivi Dadudavado: Hinweise zum Update\n' > "$update/Liesmich.txt"
printf 'Beispiel einer Ressource\n' > "$scratch/archive/Beispiel.txt"
"$core/ZRV_Rastel" "$scratch/archive" "$update/Demo.zrv-arc" >/dev/null
for f in "$update"/*; do
  minisign -S -s "$scratch/keys/demo.key" -m "$f" >/dev/null
done
"$core/regset" HKLM 'Software\Talvor\Core\Tools\ZRV_Pellor' Mode REG_DWORD 1
"$core/regset" HKLM 'Software\Talvor\Core\Tools\ZRV_Pellor' FolderUpdate REG_SZ "$(windows_folder "$update")"

printf 'click frm_AppMain.but_Go\nbutton Ja\nbutton OK\n' > "$scratch/first.script"
printf 'click frm_AppMain.but_Go\nbutton OK\n' > "$scratch/second.script"
echo "== update from $update"
ZRV_DRIVER_SCRIPT="$scratch/first.script" "$core/ZRV_Pellor"
echo "== installed in $core"
ls -l "$core" "$core/Resource"
echo "== a second run"
ZRV_DRIVER_SCRIPT="$scratch/second.script" "$core/ZRV_Pellor"
