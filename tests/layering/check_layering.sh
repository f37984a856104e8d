#!/usr/bin/env bash
# Checks that includes run only downward, in two trees.
#
# platform: cf at the bottom, then system, then graphics, then ui, then robot
# on top; print stands on cf alone. Each area (platform/AREA/ and its header
# platform/AREA.h) may include only its own headers and those of the areas
# below it.
#
# Source: the product. services (ticket and dictionary access, setting maps,
# texts and layout, PPD access, input limits, spin controls, combo boxes,
# the preference store, artwork, what a panel needs of its pane) at the
# bottom; the panel subsystems above it (stock, paperoutput, panels, About,
# jotic), which may include the services and one another; shell, the plug-in
# proper (factory, entry points, the panel host that knows every panel), on
# top. Only the areas' "AREA/..." includes are judged (platform/ and system
# headers are any area's to use).
#
# The check reads every include of an area's path (quoted or angled) in the
# tree's sources and headers and names each one that reaches a higher or
# unrelated area, and every folder that is no known area.
#
# Usage: check_layering.sh [ROOT [TREE]]   (ROOT holds the tree's folder,
# default: the repository this script is in; TREE is platform or Source,
# default platform). Exits 1 when an include breaks the layers, 2 on a usage
# error.
set -euo pipefail

root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
tree="${2:-platform}"

declare -A allowed
case "$tree" in
  platform)
    allowed=(
      [cf]="cf"
      [system]="cf system"
      [graphics]="cf system graphics"
      [ui]="cf system graphics ui"
      [robot]="cf system graphics ui robot"
      [print]="cf print"
    )
    prefix="platform/" ;;
  Source)
    middle="services stock paperoutput panels About jotic"
    allowed=(
      [services]="services"
      [stock]="$middle"
      [paperoutput]="$middle"
      [panels]="$middle"
      [About]="$middle"
      [jotic]="$middle"
      [shell]="$middle shell"
    )
    prefix="" ;;
  *)
    echo "layering: unknown tree $tree (platform or Source)" >&2
    exit 2 ;;
esac

if [ ! -d "$root/$tree" ]; then
  echo "layering: there is no folder $root/$tree" >&2
  exit 2
fi

status=0
fail() {
  echo "layering: $*" >&2
  status=1
}

cd "$root"
for dir in "$tree"/*/; do
  area="$(basename "$dir")"
  [ -n "${allowed[$area]+x}" ] || fail "$tree/$area is not one of the known areas (${!allowed[*]}): place it in the layers"
done

# An include names an area when its path starts with the prefix and then an
# area's name and a slash (platform/ui.h names ui as well).
areas="$(printf '%s|' "${!allowed[@]}")"
areas="${areas%|}"

shopt -s nullglob globstar
for file in "$tree"/*.h "$tree"/*/**/*.h "$tree"/*/**/*.hpp "$tree"/*/**/*.c "$tree"/*/**/*.cc "$tree"/*/**/*.cpp; do
  rest="${file#"$tree"/}"
  area="${rest%%/*}"
  area="${area%.h}"
  [ -n "${allowed[$area]+x}" ] || continue  # reported above
  while IFS=: read -r line target; do
    [ -n "$target" ] || continue
    ok=0
    for a in ${allowed[$area]}; do
      [ "$target" = "$a" ] && ok=1
    done
    [ $ok -eq 1 ] || fail "$file:$line includes $prefix$target: $area may include only ${allowed[$area]}"
  done < <(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$prefix($areas)[/.]" "$file" |
           sed -E "s#^([0-9]+):[^\"<]*[\"<]$prefix([A-Za-z0-9_]+)[^\">]*[\">].*\$#\\1:\\2#")
done

exit $status
