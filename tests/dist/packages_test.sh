#!/usr/bin/env bash
# Builds the Debian packages from the build folder, checks them with lintian, installs them into
# a scratch root, runs the installed programs from there, and removes them again; installs the
# build under a prefix too.
# Usage: packages_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
# Outside the build tree: a program there would fall back to the source tree's resources.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
need() {
  command -v "$1" >/dev/null || { echo "FAIL: $1 not found (tools/install-deps.sh installs it)"; exit 1; }
}
need cpack
need dpkg-deb
need dpkg-shlibdeps
need lintian

version=$("$build/tavolen" --version | head -n 1 | cut -d ' ' -f 2)
with_gui=false
[ -x "$build/tavolen-gui" ] && with_gui=true
with_calc=false
[ -x "$build/tavolen-calc" ] && with_calc=true
with_serve=false
[ -x "$build/tavolen-serve" ] && with_serve=true
# The Python module's package exists once an install rule puts files in its component.
with_python=false
grep -rqs --include=cmake_install.cmake 'CMAKE_INSTALL_COMPONENT STREQUAL "python"' "$build" &&
  with_python=true

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/packages" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  fail "cpack -G DEB"
  exit 1
fi
packages=("$scratch"/packages/tavolen_"$version"-1_*.deb)
$with_gui && packages+=("$scratch"/packages/tavolen-gui_"$version"-1_*.deb)
$with_python && packages+=("$scratch"/packages/python3-tavolen_"$version"-1_*.deb)
for package in "${packages[@]}"; do
  [ -f "$package" ] || { fail "no package ${package##*/}"; exit 1; }
done

if $with_gui; then
  depends=$(dpkg-deb -f "${packages[1]}" Depends)
  for wanted in "tavolen (= $version-1)" libqt6widgets6 qt6-qpa-plugins; do
    [[ $depends == *"$wanted"* ]] || fail "tavolen-gui does not depend on $wanted: $depends"
  done
fi

if $with_calc; then
  depends=$(dpkg-deb -f "${packages[0]}" Depends)
  [[ $depends == *librdkit* ]] || fail "tavolen does not depend on RDKit's libraries: $depends"
  # Loaded only when a PNG is drawn, so named by hand rather than found by dpkg-shlibdeps.
  [[ $depends == *librsvg2-2* ]] || fail "tavolen does not depend on librsvg: $depends"
fi
if $with_python; then
  depends=$(dpkg-deb -f "${packages[-1]}" Depends)
  for wanted in python3-rdkit python3-numpy librsvg2-2; do
    [[ $depends == *"$wanted"* ]] || fail "python3-tavolen does not depend on $wanted: $depends"
  done
fi

