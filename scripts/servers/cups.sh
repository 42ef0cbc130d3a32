#!/usr/bin/env bash
# A print server of the tests' own: Debian's cupsd on a free loopback port with its own
# configuration, spool, state and logs under "$CV_SERVERS_DIR/cups", never the machine's.
# Usage: cups.sh start|stop.
#
# start makes two queues whose device is a file in the folder, so that what a job sends is
# there to read: "cv-laser" (the default: A4, A5, Letter and Legal, A4 by default, portrait)
# and "cv-plotter" (A3 and A4, A3 by default, landscape). Both take PDF and PostScript as
# they come (no filters: their small PPD files say so). It prints:
#   CV_TEST_CUPS_SERVER   the server's address, for CUPS_SERVER of a run that is to see it
#   CV_TEST_CUPS_OUT      the folder where the queue named Q writes each job's file "Q.out"
#                         (and the copies the job asked for in "Q.copies")
#   CV_TEST_CUPS_DIR      the server's folder (lpadmin, cupsdisable and lpstat through
#                         CUPS_SERVER work on it too)
# Nothing is exported as CUPS_SERVER itself: the other tests keep the machine's printers.
# stop kills cupsd and removes the folder.
set -euo pipefail
dir="${CV_SERVERS_DIR:?CV_SERVERS_DIR is not set}/cups"

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# One PPD line a sheet: *KEYWORD name/name: value, where the value's %w and %h are the
# sheet's width and length in points and %r and %t its printable right and top (12 points in).
sheets() {  # keyword value sheet...
  local keyword="$1" value="$2" s name w h line
  shift 2
  for s in "$@"; do
    IFS=: read -r name w h <<<"$s"
    line="${value//%w/$w}"
    line="${line//%h/$h}"
    line="${line//%r/$((w - 12))}"
    line="${line//%t/$((h - 12))}"
    echo "*$keyword $name/$name: $line"
  done
}

# A PPD of a printer that takes PDF and PostScript as they are (through bin/pass, which
# copies them: a queue of "-" filters alone writes nothing to a file device), with the
# given sheets (PPD name, width and length in points), the first the default.
write_ppd() {  # file model sheet...
  local file="$1" model="$2"
  shift 2
  local first="${1%%:*}"
  {
    cat <<PPD
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CVTEST.PPD"
*Manufacturer: "Corvane"
*Product: "($model)"
*ModelName: "Corvane $model"
*ShortNickName: "Corvane $model"
*NickName: "Corvane $model"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/pdf application/pdf 0 $dir/bin/pass"
*cupsFilter2: "application/postscript application/postscript 0 $dir/bin/pass"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: $first
PPD
    sheets PageSize "\"<</PageSize[%w %h]>>setpagedevice\"" "$@"
    echo "*CloseUI: *PageSize"
    echo "*OpenUI *PageRegion: PickOne"
    echo "*OrderDependency: 10 AnySetup *PageRegion"
    echo "*DefaultPageRegion: $first"
    sheets PageRegion "\"<</PageSize[%w %h]>>setpagedevice\"" "$@"
    echo "*CloseUI: *PageRegion"
    echo "*DefaultImageableArea: $first"
    sheets ImageableArea "\"12 12 %r %t\"" "$@"
    echo "*DefaultPaperDimension: $first"
    sheets PaperDimension "\"%w %h\"" "$@"
  } >"$file"
}

# A queue writing into out/NAME.out with the PPD ppd/MODEL.ppd and the orientation
# (3 portrait, 4 landscape) as its default. lpadmin's note that drivers are deprecated is
# left out of the log; its failure is not.
queue() {  # name model description orientation
  local said
  if ! said="$(lpadmin -p "$1" -E -v "file://$dir/out/$1.out" -P "$dir/ppd/$2.ppd" -D "$3" \
      -o "orientation-requested-default=$4" 2>&1)"; then
    echo "$said" >&2
    return 1
  fi
  grep -v 'deprecated' <<<"$said" >&2 || true
}

stop() {
  if [[ -s "$dir/cupsd.pid" ]]; then
    local pid
    pid="$(cat "$dir/cupsd.pid")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}

start() {
  stop
  mkdir -p "$dir"/{bin,conf/ppd,conf/ssl,spool/tmp,cache,state/certs,log,out,ppd}
  # A filter's arguments: job, user, title, copies, options and the file (none: stdin).
  # The job's copies are left beside the queue's file as "Q.copies" (the file holds one).
  printf '#!/bin/sh\numask 022\nprintf "%%s\\n" "$4" >"%s/out/$PRINTER.copies"\nexec cat "${6:-/dev/stdin}"\n' \
    "$dir" >"$dir/bin/pass"
  chmod 0755 "$dir/bin/pass"
  local port ids
  port="$(free_port)"
  # cupsd run by root runs its jobs as lp, who writes the queues' files, and takes root's
  # group for administration; run by anyone else it runs everything as that user, whose own
  # group administers (Group then stays lp, which such a cupsd never switches to).
  if [[ $(id -u) -eq 0 ]]; then
    ids=$'User lp\nGroup lp\nSystemGroup root'
    chown lp:lp "$dir/out"
    chmod 0755 "$dir" "$dir/out"
    # The servers' folder may be one only its owner enters (mktemp's): lp passes through it
    # to reach the queues' folder, and sees no more of it than what it is given.
    chmod o+x "$(dirname "$dir")"
  else
    ids="User $(id -un)"$'\n'"SystemGroup $(id -gn)"
  fi
  cat >"$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
$ids
FileDevice Yes
Printcap $dir/state/printcap
ConfigFilePerm 0644
LogFilePerm 0644
CONF
  cat >"$dir/conf/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
ServerName 127.0.0.1
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
LogLevel info
MaxLogSize 0
DefaultAuthType None
DefaultEncryption Never
PreserveJobHistory No
# Only this machine reaches the server (it listens on the loopback alone): every operation,
# the administration ones included, is open to it without a password.
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  # A4 595x842, A5 420x595, Letter 612x792, Legal 612x1008, A3 842x1191 (points).
  write_ppd "$dir/ppd/laser.ppd" "Laser" A4:595:842 A5:420:595 Letter:612:792 Legal:612:1008
  write_ppd "$dir/ppd/plotter.ppd" "Plotter" A3:842:1191 A4:595:842
  # -F: cupsd stays the process started here (its id is what stop kills) and leaves the
  # terminal; it is ready once it answers.
  setsid cupsd -F -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" </dev/null \
    >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  export CUPS_SERVER="127.0.0.1:$port"
  local up=""
  for _ in $(seq 1 100); do
    if lpstat -r 2>/dev/null | grep -q 'is running'; then up=1; break; fi
    sleep 0.05
  done
  if [[ -z "$up" ]]; then
    echo "cupsd gave no answer on $CUPS_SERVER" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null >&2 || true
    return 1
  fi
  queue cv-laser laser "Corvane test laser" 3
  queue cv-plotter plotter "Corvane test plotter" 4
  lpadmin -d cv-laser >&2
  echo "export CV_TEST_CUPS_SERVER='$CUPS_SERVER'"
  echo "export CV_TEST_CUPS_OUT='$dir/out'"
  echo "export CV_TEST_CUPS_DIR='$dir'"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
