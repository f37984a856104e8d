#!/usr/bin/env bash
# The platform library's layers: cf at the bottom, then system, then
# graphics, then ui, then robot on top; print stands on cf alone. Each area
# (platform/AREA/ and its header platform/AREA.h) may include only its own
# headers and those of the areas below it. This check reads every include of
# "platform/..." (quoted or angled) in the areas' sources and headers and
# names each one that reaches a higher or unrelated area, or an area it does
# not know.
#
# Usage: check_layering.sh [ROOT]   (ROOT holds platform/; default: the
# repository this script is in). Exits 1 when an include breaks the layers.
set -euo pipefail

root="${1:-$(cd "$(dirname "$0")/../../.." && pwd)}"

declare -A allowed=(
  [cf]="cf"
  [system]="cf system"
  [graphics]="cf system graphics"
  [ui]="cf system graphics ui"
  [robot]="cf system graphics ui robot"
  [print]="cf print"
)

if [ ! -d "$root/platform" ]; then
  echo "layering: there is no folder $root/platform" >&2
  exit 2
fi

status=0
fail() {
  echo "layering: $*" >&2
  status=1
}

cd "$root"
for dir in platform/*/; do
  area="$(basename "$dir")"
  [ -n "${allowed[$area]+x}" ] || fail "platform/$area is not one of the known areas (${!allowed[*]}): place it in the layers"
done

shopt -s nullglob
for file in platform/*.h platform/*/*.h platform/*/*.hpp platform/*/*.c platform/*/*.cc platform/*/*.cpp; do
  rest="${file#platform/}"
  area="${rest%%/*}"
  area="${area%.h}"
  [ -n "${allowed[$area]+x}" ] || continue  # reported above
  while IFS=: read -r line target; do
    [ -n "$target" ] || continue
    ok=0
    for a in ${allowed[$area]}; do
      [ "$target" = "$a" ] && ok=1
    done
    [ $ok -eq 1 ] || fail "$file:$line includes platform/$target: $area may include only ${allowed[$area]}"
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]platform/' "$file" |
           sed -E 's/^([0-9]+):[^"<]*["<]platform\/([A-Za-z0-9_]+)[^">]*[">].*$/\1:\2/')
done

exit $status
