#!/usr/bin/env bash
# The layering check itself (check_layering.sh): in small trees made here
# (a platform tree and a product tree) each include that reaches a higher or
# unrelated area (or a folder that is no known area) fails it with the file
# and line named, while includes of lower areas pass. The repository's own
# trees are checked by the tests platform_layering and source_layering.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
check="$here/check_layering.sh"
failures=0

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A tree with one header per area, each including only itself.
make_tree() {
  rm -rf "$work/tree"
  for a in cf system graphics ui robot print; do
    mkdir -p "$work/tree/platform/$a"
    printf '#pragma once\n#include "platform/%s/Own.h"\n' "$a" >"$work/tree/platform/$a/Own.h"
    printf '#pragma once\n#include "platform/%s/Own.h"\n' "$a" >"$work/tree/platform/$a.h"
  done
  for a in services stock paperoutput panels About jotic shell; do
    mkdir -p "$work/tree/Source/$a"
    printf '#pragma once\n#include "%s/Own.h"\n#include "platform/ui.h"\n' "$a" >"$work/tree/Source/$a/Own.h"
  done
}

# file | include line written as its third line | expected: pass, or the
# text the failure must show
cases=(
  'platform/graphics/Draw.cpp|#include "platform/ui/WindowImpl.h"|platform/graphics/Draw.cpp:3 includes platform/ui'
  'platform/graphics.h|#include "platform/ui.h"|platform/graphics.h:3 includes platform/ui'
  'platform/system/Beep.cpp|#include "platform/ui/Automation.h"|platform/system/Beep.cpp:3 includes platform/ui'
  'platform/system/Beep.cpp|  #  include <platform/graphics/CGImage.h>|platform/system/Beep.cpp:3 includes platform/graphics'
  'platform/cf/CFString.cpp|#include "platform/system.h"|platform/cf/CFString.cpp:3 includes platform/system'
  'platform/ui/Views.cpp|#include "platform/robot.h"|platform/ui/Views.cpp:3 includes platform/robot'
  'platform/print/Session.cpp|#include "platform/system/Files.h"|platform/print/Session.cpp:3 includes platform/system'
  'platform/robot/Steps.cpp|#include "platform/print.h"|platform/robot/Steps.cpp:3 includes platform/print'
  'platform/fonts/Face.cpp|#include "platform/cf.h"|platform/fonts is not one of the known areas'
  'platform/ui/Views.cpp|#include "platform/graphics/CGContext.h"|pass'
  'platform/robot/Steps.cpp|#include "platform/ui/Automation.h"|pass'
  'platform/graphics/Icons.h|#include "platform/system/Files.h"|pass'
  'platform/print/Ticket.h|#include "platform/cf/CFString.h"|pass'
  'platform/graphics/Draw.cpp|// #include "platform/ui/WindowImpl.h" is not an include|pass'
  'Source/services/SettingMap.cpp|#include "stock/Stock.h"|Source/services/SettingMap.cpp:3 includes stock'
  'Source/services/PPDAccess.cpp|#include "shell/PDEShell.h"|Source/services/PPDAccess.cpp:3 includes shell'
  'Source/stock/Stock.cpp|#include "shell/PDEShell.h"|Source/stock/Stock.cpp:3 includes shell'
  'Source/paperoutput/finishing/Staple.cpp|#include "shell/PDEShell.h"|Source/paperoutput/finishing/Staple.cpp:3 includes shell'
  'Source/jotic/Export.h|#include <shell/PDEShell.h>|Source/jotic/Export.h:3 includes shell'
  'Source/fax/Cover.cpp|#include "services/Own.h"|Source/fax is not one of the known areas'
  'Source/panels/watermark/Mark.cpp|#include "paperoutput/Own.h"|pass'
  'Source/stock/Stock.cpp|#include "services/TicketAccess.h"|pass'
  'Source/jotic/Export.cpp|#include "panels/ImageShift.h"|pass'
  'Source/shell/PanelHost.cpp|#include "stock/StockLibrary.h"|pass'
  'Source/services/Help.cpp|#include "platform/system.h"|pass'
  'Source/services/Help.cpp|#include <cups/ppd.h>|pass'
)

for c in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$c"
  make_tree
  mkdir -p "$(dirname "$work/tree/$file")"
  printf '// a file of the area\n#pragma once\n%s\n' "$include" >"$work/tree/$file"
  set +e
  tree="${file%%/*}"
  output="$("$check" "$work/tree" "$tree" 2>&1)"
  rc=$?
  set -e
  if [ "$expected" = pass ]; then
    if [ $rc -ne 0 ]; then
      echo "FAIL: $file with '$include' should pass; the check said: $output" >&2
      failures=$((failures + 1))
    fi
  elif [ $rc -ne 1 ] || [[ "$output" != *"$expected"* ]]; then
    echo "FAIL: $file with '$include' should fail naming '$expected'; exit $rc, said: $output" >&2
    failures=$((failures + 1))
  fi
done

if [ $failures -ne 0 ]; then
  echo "$failures layering case(s) failed" >&2
  exit 1
fi
echo "layering: every case as expected"
