# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=sh disable=SC2034 # print_service is for the caller
# A print service of the test's own with one queue that prints nowhere: cupsd
# on a socket in a folder of the test's, its configuration, spool and logs
# there too, and a raw queue whose device is /dev/null. The machine's CUPS is
# never asked. Sourced by a script that has sourced tests/support/xsession.sh.
#
# start_print_service DIR QUEUE: starts the service with QUEUE as its default
# printer and waits until it answers; sets print_service to cupsd's pid and
# print_socket to the socket. Returns 1 where cupsd is missing or does not
# come up, for the caller to decide.
start_print_service() {
    serviceDir=$1
    cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
    [ -x "$cupsd" ] || return 1
    mkdir -p "$serviceDir/spool/temp" "$serviceDir/cache" "$serviceDir/state" \
        "$serviceDir/log" "$serviceDir/ppd"
    # cupsd runs its helpers as lp: they must reach the folder and the spool.
    chmod 755 "$serviceDir"
    chmod 1777 "$serviceDir/spool/temp"
    print_socket=$serviceDir/cups.sock
    cat >"$serviceDir/cupsd.conf" <<CONF
Listen $print_socket
Browsing Off
LogLevel info
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$serviceDir/cups-files.conf" <<CONF
ServerRoot $serviceDir
RequestRoot $serviceDir/spool
TempDir $serviceDir/spool/temp
CacheDir $serviceDir/cache
StateDir $serviceDir/state
AccessLog $serviceDir/log/access_log
ErrorLog $serviceDir/log/error_log
PageLog $serviceDir/log/page_log
Printcap $serviceDir/printcap
FileDevice Yes
CONF
    cat >"$serviceDir/printers.conf" <<CONF
<DefaultPrinter $2>
Info $2
DeviceURI file:///dev/null
State Idle
Accepting Yes
Shared No
</DefaultPrinter>
CONF
    "$cupsd" -f -c "$serviceDir/cupsd.conf" -s "$serviceDir/cups-files.conf" \
        </dev/null >"$serviceDir/cupsd.log" 2>&1 &
    print_service=$!
    wait_for_quietly 10 print_service_answers || return 1
}

# print_service_answers: true once the service lists its queue.
print_service_answers() {
    CUPS_SERVER=$print_socket timeout 5 lpstat -p >/dev/null 2>&1
}