recommends=$(dpkg-deb -f "${packages[0]}" Recommends)
[[ $recommends == *bash-completion* ]] || fail "tavolen does not recommend bash-completion"
# Every package named in a Recommends exists, where apt knows the archive.
if apt-cache policy bash 2>/dev/null | grep -q 'Candidate: [0-9]'; then
  for package in "${packages[@]}"; do
    IFS=',' read -r -a named <<<"$(dpkg-deb -f "$package" Recommends)"
    for entry in "${named[@]}"; do
      entry=${entry%%(*}
      entry=${entry// /}
      [ -z "$entry" ] && continue
      apt-cache show "${entry%%|*}" >/dev/null 2>&1 ||
        fail "$(basename "$package") recommends '$entry', which is no package of the archive"
    done
  done
fi

lintian_log=$(lintian --fail-on error,warning "${packages[@]}" 2>/dev/null) ||
  fail "lintian: $lintian_log"

# Unpacked anywhere, the programs find their data from their own folder.
root=$scratch/root
for package in "${packages[@]}"; do dpkg -x "$package" "$root"; done
files=(usr/bin/tavolen usr/share/tavolen/dialog101.dlg usr/share/tavolen/examples/benzene.dat
       usr/share/man/man1/tavolen.1.gz usr/share/bash-completion/completions/tavolen
       usr/share/doc/tavolen/copyright)
$with_gui && files+=(usr/bin/tavolen-gui usr/share/applications/tavolen.desktop
                     usr/share/icons/hicolor/scalable/apps/tavolen.svg
                     usr/share/metainfo/org.tavolen.tavolen.metainfo.xml
                     usr/share/man/man1/tavolen-gui.1.gz usr/share/doc/tavolen-gui/copyright)
$with_calc && files+=(usr/bin/tavolen-calc usr/share/man/man1/tavolen-calc.1.gz
                      usr/share/doc/tavolen/README.md usr/share/doc/tavolen/calc.schema.json
                      usr/share/doc/tavolen/notebook.py
                      usr/share/doc/tavolen/docs/guide/python.md
                      usr/share/tavolen/params/streitwieser.tsv
                      usr/share/locale/es/LC_MESSAGES/tavolen.mo)
if $with_gui && command -v rsvg-convert >/dev/null; then
  for size in 16 22 24 32 48 64 128 256; do
    files+=(usr/share/icons/hicolor/${size}x${size}/apps/tavolen.png)
  done
fi
for file in "${files[@]}"; do
  [ -f "$root/$file" ] || fail "$file is not in the packages"
done

cd "$scratch" || exit 1
unset TAVOLEN_RESOURCES
"$root/usr/bin/tavolen" --batch "$root/usr/share/tavolen/examples/benzene.dat" installed.out >/dev/null ||
  fail "installed tavolen --batch ended with $?"
"$build/tavolen" --batch "$root/usr/share/tavolen/examples/benzene.dat" built.out >/dev/null
cmp -s installed.out built.out || fail "installed and built programs write different reports"

if $with_calc; then
  "$root/usr/bin/tavolen" calc --smiles c1ccccc1 >calc.out 2>&1 || fail "installed tavolen calc ended with $?: $(cat calc.out)"
  grep -q '6 pi atoms, 6 pi electrons, parameters: streitwieser' calc.out ||
    fail "installed tavolen calc: $(cat calc.out)"
  # The catalogue is found from the program's own folder, wherever the tree is.
  LANGUAGE=es "$root/usr/bin/tavolen" calc --smiles c1ccccc1 >calc-es.out 2>&1
  grep -q 'energía de deslocalización' calc-es.out ||
    fail "installed tavolen calc in Spanish: $(cat calc-es.out)"
  "$root/usr/bin/tavolen" --version >version.out 2>&1
  grep -q '^RDKit ' version.out || fail "installed tavolen --version names no RDKit: $(cat version.out)"
fi
# The command-line package alone, without the others beside it, holds all it needs: its data and
# its Spanish catalogue, never the build tree's.
if $with_calc; then
  alone=$scratch/alone
  dpkg -x "${packages[0]}" "$alone"
  LANGUAGE=es "$alone/usr/bin/tavolen" calc --smiles c1ccccc1 >alone-es.out 2>&1 ||
    fail "tavolen calc of the command-line package alone ended with $?: $(cat alone-es.out)"
  grep -q 'energía de deslocalización' alone-es.out ||
    fail "tavolen calc of the command-line package alone is not in Spanish: $(cat alone-es.out)"
fi
if $with_python; then
  module_dir=$(find "$root/usr/lib" -path '*-packages/tavolen*' -prune -print -quit 2>/dev/null)
  if [ -z "$module_dir" ]; then
    fail "python3-tavolen holds no module under usr/lib/python3*/dist-packages"
  else
    PYTHONPATH=${module_dir%/*} python3 -c 'import tavolen' >python.out 2>&1 ||
      fail "python3 -c 'import tavolen' from the installed tree: $(cat python.out)"
  fi
fi

"$root/usr/bin/tavolen" --console </dev/null >console.out 2>&1 || fail "installed tavolen --console ended with $?"
grep -q 'Input:  \[INPUT.DAT\]' console.out || fail "installed tavolen --console shows no file dialog: $(cat console.out)"
grep -q 'resource not found' console.out && fail "installed tavolen --console did not find its dialog template"
# The template read was the package's: without it the program says so, and carries on.
mv "$root/usr/share/tavolen/dialog101.dlg" "$scratch/dialog101.dlg"
# (It then reads INPUT.DAT, which is not there: exit status 1.)
"$root/usr/bin/tavolen" --console </dev/null >missing.out 2>&1
status=$?
[ $status -le 1 ] || fail "tavolen without its template ended with $status"
grep -q 'error: resource not found' missing.out || fail "tavolen without its template: $(cat missing.out)"
mv "$scratch/dialog101.dlg" "$root/usr/share/tavolen/dialog101.dlg"

if $with_gui; then
  first=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/tavolen-gui" --version | head -n 1)
  [ "$first" = "tavolen-gui $version" ] || fail "installed tavolen-gui --version: $first"
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/org.tavolen.tavolen.metainfo.xml" >appstream.log 2>&1 ||
      fail "appstreamcli: $(cat appstream.log)"
  fi
  if command -v desktop-file-validate >/dev/null; then
    desktop=$(desktop-file-validate "$root/usr/share/applications/tavolen.desktop" | grep -v ': hint: ')
    [ -z "$desktop" ] || fail "desktop-file-validate: $desktop"
  fi
fi
for page in "$root"/usr/share/man/man1/*.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "${page##*/}: $warnings"
done

# The same rules install a tree under any prefix, with the manual pages as they are.
# The lab served from an installed tree: its page, and the API from the tree's parameter sets.
check_installed_lab() {
  local tree=$1 port="" pid line
  [ -f "$tree/share/tavolen/web/index.html" ] || fail "no share/tavolen/web/index.html under $tree"
  [ -f "$tree/share/man/man1/tavolen-serve.1" ] || fail "no tavolen-serve.1 under $tree"
  "$tree/bin/tavolen" serve --port 0 >serve.out 2>&1 &
  pid=$!
  for _ in $(seq 50); do
    port=$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' serve.out)
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    fail "installed tavolen serve did not start: $(cat serve.out)"
  else
    for path in / /api/health; do
      exec 3<>"/dev/tcp/127.0.0.1/$port"
      printf 'GET %s HTTP/1.0\r\n\r\n' "$path" >&3
      line=$(head -n 1 <&3)
      exec 3<&-
      [[ $line == *" 200 "* ]] || fail "installed tavolen serve: GET $path: $line"
    done
  fi
  kill -TERM "$pid"
  wait "$pid" || fail "installed tavolen serve ended with $? on SIGTERM"
}

prefix=$scratch/prefix
if cmake --install "$build" --prefix "$prefix" >install.log 2>&1; then
  tree=(bin/tavolen share/tavolen/dialog101.dlg share/tavolen/examples/benzene.dat
        share/man/man1/tavolen.1 share/bash-completion/completions/tavolen)
  $with_calc && tree+=(bin/tavolen-calc share/man/man1/tavolen-calc.1
                       share/locale/es/LC_MESSAGES/tavolen.mo)
  $with_gui && tree+=(bin/tavolen-gui share/man/man1/tavolen-gui.1 share/applications/tavolen.desktop
                      share/icons/hicolor/scalable/apps/tavolen.svg
                      share/metainfo/org.tavolen.tavolen.metainfo.xml)
  for file in "${tree[@]}"; do
    [ -f "$prefix/$file" ] || fail "cmake --install puts no $file under the prefix"
  done
  "$prefix/bin/tavolen" --console </dev/null | grep -q 'Input:  \[INPUT.DAT\]' ||
    fail "tavolen installed under a prefix shows no file dialog"
  $with_serve && check_installed_lab "$prefix"
else
  fail "cmake --install: $(cat install.log)"
fi

# Installed and removed by dpkg in a root of its own: nothing is left behind.
dpkg_root=$scratch/dpkg-root
mkdir -p "$dpkg_root/var/lib/dpkg/info" "$dpkg_root/var/lib/dpkg/updates"
touch "$dpkg_root/var/lib/dpkg/status"
names=(tavolen)
$with_gui && names=(tavolen-gui tavolen)
$with_python && names=(python3-tavolen "${names[@]}")
# dpkg sets the files' owner: as root, or under fakeroot.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
if [ ${#as_root[@]} -gt 0 ] && ! command -v fakeroot >/dev/null; then
  echo "not root and no fakeroot: installing and removing with dpkg not tried"
elif "${as_root[@]}" dpkg --root="$dpkg_root" --force-not-root --force-depends -i "${packages[@]}" >dpkg.log 2>&1 &&
  "${as_root[@]}" dpkg --root="$dpkg_root" --force-not-root --force-depends -P "${names[@]}" >>dpkg.log 2>&1; then
  left=$(cd "$dpkg_root" && find . -mindepth 1 -not -path './var*')
  [ -z "$left" ] || fail "left after removal: $left"
else
  fail "dpkg: $(cat dpkg.log)"
fi

exit $((failures > 0))
