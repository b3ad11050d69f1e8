#!/bin/sh
# Writes the catalogue template of the system's texts (every Tr(...) and N_(...) of the product's
# sources) to $2, from the source tree $1. Used to refresh po/antcorrcfg.pot and by the test that
# keeps the Japanese translation complete.
set -eu
src=$1
out=$2
cd "$src"
find cli exportpcv filemover host host_qt importpcv model modulewindow platform plot update zelto \
  -name '*.cpp' -o -name '*.h' | LC_ALL=C sort >"$out.files"
xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=Tr --keyword=N_ \
  --flag=Tr:1:no-c-format --add-comments=TRANSLATORS: --package-name=antcorrcfg \
  --no-location --sort-output --files-from="$out.files" --output="$out"
rm -f "$out.files"
