# SPDX-License-Identifier: MIT
# A private Xvfb for the test and measuring scripts, which source this file:
#   start_xvfb [SCREEN]    (SCREEN as Xvfb's -screen 0 takes it, 640x480x24)
# sets DISPLAY and xvfb_pid, or returns 1 after printing the server's log. The
# server takes the first free display number itself and writes it down fd 3
# once it listens, so scripts started at the same moment never race for one.
# -noreset: classic SDL reconnects too quickly after a client leaves for a
# server that resets. Expects $work, a scratch folder; the caller stops the
# server with kill "$xvfb_pid".
xvfb_pid=

start_xvfb()
{
    local number_file=$work/xvfb.display number=
    : >"$number_file"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${1:-640x480x24}" \
        3>"$number_file" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq $((${hang_limit:-60} * 10))); do
        read -r number <"$number_file" || true
        if [[ -n $number ]]; then
            export DISPLAY=:$number
            unset XAUTHORITY
            echo "Xvfb on $DISPLAY"
            return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$work/xvfb.log"
    echo "no Xvfb could be started"
    return 1
}
