# Sourced by the golden tests of kbconsult after case_common.sh, with bin set to the program:
# running it, comparing what it wrote with the expected bytes, writing Windows-1251 fixtures.

# w1251 FILE: standard input (UTF-8) to FILE in Windows-1251, bytes otherwise unchanged.
w1251() { iconv -f UTF-8 -t CP1251 >"$1"; }
# w1251crlf FILE: the same, every line ended by CR LF.
w1251crlf() { iconv -f UTF-8 -t CP1251 | sed 's/$/\r/' >"$1"; }

# run ARGS...: runs the program with standard input from $input (a file; /dev/null when unset);
# leaves out, err and status.
run() {
    "$bin" "$@" <"${input:-/dev/null}" >out 2>err
    status=$?
}

# same WHAT ACTUAL_FILE: compares ACTUAL_FILE with the expected bytes on standard input.
same() {
    local what=$1 actual=$2
    cat >expected
    if [ ! -e "$actual" ]; then
        fail "$what: $actual was not written"
    elif ! cmp -s expected "$actual"; then
        fail "$what differs:"
        diff -u --label expected --label actual expected "$actual" | head -60 | sed 's/\r/<CR>/g' >&2
    fi
}
expect_out() { same "standard output" out; }
expect_err() { same "standard error" err; }
expect_status() { [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"; }
