# signals: SIGINT and SIGHUP end a running game as SIGTERM does: status 0 and the profile saved

for signal in INT HUP; do
  rm -f "$profile"
  # A background job of a script starts with SIGINT ignored: given back.
  env --default-signal=INT "$program" &
  pid=$!
  wait_window "[0-9]+x[0-9]+\\+[0-9]+\\+[0-9]+"
  terminate "$pid" "$signal"
  [ -f "$profile" ] || fail "SIG$signal: no profile saved"
done
