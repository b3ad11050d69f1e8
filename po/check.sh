#!/bin/sh
# The Japanese catalogue is complete: every text the sources mark has a translation in
# po/ja.po that is neither empty nor fuzzy, the checked-in template lists the same texts, and
# ja.po compiles cleanly (msgfmt -c).
set -eu
src=$1
work=$2
mkdir -p "$work"
sh "$src/po/extract.sh" "$src" "$work/fresh.pot"
msgcmp "$src/po/ja.po" "$work/fresh.pot"
msgcmp "$src/po/antcorrcfg.pot" "$work/fresh.pot" --use-untranslated
msgcmp "$work/fresh.pot" "$src/po/antcorrcfg.pot" --use-untranslated
stats=$(msgfmt -c --statistics -o /dev/null "$src/po/ja.po" 2>&1)
echo "$stats"
case $stats in
  *untranslated* | *fuzzy*) echo "ja.po: untranslated or fuzzy texts" >&2; exit 1 ;;
esac
