#!/usr/bin/env bash
# Checks the desktop entry, the AppStream metadata and the icons, either in this source folder
# (no argument) or under an install root: a prefix or a DESTDIR, with share/ or usr/share/ or
# usr/local/share/ inside it.
# Needs the Debian packages desktop-file-utils and appstream.
set -euo pipefail

app=cz.zuvelo.sms
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="${1:-$here}"
sizes=(16 24 32 48 64 128 256)

fail() {
    echo "check.sh: $*" >&2
    exit 1
}

[[ -d $root ]] || fail "no such folder: $root"

if [[ -f $root/$app.desktop ]]; then
    desktop=$root/$app.desktop
    metainfo=$root/$app.metainfo.xml
    icons=$root/icons/hicolor
    share=
else
    share=
    for candidate in share usr/share usr/local/share; do
        if [[ -f $root/$candidate/applications/$app.desktop ]]; then
            share=$root/$candidate
            break
        fi
    done
    [[ -n $share ]] || fail "no $app.desktop in $root, nor under share/applications in it"
    desktop=$share/applications/$app.desktop
    metainfo=$share/metainfo/$app.metainfo.xml
    icons=$share/icons/hicolor
fi
[[ -f $metainfo ]] || fail "missing $metainfo"

# Hints exit 0 but still show up in software centres' logs: any output counts as a failure.
out="$(desktop-file-validate "$desktop" 2>&1)" || {
    echo "$out" >&2
    fail "desktop-file-validate failed"
}
[[ -z $out ]] || {
    echo "$out" >&2
    fail "desktop-file-validate complained"
}
echo "desktop-file-validate: $desktop passes"

# Strict: infos fail too, only pedantic notes pass. AppStream 1.0 deprecates developer_name,
# which the 0.16 on Debian 12 still needs; newer versions take it as a pedantic note.
strict=(--strict)
version="$(appstreamcli --version | sed -n 's/.*version: *//p')"
if [[ ${version%%.*} -ge 1 ]]; then
    strict+=(--override=developer-name-tag-deprecated=pedantic)
fi
appstreamcli validate --no-net "${strict[@]}" "$metainfo" || fail "appstreamcli validate failed"

# Once installed, the metadata must also find the desktop entry it launches.
if [[ -n $share ]]; then
    appstreamcli validate-tree --no-net "${strict[@]}" "${share%/share}" || fail "appstreamcli validate-tree failed"
fi

# A PNG stores its width and height as big-endian 32-bit numbers at bytes 16 to 23.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }'
}

# desktop-file-validate accepts an entry without Exec; the menu would start nothing.
exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
[[ $exec_line == zuvelo-sms ]] || fail "Exec= is '$exec_line', the program is zuvelo-sms"
grep -q '<binary>zuvelo-sms</binary>' "$metainfo" || fail "$metainfo does not provide the binary zuvelo-sms"

icon="$(sed -n 's/^Icon=//p' "$desktop")"
[[ $icon == "$app" ]] || fail "Icon= is '$icon', the icons are named $app"
[[ -f $icons/scalable/apps/$icon.svg ]] || fail "missing $icons/scalable/apps/$icon.svg"
for n in "${sizes[@]}"; do
    png=$icons/${n}x${n}/apps/$icon.png
    [[ -f $png ]] || fail "missing $png"
    [[ "$(png_size "$png")" == "${n}x${n}" ]] || fail "$png is $(png_size "$png"), not ${n}x${n}"
done
# The source folder keeps the drawing beside the hicolor tree; the two must not drift apart.
if [[ -z $share && -f $root/icons/$icon.svg ]]; then
    cmp -s "$root/icons/$icon.svg" "$icons/scalable/apps/$icon.svg" ||
        fail "icons/$icon.svg differs from its hicolor copy"
fi
echo "icons: scalable and ${sizes[*]} px present in $icons"
