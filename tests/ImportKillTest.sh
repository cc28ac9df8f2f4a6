#!/bin/bash
# zedo-admin import killed at each rename and then at each sync it makes, one kill
# per run: right after the kill the settings name a whole database, old or new, and
# its documentation page is there; the next command (status) finds a sound
# installation whose database and page are both old or both new, and no file of the
# killed import is left.
#
# ImportKillTest.sh ZEDO-ADMIN CLASSIFIER-ROW-COUNT TEST-DATA WORK-FOLDER
set -u
admin=$1
rows=$2
data=$3
work=$4

if ! command -v strace >/dev/null; then
    echo "SKIPPED: strace is not installed"
    exit 77
fi
if ! strace -f -o /dev/null true 2>/dev/null; then
    echo "SKIPPED: processes cannot be traced here"
    exit 77
fi

fail() {
    echo "FAILED: $*"
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
base=$work/installation
export ZEDO_CONFIG_DIR=$base/config
export ZEDO_DATA_DIR=$base/data
settings=$ZEDO_CONFIG_DIR/ZEDO.ini
page=$ZEDO_DATA_DIR/docs/OKVED.html

printf '%s\n' 'K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL' 'A,Новый раздел,,1,,' \
    '01,Новый класс,A,2,,' '01.1,Новая подгруппа,01,3,,' >"$work/new.csv"
echo '<p>old page</p>' >"$work/old.html"
echo '<p>new page</p>' >"$work/new.html"

"$admin" import OKVED "$data/OKVED.csv" --doc "$work/old.html" >"$work/out" 2>&1 ||
    fail "the first import: $(cat "$work/out")"
old_rows=$("$rows" "$settings" OKVED) || fail "the first import cannot be read"
new_rows=3
[ "$old_rows" != "$new_rows" ] || fail "the old and the new classifier look alike"
cp -a "$base" "$work/pristine"

# old or new: the database's rows and the page of one import
state() {
    local n
    n=$("$rows" "$settings" OKVED) || { echo "database unreadable"; return; }
    if [ "$n" = "$old_rows" ] && cmp -s "$page" "$work/old.html"; then
        echo old
    elif [ "$n" = "$new_rows" ] && cmp -s "$page" "$work/new.html"; then
        echo new
    else
        echo "$n rows, page: $(cat "$page" 2>&1)"
    fi
}

for calls in rename,renameat,renameat2 fsync,fdatasync; do
    n=1
    while :; do
        rm -rf "$base"
        cp -a "$work/pristine" "$base"
        # (the shell's own word on the killed command is not wanted)
        {
            strace -f -o /dev/null -e inject="$calls:signal=KILL:when=$n" \
                "$admin" import OKVED "$work/new.csv" --doc "$work/new.html" >"$work/out" 2>&1
        } 2>/dev/null
        rc=$?
        if [ $rc -eq 0 ]; then
            [ "$(state)" = new ] || fail "$calls: the import that ran through left: $(state)"
            break
        fi
        [ $rc -eq 137 ] || fail "$calls $n: import exited with $rc: $(cat "$work/out")"
        count=$("$rows" "$settings" OKVED) || fail "$calls $n: no readable database after the kill"
        [ "$count" = "$old_rows" ] || [ "$count" = "$new_rows" ] ||
            fail "$calls $n: $count rows after the kill"
        [ -f "$page" ] || fail "$calls $n: no documentation page after the kill"

        "$admin" status >"$work/out" 2>&1 || fail "$calls $n: status: $(cat "$work/out")"
        now=$(state)
        [ "$now" = old ] || [ "$now" = new ] || fail "$calls $n: after the next command: $now"
        left=$(find "$base" -name '*.new-*' -o -name '*.part' -o -name '*.old-*' \
            -o -name '*.journal' -o -name '*.journal.*.tmp')
        [ -z "$left" ] || fail "$calls $n: left after the next command: $left"
        echo "$calls $n: $now"
        n=$((n + 1))
        [ $n -le 200 ] || fail "$calls: the import never ran through"
    done
    echo "$calls: killed at each of $((n - 1)) calls"
done
