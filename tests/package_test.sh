#!/usr/bin/env bash
# Builds the Debian package from the build tree with `cpack -G DEB` and checks
# it: lintian finds no error and no warning in it; its name, its control
# fields, dependencies on run-time packages only (no -dev package, each one a
# Debian package this machine has, the viewer's Qt, C++ and OpenGL libraries
# and the Mesa drivers among them), Qt's Wayland platform recommended; its
# changelog and its AppStream metainfo name its version; and unpacked with
# `dpkg -x` it gives the same files, byte for byte, as the install rule.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB"; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }

# ---- lintian -------------------------------------------------------------------
# Every error and warning fails (exit 2), as does lintian failing to run
# (exit 1), and an override of the package's own that no longer matches
# anything. Those overrides are shown below with their reasons.
status=0
lintian --allow-root --fail-on error,warning --display-info "$deb" >"$scratch/lintian.log" 2>&1 ||
    status=$?
cat "$scratch/lintian.log"
[ $status -eq 0 ] || fail "lintian (exit $status): errors or warnings in the package"
if grep -E '^[EW]: |unused-override|mismatched-override' "$scratch/lintian.log"; then
    fail "lintian reports errors, warnings or overrides that match nothing"
fi
echo "lintian: no errors or warnings; the package's overrides:"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/lintian/overrides/uzorgrad | sed 's/^/  /'

# ---- The control file ----------------------------------------------------------
[ "$(field Package)" = uzorgrad ] || fail "Package: $(field Package)"
arch=$(dpkg --print-architecture)
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(basename "$deb")" = "uzorgrad_$(field Version)_$arch.deb" ] || fail "file name $(basename "$deb")"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 2 ] || fail "Description has no long part: $description"

depends=$(field Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^$' | sort -u)
if grep -E -- '-dev($|-)' <<<"$names"; then fail "the package depends on development packages"; fi
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libgl1-mesa-dri; do
    grep -qx "$needed" <<<"$names" || fail "no dependency on $needed"
done
grep -qxE 'libopengl0|libgl1' <<<"$names" || fail "no dependency on an OpenGL library"
# Every group of alternatives names a package that this machine, where the
# viewer was built and runs, has installed.
while IFS= read -r group; do
    satisfied=no
    while IFS= read -r name; do
        dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' && satisfied=yes
    done < <(tr '|' '\n' <<<"$group" | sed 's/(.*)//; s/[[:space:]]//g')
    [ $satisfied = yes ] || fail "dependency '$group' is no installed Debian package"
done < <(tr ',' '\n' <<<"$depends")

# Qt's Wayland platform, for a native window on a Wayland desktop.
recommends=$(field Recommends)
echo "Recommends: $recommends"
[[ ",$(tr -d ' ' <<<"$recommends")," == *,qt6-wayland,* ]] || fail "qt6-wayland is not recommended"
# Qt's translations, for its dialogs in the window's language.
[[ ",$(tr -d ' ' <<<"$recommends")," == *,qt6-translations-l10n,* ]] ||
    fail "qt6-translations-l10n is not recommended"

# ---- The files -----------------------------------------------------------------
dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1; print } END { exit bad }' >&2 ||
    fail "files in the package not owned by root"
dpkg -x "$deb" "$scratch/unpacked"
# The package's programs are stripped; so are these.
DESTDIR=$scratch/installed cmake --install "$build" --prefix /usr --strip >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install"; }
diff -r "$scratch/installed" "$scratch/unpacked" >&2 ||
    fail "the package's files differ from the install rule's (< install, > package)"

# The newest changelog entry is this package's version; the copyright file is
# in Debian's machine-readable format and gives the MIT (Expat) licence.
doc=$scratch/unpacked/usr/share/doc/uzorgrad
gzip -dc "$doc/changelog.Debian.gz" >"$scratch/changelog"
changelog_version=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
[ "$changelog_version" = "$(field Version)" ] ||
    fail "the changelog's newest entry is $changelog_version, the package $(field Version)"
head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -qx 'License: Expat' "$doc/copyright" || fail "the copyright file names no Expat (MIT) licence"
# The newest release the software centre shows is the package's upstream version.
upstream=$(field Version)
upstream=${upstream%-*}
grep -q "<release version=\"$upstream\"" \
    "$scratch/unpacked/usr/share/metainfo/org.example.uzorgrad.metainfo.xml" ||
    fail "the metainfo names no release $upstream"

echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes," \
    "$(cd "$scratch/unpacked" && find . ! -type d | wc -l) files, same as the install rule"
