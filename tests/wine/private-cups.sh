# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# A print service of the test's own for the Windows program under Wine, whose
# printing goes to CUPS: cupsd on a socket in a folder of the test's, with its
# configuration, spool and logs there too, and cups-pdf queues that write each
# job they print as a PDF into that folder. Sourced by tests/wine/installed.sh,
# which defines `fail MESSAGE` and has sourced tests/support/jobs.sh. The machine's CUPS and its configuration are
# never touched: cups-pdf reads only /etc/cups/cups-pdf.conf, so cupsd runs in a
# mount namespace of its own in which a file of the test's is bound over it.
#
# After cups_start DIR: CUPS_SERVER (exported) names the socket, cups_pid is
# cupsd's pid, cups_dir is DIR; the printed PDFs land in DIR/out.

cups_dir=
cups_pid=
cups_paused=

# cups_tool TOOL ARGUMENTS...: a CUPS command against the private service.
cups_tool() {
    timeout 20 "$@" </dev/null >>"$cups_dir/tools.log" 2>&1
}

# cups_start DIR: starts the service and waits until it answers; 1 when
# cupsd, cups-pdf or a mount namespace is missing, for the caller to skip.
cups_start() {
    cups_dir=$1
    local cupsd
    cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
    [ -x "$cupsd" ] && [ -x /usr/lib/cups/backend/cups-pdf ] && [ -f /etc/cups/cups-pdf.conf ] \
        && command -v lpadmin >/dev/null && command -v unshare >/dev/null || return 1
    mkdir -p "$cups_dir"/{spool/temp,cache,state,log,ppd,out,pdf-spool,pdf-log,pdf-tmp}
    # cupsd runs its filters as lp: they must reach the folder and the spool,
    # through the folders above it too.
    chmod 755 "$cups_dir"
    chmod o+x "$(dirname "$cups_dir")"
    chmod 1777 "$cups_dir/spool/temp" "$cups_dir/pdf-tmp"
    cat >"$cups_dir/cupsd.conf" <<EOF
Listen $cups_dir/cups.sock
Browsing Off
LogLevel info
DefaultAuthType None
PreserveJobFiles Yes
PageLogFormat "%p|%j|%{job-name}|%{copies}|%{media}"
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    cat >"$cups_dir/cups-files.conf" <<EOF
ServerRoot $cups_dir
RequestRoot $cups_dir/spool
TempDir $cups_dir/spool/temp
CacheDir $cups_dir/cache
StateDir $cups_dir/state
AccessLog $cups_dir/log/access_log
ErrorLog $cups_dir/log/error_log
PageLog $cups_dir/log/page_log
Printcap $cups_dir/printcap
EOF
    # Every job into out/, named after its id (job_N-…), whoever sent it;
    # ghostscript's temporary files in the folder too, not in the machine's
    # /var/tmp, where a conversion cut short by the test's end leaves them.
    cat >"$cups_dir/cups-pdf.conf" <<EOF
Out $cups_dir/out
AnonDirName $cups_dir/out
Spool $cups_dir/pdf-spool
Log $cups_dir/pdf-log
GSTmp $cups_dir/pdf-tmp
Label 1
Grp root
EOF
    local namespace=(unshare --mount --propagation private)
    [ "$(id -u)" -eq 0 ] || return 1
    "${namespace[@]}" true 2>/dev/null || return 1
    # (unshare and sh exec in place: the pid is cupsd's.)
    start_job "$cups_dir/cupsd.status" "${namespace[@]}" \
        sh -c 'mount --bind "$1" /etc/cups/cups-pdf.conf && exec "$2" -f -c "$3" -s "$4"' \
        sh "$cups_dir/cups-pdf.conf" "$cupsd" "$cups_dir/cupsd.conf" "$cups_dir/cups-files.conf" \
        >"$cups_dir/cupsd.out" 2>&1
    cups_pid=$job_pid
    export CUPS_SERVER=$cups_dir/cups.sock
    local tries=100
    # lpstat speaks the caller's language (CUPS has its own Russian texts):
    # the answer is read in English.
    until LC_ALL=C LANG=C lpstat -r </dev/null 2>/dev/null | grep -q 'is running'; do
        ! job_ended "$cups_dir/cupsd.status" || { cat "$cups_dir/cupsd.out" >&2; fail "cupsd ended at its start"; }
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the private cupsd does not answer"
        sleep 0.1
    done
}

# cups_add_queue NAME PPD: a cups-pdf queue, accepting jobs.
cups_add_queue() {
    cups_tool lpadmin -p "$1" -E -v cups-pdf:/ -P "$2" || fail "lpadmin cannot add the queue $1"
}

# cups_default NAME: the service's default queue, which Wine makes the Windows
# default printer whenever a program starts.
cups_default() {
    cups_tool lpadmin -d "$1" || fail "lpadmin cannot make $1 the default queue"
}

cups_reject() { cups_tool cupsreject "$1" || fail "cupsreject $1 failed"; }
cups_accept() { cups_tool cupsaccept "$1" || fail "cupsaccept $1 failed"; }

# Freezes and thaws cupsd (SIGSTOP, SIGCONT): it takes connections and answers none.
cups_pause() {
    kill -STOP "$cups_pid"
    cups_paused=1
}
cups_resume() {
    kill -CONT "$cups_pid" 2>/dev/null || true
    cups_paused=
}

# The EXIT trap's part.
cups_stop() {
    [ -n "$cups_pid" ] || return 0
    [ -z "$cups_paused" ] || cups_resume
    kill "$cups_pid" 2>/dev/null || true
    job_status "$cups_dir/cupsd.status" || true
    cups_pid=
}

# The last job the service completed: queue|id|title|copies|media.
cups_last_job() {
    tail -n 1 "$cups_dir/log/page_log" 2>/dev/null | tr -d '"'
}

# cups_document ID: what the service was sent for job ID, as it keeps it.
cups_document() {
    printf '%s/spool/d%05d-001\n' "$cups_dir" "$1"
}

# How many PDFs the queues have written.
cups_pdf_count() {
    find "$cups_dir/out" -name '*.pdf' | wc -l
}

# The newest PDF written, once cups-pdf has finished it (ghostscript writes it
# in place, so it counts only once its end is there).
cups_newest_pdf() {
    local newest
    newest=$(ls -t "$cups_dir/out"/*.pdf 2>/dev/null | head -n 1)
    [ -n "$newest" ] && tail -c 64 "$newest" | grep -q '%%EOF' && echo "$newest"
}

# cups_pdf_after COUNT: true once more than COUNT PDFs are there, the newest whole.
cups_pdf_after() {
    [ "$(cups_pdf_count)" -gt "$1" ] && [ -n "$(cups_newest_pdf)" ]
}
